/*
 * Feeds textual form descriptions to ReadComponentText and checks the components, values and
 * handlers that result, or the reason given for refusing. A small form class stands in for a real
 * one: it offers one handler and notes the names of the components bound to it. The last two tests
 * leave the reader aside and check how a form and its controls respond to messages and window
 * destruction by the system.
 */
#include "vcl/FormReader.h"

#include "app/gui_test_support.h"
#include "vcl/Forms.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// A form with one handler and no stored description of its own.
class TReaderTestForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    const char* ClassName() const noexcept override { return "TReaderTestForm"; }

    // Only okClick resolves. Any other name yields an empty event, which the reader must report,
    // as the UnknownHandler case expects.
    vcl::TNotifyEvent MethodAddress(std::string_view name) override {
        if (name == "okClick")
            return [this](vcl::TPersistent*) { ++clicks; };
        return {};
    }
    // Keeps only the name, in the order of the calls, so that a test can compare the sequence.
    void BindField(std::string_view name, vcl::TComponent& component) override {
        bound.emplace_back(name);
        (void)component;
    }

    int clicks = 0;
    std::vector<std::string> bound;
};

class FormReaderTest : public testing::Test {
protected:
    // Declared before the form, so it is constructed first and destroyed last; the form lives
    // wholly within its lifetime.
    TTestApplication application;
    TReaderTestForm form{nullptr};
};

TEST_F(FormReaderTest, BuildsComponentsInOrderWithTheirValuesAndHandlers) {
    // The caption tries each string form at once: a doubled quote stands for one, #32 is a space,
    // #233 is the byte E9, the plus inside quotes is text, and the plus outside them joins the
    // next line.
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
    // A container is bound before the controls inside it, and those follow in the order of the
    // text.
    EXPECT_EQ(form.bound, (std::vector<std::string>{"Box", "ok", "count"}));
    auto& ok = dynamic_cast<vcl::TButton&>(*form.FindComponent("ok"));
    // The button is found through the form, yet its parent is the group box it is nested in.
    EXPECT_EQ(ok.Parent(), form.FindComponent("Box"));
    // Goes through the real button window. SendMessage returns only after the click is handled, so
    // the counter can be read at once.
    SendMessageA(ok.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form.clicks, 1);
    // The text asks for 99 with a maximum of 10, so 10 must be shown.
    auto& count = dynamic_cast<vcl::TSpinEdit&>(*form.FindComponent("count"));
    EXPECT_EQ(count.MinValue(), -10);
    EXPECT_EQ(count.Text(), "10"); // the value written within the bounds
}

struct TBadDescription {
    const char* name;
    const char* text;
    const char* message;
};

// Keeps the application and form of the plain fixture and adds one broken description per run.
class FormReaderErrorTest : public FormReaderTest,
                            public testing::WithParamInterface<TBadDescription> {};

TEST_P(FormReaderErrorTest, RaisesWithTheReason) {
    try {
        vcl::ReadComponentText(form, GetParam().text);
        // FAIL throws nothing by default, so the handler below does not catch it.
        FAIL() << "no failure";
    } catch (const vcl::Exception& failure) {
        EXPECT_THAT(failure.Message(), HasSubstr(GetParam().message));
    }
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
        TBadDescription{"UnterminatedString", "object A: TReaderTestForm\n Caption = 'abc\nend",
                        "Unterminated string on line 2"},
        TBadDescription{"MissingEnd", "object A: TReaderTestForm\n Caption = 'abc'\n",
                        "Identifier expected on line 3"},
        TBadDescription{"ControlInALabel",
                        "object A: TReaderTestForm\n object l: TLabel\n object b: TButton\n end\n "
                        "end\nend",
                        "l cannot hold controls"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormReaderTest, SystemSettingChangeReloadsTheFormatSettingsFromTheLocale) {
    // An unlikely separator is planted, so that only a reload from the locale can bring the
    // expected one back.
    vcl::FormatSettings().DecimalSeparator = '#';
    SendMessageA(form.Handle(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(vcl::FormatSettings().DecimalSeparator, vcl::LocaleFormatSettings().DecimalSeparator);
}

TEST_F(FormReaderTest, ControlWhoseWindowTheSystemDestroyedLeavesNoDanglingObject) {
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    HWND window = edit.Handle();
    // Destroys the window directly, without telling the object. The object must drop its handle
    // and the lookup must forget it, since Windows may give the same handle value to a new window.
    DestroyWindow(window);
    EXPECT_FALSE(edit.HandleAllocated());
    EXPECT_EQ(vcl::TWinControl::FromHandle(window), nullptr);
    EXPECT_EQ(edit.Text(), ""); // the object stays usable without its window
}

} // namespace
