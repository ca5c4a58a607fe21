/*
 * Tests the folder chooser both as the shell's real dialog and replaced by a lambda. SelectFolder
 * blocks while the real dialog is up, so those tests start a thread timer first; the dialog's own
 * message loop runs its callback, which finds the dialog and posts the button press that ends it.
 */
#include "vcl/window/FolderDialog.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/window/Forms.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// What the timer saw of the chooser it cancelled.
HWND shownChooser = nullptr;
// A timer callback gets no pointer of the caller's, so its findings pass to the test through these
// globals, which the test clears before each use.
HWND chooserOwner = nullptr;

void CALLBACK CancelTheChooser(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = VisibleDialogOfThisThread();
    // The timer repeats: ticks before the dialog shows do nothing, and ticks after the first find
    // must not post a second cancel.
    if (dialog == nullptr || shownChooser != nullptr)
        return;
    shownChooser = dialog;
    chooserOwner = GetWindow(dialog, GW_OWNER);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(FolderDialog, TheShellsChooserIsOwnedByTheWindowAndCancellingGivesNothing) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    form.Show();
    Pump();
    shownChooser = nullptr;
    chooserOwner = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, CancelTheChooser);
    const auto chosen = vcl::SelectFolder(form.Handle(), "Escolha a pasta", "C:\\");
    KillTimer(nullptr, timer);
    EXPECT_NE(shownChooser, nullptr);
    EXPECT_EQ(chooserOwner, form.Handle());
    EXPECT_FALSE(chosen.has_value());
}

void CALLBACK AcceptTheChooser(HWND, UINT, UINT_PTR, DWORD) {
    // No state is kept here, so each tick that still finds the dialog presses OK again until it
    // closes.
    if (HWND dialog = VisibleDialogOfThisThread())
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// OK at once gives the folder the chooser opened at: the one asked for, or
// the nearest one above it that exists.
TEST(FolderDialog, TheShellsChooserOpensAtTheStartFolder) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    form.Show();
    Pump();
    // Not under the temporary folder: the chooser's tree leaves hidden folders out.
    const std::string start = "C:\\mesavia-folder-dialog";
    // A folder left by an earlier run is accepted too.
    ASSERT_TRUE(CreateDirectoryA(start.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // The second path loses "\Outra", then "\Nenhuma", before an existing folder is reached, so
    // both rounds expect the same answer.
    for (const std::string& asked : {start, start + "\\Nenhuma\\Outra"}) {
        const UINT_PTR timer = SetTimer(nullptr, 0, 300, AcceptTheChooser);
        const auto chosen = vcl::SelectFolder(form.Handle(), "Escolha a pasta", asked);
        KillTimer(nullptr, timer);
        EXPECT_EQ(chosen, std::optional(start)) << asked;
    }
    RemoveDirectoryA(start.c_str());
}

TEST(FolderDialog, AScopedChooserAnswersInsteadAndIsPutBack) {
    {
        // The lambda joins its arguments, so "a|b" shows that caption and start arrive in that
        // order. No dialog opens, hence the null owner.
        const vcl::TScopedFolderChooser chooser(
            [](HWND, const std::string& caption, const std::string& start) {
                return std::optional(caption + "|" + start);
            });
        EXPECT_EQ(vcl::SelectFolder(nullptr, "a", "b"), "a|b");
    }
    const vcl::TScopedFolderChooser outer(
        [](HWND, const std::string&, const std::string&) { return std::optional<std::string>(); });
    EXPECT_FALSE(vcl::SelectFolder(nullptr, "a", "b").has_value());
}

} // namespace
