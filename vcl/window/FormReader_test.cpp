/*
 * Feeds descriptions to the reader and checks the components that result. A small form class
 * supplies one handler and records the bound names, in place of a real form's fields. One test
 * traces order, nesting, string syntax and a click; a second reads property values back through
 * getters; a table of broken descriptions checks the reason given. The fixture gives each test a
 * fresh application and form.
 */
#include "vcl/window/FormReader.h"

#include "tests/support/GuiTestSupport.h"
#include "tests/support/Raises.h"
#include "vcl/window/Forms.h"
#include "vcl/window/Spin.h"
#include "vcl/window/StdCtrls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// A form with one handler and no stored description of its own.
class TReaderTestForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    // Must equal the root class in the descriptions, or ReadRoot refuses them.
    const char* ClassName() const noexcept override { return "TReaderTestForm"; }

    // The empty result for other names is what makes the reader report a missing handler.
    vcl::TNotifyEvent MethodAddress(std::string_view name) override {
        if (name == "okClick")
            return [this](vcl::TPersistent*) { ++clicks; };
        return {};
    }
    void BindField(std::string_view name, vcl::TComponent& component) override {
        bound.emplace_back(name);
        (void)component;
    }

    int clicks = 0;
    std::vector<std::string> bound;
};

// Members are built in declaration order and destroyed in reverse, so the application exists
// before the form's window and outlasts it.
class FormReaderTest : public testing::Test {
protected:
    TTestApplication application;
    TReaderTestForm form{nullptr};
};

TEST_F(FormReaderTest, BuildsComponentsInOrderWithTheirValuesAndHandlers) {
    // The caption joins It's, the space of #32, a, character 233 and a quoted ' +'; the plus
    // outside the quotes then continues it with x on the next line. Character 233 is 0xE9 in the
    // expected text.
    vcl::ReadComponentText(form, R"(object Test: TReaderTestForm
  Caption = 'It''s'#32'a'#233' +' +
    'x'
  ClientWidth = 200
  ClientHeight = 100
  object Box: TGroupBox
    Left = 4
    Top = 4
    Width = 190
    Height = 90
    object ok: TButton
      Left = 8
      Top = 16
      Width = 75
      Height = 25
      Caption = 'OK'
      OnClick = okClick
    end
    object count: TSpinEdit
      Left = 8
      Top = 48
      Width = 60
      Height = 22
      MaxValue = 10
      MinValue = -10
      Value = 99
    end
  end
end)");
    EXPECT_EQ(form.Name(), "Test");
    EXPECT_EQ(form.Caption(), "It's a\xE9 +x");
    // The form itself is not in the list, because ReadRoot names it without calling BindField.
    EXPECT_EQ(form.bound, (std::vector<std::string>{"Box", "ok", "count"}));
    auto& ok = dynamic_cast<vcl::TButton&>(*form.FindComponent("ok"));
    EXPECT_EQ(ok.Parent(), form.FindComponent("Box"));
    // The button notifies its parent window, the group box, so this also shows that the click
    // finds its way from there to the form's handler.
    SendMessageA(ok.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form.clicks, 1);
    // Both limits stand before Value in the text, so 99 meets a maximum of 10 already set.
    auto& count = dynamic_cast<vcl::TSpinEdit&>(*form.FindComponent("count"));
    EXPECT_EQ(count.MinValue(), -10);
    EXPECT_EQ(count.Text(), "10"); // the value written within the bounds
}

// Every property of the classes' tables, from a description, read back
// through the classes' own getters.
TEST_F(FormReaderTest, EveryClassTakesItsPublishedProperties) {
    // Some values depend on the order of lines: Items.Text comes before the ItemIndex that selects
    // from it, and the limits of count before its Value. Colours and charsets appear both by name
    // and by number.
    vcl::ReadComponentText(form, R"(object Test: TReaderTestForm
  BorderStyle = bsDialog
  BorderIcons = [biSystemMenu, biHelp]
  Position = poScreenCenter
  ClientWidth = 300
  ClientHeight = 200
  Color = clWhite
  object note: TLabel
    Left = 1
    Top = 2
    Width = 30
    Height = 13
    Visible = False
    Enabled = False
    AutoSize = False
    WordWrap = True
    Align = alBottom
    Font.Name = 'Arial'
    Font.Height = -14
    Font.Color = clMaroon
    Font.Charset = ANSI_CHARSET
    Font.Style = [fsItalic, fsUnderline]
  end
  object name: TEdit
    MaxLength = 12
    TabStop = False
    Color = 255
  end
  object follows: TEdit
    ParentColor = True
    Font.Charset = 186
    Font.Style = [fsBold]
    TabOrder = 0
  end
  object kind: TComboBox
    Style = csOwnerDrawFixed
    ItemHeight = 18
    Items.Text = 'A'#13#10'B'
    ItemIndex = 1
    DropDownCount = 4
  end
  object count: TSpinEdit
    MinValue = 1
    MaxValue = 9
    Value = 5
  end
end)");
    EXPECT_EQ(form.BorderStyle(), vcl::TFormBorderStyle::bsDialog);
    EXPECT_EQ(form.BorderIcons(), vcl::biSystemMenu | vcl::biHelp);
    EXPECT_EQ(form.Position(), vcl::TPosition::poScreenCenter);
    EXPECT_EQ(form.ClientWidth(), 300);
    EXPECT_EQ(form.Color(), vcl::clWhite);

    auto& note = dynamic_cast<vcl::TLabel&>(*form.FindComponent("note"));
    EXPECT_EQ(note.BoundsRect().left, 1);
    EXPECT_EQ(note.BoundsRect().top, 2);
    EXPECT_FALSE(note.Visible());
    EXPECT_FALSE(note.Enabled());
    EXPECT_FALSE(note.AutoSize());
    EXPECT_TRUE(note.WordWrap());
    EXPECT_EQ(note.Align(), vcl::TAlign::alBottom);
    EXPECT_EQ(note.Font().name, "Arial");
    EXPECT_EQ(note.Font().height, -14);
    EXPECT_EQ(note.Font().color, vcl::clMaroon);
    EXPECT_EQ(note.Font().charset, ANSI_CHARSET);
    EXPECT_TRUE(note.Font().italic);
    EXPECT_FALSE(note.Font().bold);
    // No line sets ParentFont; setting parts of the font has turned it off.
    EXPECT_FALSE(note.ParentFont());

    auto& name = dynamic_cast<vcl::TEdit&>(*form.FindComponent("name"));
    auto& follows = dynamic_cast<vcl::TEdit&>(*form.FindComponent("follows"));
    EXPECT_EQ(name.MaxLength(), 12);
    EXPECT_FALSE(name.TabStop());
    EXPECT_EQ(name.Color(), 255);
    EXPECT_TRUE(follows.ParentColor());
    // follows names no colour of its own; white comes from the form through ParentColor.
    EXPECT_EQ(follows.Color(), vcl::clWhite);
    EXPECT_EQ(follows.Font().charset, 186);
    EXPECT_TRUE(follows.Font().bold);
    // follows is created after name, but its TabOrder = 0 moves it to the front and pushes name to
    // 1.
    EXPECT_EQ(follows.TabOrder(), 0);
    EXPECT_EQ(name.TabOrder(), 1);

    auto& kind = dynamic_cast<vcl::TComboBox&>(*form.FindComponent("kind"));
    EXPECT_EQ(kind.ItemHeight(), 18);
    // #13#10 between the quoted pieces is a line break, which splits the text into two items.
    EXPECT_EQ(kind.Items(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(kind.ItemIndex(), 1);
    EXPECT_EQ(kind.DropDownCount(), 4);

    auto& count = dynamic_cast<vcl::TSpinEdit&>(*form.FindComponent("count"));
    EXPECT_EQ(count.MinValue(), 1);
    EXPECT_EQ(count.MaxValue(), 9);
    EXPECT_EQ(count.Value(), 5);
}

// name becomes the test's suffix, text is the description to read, and message is a part of the
// expected reason.
struct TBadDescription {
    const char* name;
    const char* text;
    const char* message;
};

class FormReaderErrorTest : public FormReaderTest,
                            public testing::WithParamInterface<TBadDescription> {};

TEST_P(FormReaderErrorTest, RaisesWithTheReason) {
    // The base class is asked for because reasons come from the parser as well as from the checks
    // of the properties.
    const auto failure =
        Raised<vcl::Exception>([&] { vcl::ReadComponentText(form, GetParam().text); });
    ASSERT_TRUE(failure) << "no failure";
    EXPECT_THAT(failure->Message(), HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormReaderErrorTest,
    testing::Values(
        TBadDescription{"WrongRoot", "object A: TOther\nend", "Description of a TOther"},
        TBadDescription{"UnknownClass", "object A: TReaderTestForm\n object b: TNothing\n end\nend",
                        "Class TNothing not found"},
        TBadDescription{"UnknownProperty", "object A: TReaderTestForm\n Colour = 1\nend",
                        "Property Colour does not exist"},
        TBadDescription{"UnknownHandler", "object A: TReaderTestForm\n OnClick = nowhere\nend",
                        "Method nowhere not found"},
        TBadDescription{"WrongKind", "object A: TReaderTestForm\n ClientWidth = 'wide'\nend",
                        "Invalid property value for ClientWidth"},
        TBadDescription{"UnknownBorderStyle",
                        "object A: TReaderTestForm\n BorderStyle = bsToolWindow\nend",
                        "Invalid property value for BorderStyle"},
        TBadDescription{"UnknownBorderIcon",
                        "object A: TReaderTestForm\n BorderIcons = [biSystemMenu, biClose]\nend",
                        "Invalid property value for BorderIcons"},
        TBadDescription{
            "UnknownAlign",
            "object A: TReaderTestForm\n object l: TLabel\n Align = alMiddle\n end\nend",
            "Invalid property value for Align"},
        TBadDescription{"UnknownColour", "object A: TReaderTestForm\n Color = clPurple\nend",
                        "Invalid property value for Color"},
        TBadDescription{"UnknownCharset",
                        "object A: TReaderTestForm\n Font.Charset = KLINGON_CHARSET\nend",
                        "Invalid property value for Font.Charset"},
        TBadDescription{"UnknownFontStyle",
                        "object A: TReaderTestForm\n Font.Style = [fsBold, fsWavy]\nend",
                        "Invalid property value for Font.Style"},
        TBadDescription{"UnknownFontPart", "object A: TReaderTestForm\n Font.Size = 8\nend",
                        "Property Font.Size does not exist"},
        TBadDescription{
            "OtherListStyle",
            "object A: TReaderTestForm\n object c: TComboBox\n Style = csDropDown\n end\nend",
            "Invalid property value for Style"},
        TBadDescription{"UnterminatedString", "object A: TReaderTestForm\n Caption = 'abc\nend",
                        "Unterminated string on line 2"},
        TBadDescription{"MissingEnd", "object A: TReaderTestForm\n Caption = 'abc'\n",
                        "Identifier expected on line 3"},
        TBadDescription{"ControlInALabel",
                        "object A: TReaderTestForm\n object l: TLabel\n object b: TButton\n end\n "
                        "end\nend",
                        "l cannot hold controls"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
