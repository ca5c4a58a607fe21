/*
 * Drives real Windows controls and checks what their windows hold, mostly through Win32 calls, so
 * that a getter which merely echoes its setter cannot satisfy a test. Each test creates the
 * application object first, then a form, then controls that get the form as parent before they are
 * used. Text goes in through the class, straight into the window or as posted WM_CHAR messages,
 * and is read back both as UTF-16 and in the form's encoding. Posted messages take effect only
 * once the queue is pumped.
 */
#include "vcl/window/StdCtrls.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

// "Cardápio 日本" in UTF-8 and in UTF-16.
const char kUtf8[] = "Card\xC3\xA1pio \xE6\x97\xA5\xE6\x9C\xAC";
const wchar_t kWide[] = L"Card\u00E1pio \u65E5\u672C";

// Reads up to 255 characters plus the terminating zero; longer text is cut. Windows converts an
// ANSI window's text to UTF-16 here, so one helper serves both kinds of form. If the call fails,
// the zeroed buffer gives an empty string.
std::wstring WideText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

TEST(TextEncoding, AUtf8FormsControlsShowEveryCharacterAndReadBackUtf8) {
    TTestApplication application;
    vcl::TForm form(nullptr, vcl::TTextEncoding::Utf8);
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    auto& button = form.CreateComponent<vcl::TButton>();
    button.SetParent(&form);
    edit.SetText(kUtf8);
    button.SetCaption(kUtf8);
    form.SetCaption(kUtf8);
    EXPECT_TRUE(IsWindowUnicode(edit.Handle()));
    EXPECT_EQ(WideText(edit.Handle()), kWide);
    EXPECT_EQ(WideText(button.Handle()), kWide);
    EXPECT_EQ(WideText(form.Handle()), kWide);
    // What the user's keyboard puts there reads back as UTF-8 too.
    SetWindowTextW(edit.Handle(), kWide);
    // SetWindowTextW went past SetText, so this passes only if Text() reflects the window's
    // content and not the string last set by the program.
    EXPECT_EQ(edit.Text(), kUtf8);
}

// Needs a system code page, such as 1252, in which byte E1 is U+00E1; on another one the UTF-16
// comparison fails.
TEST(TextEncoding, AnAnsiFormsControlsKeepTheCodePage) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    edit.SetText("Card\xE1pio");
    EXPECT_FALSE(IsWindowUnicode(edit.Handle()));
    EXPECT_EQ(WideText(edit.Handle()), L"Card\u00E1pio");
    EXPECT_EQ(edit.Text(), "Card\xE1pio");
}

// Characters as the keyboard's translation posts them (WM_CHAR in the
// window's own encoding), taken by the application's loop.
void PostTyped(HWND window, const std::wstring& text) {
    // One message goes out per UTF-16 unit, so a character beyond the basic plane takes two:
    // U+1F600 is posted as D83D, then DE00.
    for (const wchar_t c : text)
        PostMessageW(window, WM_CHAR, c, 1);
    Pump();
}

TEST(TextEncoding, TypedCharactersOfAnyScriptReachAUtf8EditWholeThroughTheLoop) {
    TTestApplication application;
    vcl::TForm form(nullptr, vcl::TTextEncoding::Utf8);
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    form.Show();
    // Latin, CJK, Cyrillic, Greek, Hebrew, Arabic, Devanagari, and a character
    // beyond the basic plane (a surrogate pair).
    const std::wstring typed = L"Cardápio 日本 Меню Μενού "
                               L"שלום قائمة हिन् "
                               L"😀";
    PostTyped(edit.Handle(), typed);
    EXPECT_EQ(WideText(edit.Handle()), typed);
    // The pair D83D DE00 has to come back as the four bytes F0 9F 98 80, which works only if both
    // halves are converted together.
    EXPECT_EQ(edit.Text(), vcl::WideToUtf8(typed));
}

TEST(TextEncoding, TypedCharactersReachAnAnsiEditThroughTheCodePage) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    form.Show();
    // The cast to unsigned char matters where char is signed: E1 would otherwise be sign-extended
    // in WPARAM instead of arriving as 225.
    for (const char c : std::string("Card\xE1pio \x80"))
        PostMessageA(edit.Handle(), WM_CHAR, static_cast<unsigned char>(c), 1);
    Pump();
    EXPECT_EQ(edit.Text(), "Card\xE1pio \x80");
    // Byte 80 is the euro sign, U+20AC, in code page 1252, so the byte and its UTF-16 value differ
    // and a plain widening would show.
    EXPECT_EQ(WideText(edit.Handle()), L"Card\u00E1pio \u20AC");
}

TEST(TextEncoding, AUtf8ListShowsItsItemsWhole) {
    TTestApplication application;
    vcl::TForm form(nullptr, vcl::TTextEncoding::Utf8);
    auto& list = form.CreateComponent<vcl::TComboBox>();
    list.SetParent(&form);
    list.SetItems({kUtf8, "A4"});
    wchar_t item[64] = {};
    // CB_GETLBTEXT takes no buffer size, so the buffer must be large enough beforehand: the item
    // needs 11 units and a zero.
    SendMessageW(list.Handle(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, kWide);
}

// "a&b" is "a" and an underlined "b" with accelerators shown, and three
// characters without: an auto-sized label is as wide as what it draws.
TEST(Label, WithoutAcceleratorsItDrawsTheAmpersand) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    auto& comPrefixo = form.CreateComponent<vcl::TLabel>();
    comPrefixo.SetParent(&form);
    comPrefixo.SetCaption("a&b");
    auto& semPrefixo = form.CreateComponent<vcl::TLabel>();
    semPrefixo.SetParent(&form);
    semPrefixo.SetShowAccelChar(false);
    semPrefixo.SetCaption("a&b");
    auto& semEComercial = form.CreateComponent<vcl::TLabel>();
    semEComercial.SetParent(&form);
    semEComercial.SetCaption("ab");
    // Comparing with a label that reads "ab" keeps the test independent of the font's actual
    // widths.
    EXPECT_EQ(comPrefixo.Width(), semEComercial.Width());
    EXPECT_GT(semPrefixo.Width(), semEComercial.Width());
}

TEST(CheckBox, AClickTogglesItAndFiresOnClick) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto& box = form.CreateComponent<vcl::TCheckBox>();
    box.SetParent(&form);
    box.SetBounds(8, 8, 120, 17);
    form.Show();
    Pump();
    int clicks = 0;
    box.OnClick = [&](vcl::TPersistent*) { ++clicks; };
    box.SetChecked(true);
    // Asks the window itself, since Checked() alone would not show that the state reached it.
    EXPECT_EQ(SendMessageA(box.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clicks, 0); // the program's own setting is no click
    // BM_CLICK acts as a mouse press and release, so the box goes from checked to unchecked and
    // notifies as for a user.
    SendMessageA(box.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(GetWindowLongA(box.Handle(), GWL_STYLE) & WS_TABSTOP);
}

TEST(Button, EnterPressesTheFormsDefaultButtonUnlessItIsDisabled) {
    TTestApplication application;
    // The application's form: its loop runs the dialog keys.
    auto& form = vcl::Application->CreateForm<vcl::TForm>();
    form.SetBounds(0, 0, 300, 200);
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    edit.SetBounds(8, 8, 100, 21);
    auto& other = form.CreateComponent<vcl::TButton>();
    other.SetParent(&form);
    auto& ok = form.CreateComponent<vcl::TButton>();
    ok.SetParent(&form);
    ok.SetDefault(true);
    int okClicks = 0, otherClicks = 0;
    ok.OnClick = [&](vcl::TPersistent*) { ++okClicks; };
    other.OnClick = [&](vcl::TPersistent*) { ++otherClicks; };
    form.Show();
    Pump();
    // The button type is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    EXPECT_EQ(GetWindowLongA(ok.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // The focus sits in the edit box so that Enter has to find the default button from another
    // control.
    edit.SetFocus();
    PressKey(VK_RETURN);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0);
    ok.SetEnabled(false);
    edit.SetFocus();
    PressKey(VK_RETURN);
    EXPECT_EQ(okClicks, 1);
}

TEST(PaintBox, PaintsThroughOnPaintOnItsParentsSurface) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto& box = form.CreateComponent<vcl::TPaintBox>();
    box.SetParent(&form);
    box.SetBounds(10, 20, 50, 40);
    int paints = 0;
    box.OnPaint = [&](vcl::TPersistent*) {
        ++paints;
        box.Canvas().SetBrushColor(vcl::clBlack);
        // The rectangle is in the box's own coordinates: its (0, 0) is the form's (10, 20).
        box.Canvas().FillRect({0, 0, box.Width(), box.Height()});
    };
    form.Show();
    Pump();
    box.Repaint();
    EXPECT_GE(paints, 1);
    const vcl::TScopedWindowDc dc(form.Handle());
    // Form pixel (12, 22) is (2, 2) inside the box, while (5, 5) lies outside it. A fill starting
    // at the form's origin would blacken both, so only the second check catches a missing offset.
    EXPECT_EQ(GetPixel(dc.Get(), 12, 22), RGB(0, 0, 0));
    EXPECT_NE(GetPixel(dc.Get(), 5, 5), RGB(0, 0, 0));
}

} // namespace
