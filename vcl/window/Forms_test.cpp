/*
 * Drives forms with the messages Windows itself would send and checks what the form makes of them:
 * reloaded format settings, and dropped names converted to the form's encoding. Drop builds the
 * memory block of a shell drop by hand.
 */
#include "vcl/window/Forms.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/core/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

namespace {

TEST(Form, SystemSettingChangeReloadsTheFormatSettingsFromTheLocale) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    // Without this mark the settings could already equal the locale's, and the check would pass
    // with no reload.
    vcl::FormatSettings().DecimalSeparator = '#';
    SendMessageA(form.Handle(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(vcl::FormatSettings().DecimalSeparator, vcl::LocaleFormatSettings().DecimalSeparator);
}

// A drop of these names as the shell makes it: DROPFILES and the wide names.
HGLOBAL Drop(const std::wstring& names) {
    // The count of 15 in the drop test includes each name's zero; the extra character here is the
    // zero that ends the list.
    const std::size_t size = sizeof(DROPFILES) + (names.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.c_str(),
                (names.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

TEST(Form, DroppedFilesReachOnDropFilesInTheFormsEncoding) {
    TTestApplication application;
    vcl::TForm form(nullptr, vcl::TTextEncoding::Utf8);
    form.SetAcceptFiles(true);
    EXPECT_TRUE(GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    std::vector<std::string> dropped;
    form.OnDropFiles = [&](const std::vector<std::string>& names) { dropped = names; };
    // Two names, each ended by a zero; the list by another.
    const std::wstring names(L"C:\\a\u65E5\0C:\\b.bmp\0", 15);
    // By the shell's convention the receiver of WM_DROPFILES frees the block with DragFinish, so
    // the test keeps no handle.
    PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(Drop(names)), 0);
    Pump();
    EXPECT_THAT(dropped, testing::ElementsAre("C:\\a\xE6\x97\xA5", "C:\\b.bmp"));
    form.SetAcceptFiles(false);
    EXPECT_FALSE(GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

} // namespace
