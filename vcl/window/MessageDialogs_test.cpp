/*
 * Puts real message boxes on screen and answers them from inside, because Show does not return
 * until its box has ended. ShowAndAnswer starts a timer that the box's own modal loop dispatches;
 * OnTimer finds the dialog, records its look in a TSeenBox and posts the answer as input. The
 * tests then compare the returned result and the record. The callback reaches the fixture through
 * a static pointer, so one box at a time can be under test.
 */
#include "vcl/window/MessageDialogs.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/core/AppState.h"
#include "vcl/core/ScopedHandles.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace {

using vcl::TModalResult;

// What a box looked like when the answering timer found it.
struct TSeenBox {
    std::string caption;
    std::string text;
    // Read through the wide calls as well, since the narrow texts cannot hold letters outside the
    // code page.
    std::wstring wideCaption;
    std::wstring wideText;
    std::vector<std::string> buttons;
    bool hasIcon = false;
    HWND focus = nullptr;
    HWND defaultButton = nullptr;
    std::string defaultButtonText;
    // Both rectangles are in screen coordinates, so the frame can be compared with the screen's
    // size directly.
    RECT frame{};
    RECT textArea{};
    HWND owner = nullptr;
};

std::wstring WideWindowText(HWND window) {
    // A text of more than 1023 characters would be cut to leave room for the ending zero.
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return text;
}

// How wide the system draws the text as a caption.
int CaptionTextWidth(const std::wstring& text) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const vcl::TScopedGdiObject<HFONT> font(CreateFontIndirectW(&metrics.lfCaptionFont));
    const vcl::TScopedWindowDc screen(nullptr);
    // Locals are destroyed in reverse order, so the selection goes before the font and the device
    // context it refers to.
    const vcl::TScopedSelection selected(screen.Get(), font.Get());
    SIZE size{};
    GetTextExtentPoint32W(screen.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM data) {
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    // The comparison ignores case because the box creates its buttons as "BUTTON" while the system
    // registers the class as "Button".
    if (lstrcmpiA(className, "Button") == 0)
        reinterpret_cast<TSeenBox*>(data)->buttons.push_back(WindowText(child));
    return TRUE;
}

// Shows a real box and answers it from a timer once it is on screen.
class RealMessageBoxTest : public testing::Test {
protected:
    // The state is reset before the timer starts, so that the first tick finds the new answer and
    // an empty record. The timer belongs to no window; the system picks its id, and that returned
    // id is the one to kill.
    TModalResult ShowAndAnswer(const vcl::TMessageBox& box, std::function<void(HWND)> answer) {
        seen = TSeenBox{};
        answer_ = std::move(answer);
        answered_ = false;
        current_ = this;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTimer);
        const TModalResult result = vcl::WindowMessageBoxes().Show(box);
        KillTimer(nullptr, timer);
        current_ = nullptr;
        return result;
    }

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ == nullptr || !current_->answer_)
            return;
        // Until the box is visible there is nothing to record, and the next tick, some 50
        // milliseconds later, looks again.
        HWND dialog = VisibleDialogOfThisThread();
        if (dialog == nullptr)
            return;
        if (!current_->answered_) {
            current_->Record(dialog);
            current_->answered_ = true;
            // The answers post their messages, so this callback returns to the box's loop before
            // the box acts on them.
            current_->answer_(dialog);
            current_->ticksSinceAnswer_ = 0;
        } else if (++current_->ticksSinceAnswer_ >= kTicksBeforeAnsweringAgain) {
            // A busy machine may drop a click on a box that was not active
            // yet: the box is still there, so it is answered once more.
            current_->answer_(dialog);
            current_->ticksSinceAnswer_ = 0;
        }
    }

    void Record(HWND dialog) {
        seen.caption = WindowText(dialog);
        seen.text = WindowText(GetDlgItem(dialog, vcl::kMessageBoxTextId));
        seen.wideCaption = WideWindowText(dialog);
        seen.wideText = WideWindowText(GetDlgItem(dialog, vcl::kMessageBoxTextId));
        EnumChildWindows(dialog, CollectButton, reinterpret_cast<LPARAM>(&seen));
        HWND icon = GetDlgItem(dialog, vcl::kMessageBoxIconId);
        // The control alone is not enough: it must also have been given an icon.
        seen.hasIcon = icon != nullptr && SendMessageA(icon, STM_GETICON, 0, 0) != 0;
        // GetFocus sees only the calling thread's focus, which works because the timer runs on the
        // box's own thread.
        seen.focus = GetFocus();
        const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // The high word says whether the dialog has a default id at all; only then does the low
        // word name a control.
        if (HIWORD(defaultId) == DC_HASDEFID)
            seen.defaultButton = GetDlgItem(dialog, LOWORD(defaultId));
        seen.defaultButtonText = WindowText(seen.defaultButton);
        GetWindowRect(dialog, &seen.frame);
        GetWindowRect(GetDlgItem(dialog, vcl::kMessageBoxTextId), &seen.textArea);
        seen.owner = GetWindow(dialog, GW_OWNER);
    }

    // The key is posted, not sent, so that it passes through the modal loop, where the dialog
    // manager turns it into IDCANCEL.
    static void PressEscape(HWND dialog) {
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        (void)dialog;
    }
    static void PressEnter(HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 1); }
    static std::function<void(HWND)> Click(int id) {
        // The id is captured by value because the returned function runs after Click has ended.
        return [id](HWND dialog) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
    }
    static void CloseBox(HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }

    TTestApplication application;
    TSeenBox seen;

private:
    // Counted in timer ticks, not milliseconds.
    static constexpr int kTicksBeforeAnsweringAgain = 20;

    std::function<void(HWND)> answer_;
    bool answered_ = false;
    int ticksSinceAnswer_ = 0;
    // Static because a timer callback receives no pointer of the caller's.
    static inline RealMessageBoxTest* current_ = nullptr;
};

TEST_F(RealMessageBoxTest, ConfirmationBoxAnswersYesNoEscapeAndClose) {
    const auto box = vcl::ConfirmationBox("Apagar?");
    EXPECT_EQ(ShowAndAnswer(box, Click(IDYES)), TModalResult::mrYes);
    EXPECT_EQ(seen.caption, "Confirm");
    EXPECT_EQ(seen.text, "Apagar?");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&Yes", "&No"}));
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_NE(seen.defaultButton, nullptr);
    EXPECT_EQ(seen.focus, seen.defaultButton);
    EXPECT_EQ(seen.defaultButtonText, "&Yes");

    EXPECT_EQ(ShowAndAnswer(box, Click(IDNO)), TModalResult::mrNo);
    // The box has no button with IDCANCEL, so this answer can only come from its escapeResult.
    EXPECT_EQ(ShowAndAnswer(box, PressEscape), TModalResult::mrNo);
    EXPECT_EQ(ShowAndAnswer(box, PressEnter), TModalResult::mrYes);
    EXPECT_EQ(ShowAndAnswer(box, CloseBox), TModalResult::mrNone);
}

TEST_F(RealMessageBoxTest, ErrorBoxHasOneOkThatEscapeChoosesToo) {
    const auto box = vcl::ErrorBox("Falhou");
    EXPECT_EQ(ShowAndAnswer(box, PressEscape), TModalResult::mrOk);
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(ShowAndAnswer(box, Click(IDOK)), TModalResult::mrOk);
}

TEST_F(RealMessageBoxTest, PlainBoxIsCentredWithoutIconAndWrapsItsText) {
    vcl::SetApplicationTitle("Mesavia");
    const std::string longText(60, 'w');
    std::string text;
    // Each run of 60 letters has no place to break, so the text, 1410 characters in all, can wrap
    // only at its spaces.
    for (int i = 0; i < 20; ++i)
        text += "palavra" + std::to_string(i) + " " + longText + " ";
    EXPECT_EQ(ShowAndAnswer(vcl::PlainMessageBox(text), Click(IDOK)), TModalResult::mrOk);
    EXPECT_EQ(seen.caption, "Mesavia");
    EXPECT_FALSE(seen.hasIcon);
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK"}));
    EXPECT_LE(seen.frame.right - seen.frame.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(seen.textArea.bottom - seen.textArea.top, 3 * 13); // several lines
    // One pixel of tolerance covers the halves dropped by integer division, both when the box is
    // placed and here.
    EXPECT_NEAR((seen.frame.left + seen.frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((seen.frame.top + seen.frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

// A box whose texts are UTF-8 shows letters of no code page, and a caption
// longer than its text is shown whole: the box is as wide as it needs.
TEST_F(RealMessageBoxTest, AUtf8BoxShowsAnyLettersAndIsAsWideAsItsCaption) {
    const std::wstring caption =
        L"Orvandel - Brisolt - Mesavia 1.0 - Folha de impress\u00e3o \u65e5\u672c";
    // Each box is a copy, so its caption and flag can be changed. The second has a very short
    // text, which leaves the caption to decide its width.
    for (vcl::TMessageBox box :
         {vcl::PlainMessageBox("Pronto: \xE6\x97\xA5\xE6\x9C\xAC."), vcl::ErrorBox("Erro.")}) {
        box.caption = vcl::WideToUtf8(caption);
        box.utf8 = true;
        EXPECT_EQ(ShowAndAnswer(box, Click(IDOK)), TModalResult::mrOk);
        EXPECT_EQ(seen.wideCaption, caption);
        EXPECT_EQ(seen.wideText, vcl::Utf8ToWide(box.text));
        EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK"}));
        // A lower bound: the box also adds a third to the caption's text, an icon's width and two
        // margins.
        EXPECT_GE(seen.frame.right - seen.frame.left,
                  CaptionTextWidth(caption) + 3 * GetSystemMetrics(SM_CXSIZE));
    }
}

TEST_F(RealMessageBoxTest, BoxesBelongToTheApplicationWindow) {
    vcl::TForm owner(nullptr);
    owner.Show();
    vcl::SetApplicationWindow(owner.Handle());
    EXPECT_EQ(ShowAndAnswer(vcl::ErrorBox("x"), Click(IDOK)), TModalResult::mrOk);
    EXPECT_EQ(seen.owner, owner.Handle());
    // Reset before the form is destroyed, so that no later box is given a window that is gone.
    vcl::SetApplicationWindow(nullptr);
}

} // namespace
