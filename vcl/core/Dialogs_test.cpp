#include "vcl/core/Dialogs.h"

#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>

#include <windows.h>

namespace {

// What the system's box showed, read by a thread that then answers it.
struct TShownSystemBox {
    std::wstring caption, text;
};

BOOL CALLBACK AnswerSystemBox(HWND window, LPARAM data) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (process != GetCurrentProcessId() || std::string(className) != "#32770" ||
        !IsWindowVisible(window))
        return TRUE;
    auto& shown = *reinterpret_cast<TShownSystemBox*>(data);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    shown.caption = text;
    GetDlgItemTextW(window, 0xFFFF, text, static_cast<int>(std::size(text))); // the box's text
    shown.text = text;
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// Without the window layer a box is the system's own: one whose texts are
// UTF-8 shows letters of no code page through the wide call.
TEST(SystemBoxes, AUtf8BoxGoesThroughTheWideCall) {
    vcl::TMessageBox box = vcl::ErrorBox("Pasta \xE6\x97\xA5\xE6\x9C\xAC");
    box.caption = "Erro \xC3\xA3";
    box.utf8 = true;
    TShownSystemBox shown;
    std::atomic<bool> done = false;
    std::thread answerer([&] {
        while (!done && shown.caption.empty()) {
            EnumWindows(AnswerSystemBox, reinterpret_cast<LPARAM>(&shown));
            Sleep(20);
        }
    });
    EXPECT_EQ(vcl::ShowBox(box), vcl::TModalResult::mrOk);
    done = true;
    answerer.join();
    EXPECT_EQ(shown.caption, L"Erro \u00e3");
    EXPECT_EQ(shown.text, L"Pasta \u65e5\u672c");
}

} // namespace
