// Waits for a top-level window of a given title in the same Wine prefix and
// acts on it:
//   boxreader <title> <timeout-ms> ok     prints the message box's text, then presses OK
//   boxreader <title> <timeout-ms> close  sends WM_CLOSE until the window is gone
//   boxreader <title> <timeout-ms> no     presses No (a question box)
//   boxreader <title> <timeout-ms> fill <left>,<top>=<text>... <button>
//       sets the text of the window's controls at those places (their left
//       and top in their parent, as a window description gives them) and
//       clicks the button of that caption, without waiting for what it does
// A title ending in "*" stands for every title that starts with what precedes it.
// Only shown windows count, as for a user: one still hidden is not yet ready.
// Exits 0 when the window was found (and, with close, went), 3 when it did not
// appear in time (the visible titles are listed), 4 when it stayed open.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

// The text with "\", CR and LF escaped, so that it survives the console.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

struct TBoxParts {
    std::string text;
    bool icon = false;
};

BOOL CALLBACK CollectStatic(HWND child, LPARAM data) {
    auto& parts = *reinterpret_cast<TBoxParts*>(data);
    char className[64] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0)
        return TRUE;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        parts.icon = true;
        return TRUE;
    }
    char text[4096] = {};
    GetWindowTextA(child, text, sizeof text);
    if (parts.text.empty())
        parts.text = text;
    return TRUE;
}

struct TTitleMatch {
    std::string title;
    bool prefix = false;
    HWND window = nullptr;
};

std::string TitleOf(HWND window) {
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

BOOL CALLBACK MatchTitle(HWND window, LPARAM data) {
    auto& wanted = *reinterpret_cast<TTitleMatch*>(data);
    if (!IsWindowVisible(window))
        return TRUE;
    const std::string title = TitleOf(window);
    if (wanted.prefix ? title.compare(0, wanted.title.size(), wanted.title) != 0
                      : title != wanted.title)
        return TRUE;
    wanted.window = window;
    return FALSE;
}

// The visible window of that title, or with "*" at its end, of a title that
// starts so ("Err*": a box captioned "Error" or "Erro").
HWND FindTitled(const char* title) {
    const std::size_t length = std::strlen(title);
    const bool prefix = length > 0 && title[length - 1] == '*';
    TTitleMatch wanted{std::string(title, prefix ? length - 1 : length), prefix};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&wanted));
    return wanted.window;
}

BOOL CALLBACK PrintVisibleTitle(HWND window, LPARAM) {
    if (IsWindowVisible(window))
        std::printf("visible: \"%s\"\n", Escaped(TitleOf(window)).c_str());
    return TRUE;
}

HWND WaitForWindow(const char* title, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindTitled(title))
            return window;
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(100);
    }
}

void ReadAndConfirm(HWND box) {
    Sleep(200); // let the box finish its set-up
    TBoxParts parts;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&parts));
    std::printf("owner: %s\n", GetWindow(box, GW_OWNER) == nullptr ? "none" : "some");
    std::printf("icon: %s\n", parts.icon ? "yes" : "no");
    std::printf("ok-button: %s\n", GetDlgItem(box, IDOK) != nullptr ? "yes" : "no");
    std::printf("text: %s\n", Escaped(parts.text).c_str());
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// Asks the window to close, once a second, until it is gone.
bool CloseUntilGone(HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        PostMessageA(window, WM_CLOSE, 0, 0);
        for (int i = 0; i < 10 && IsWindow(window); ++i)
            Sleep(100);
    }
    return true;
}

struct TChildAt {
    POINT place;
    std::string text; // of a button, when place is not used
    HWND child = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM data) {
    auto& wanted = *reinterpret_cast<TChildAt*>(data);
    if (!wanted.text.empty()) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Button") != 0 || TitleOf(child) != wanted.text)
            return TRUE;
    } else {
        RECT rect = {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
        if (rect.left != wanted.place.x || rect.top != wanted.place.y)
            return TRUE;
    }
    wanted.child = child;
    return FALSE;
}

HWND ChildOf(HWND window, TChildAt wanted) {
    EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&wanted));
    return wanted.child;
}

// Posted, as a click's notification is: the program's answer to the click
// (a whole batch) does not hold the reader up.
void PostClick(HWND control) {
    PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

int Fill(HWND window, int count, char** fields) {
    Sleep(200); // let the window finish its set-up
    for (int i = 0; i + 1 < count; ++i) {
        const char* field = fields[i];
        const char* equals = std::strchr(field, '=');
        TChildAt wanted{};
        if (equals == nullptr ||
            std::sscanf(field, "%ld,%ld", &wanted.place.x, &wanted.place.y) != 2) {
            std::printf("boxreader: bad field \"%s\"\n", field);
            return 2;
        }
        const HWND control = ChildOf(window, wanted);
        if (control == nullptr) {
            std::printf("boxreader: no control at %s\n", field);
            return 5;
        }
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(equals + 1));
    }
    TChildAt button{};
    button.text = fields[count - 1];
    const HWND control = ChildOf(window, button);
    if (control == nullptr) {
        std::printf("boxreader: no button \"%s\"\n", button.text.c_str());
        return 5;
    }
    PostClick(control);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool fill = argc >= 5 && std::strcmp(argv[3], "fill") == 0;
    if (argc != 4 && !fill) {
        std::fputs("usage: boxreader <title> <timeout-ms> ok|close|no|fill <left>,<top>=<text>... "
                   "<button>\n",
                   stderr);
        return 2;
    }
    const DWORD timeoutMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    HWND window = WaitForWindow(argv[1], timeoutMs);
    if (window == nullptr) {
        std::printf("boxreader: no window \"%s\"\n", argv[1]);
        EnumWindows(PrintVisibleTitle, 0);
        return 3;
    }
    std::printf("boxreader: found \"%s\"\n", argv[1]);
    std::fflush(stdout);
    if (fill)
        return Fill(window, argc - 4, argv + 4);
    if (std::strcmp(argv[3], "ok") == 0) {
        ReadAndConfirm(window);
        return 0;
    }
    if (std::strcmp(argv[3], "no") == 0) {
        Sleep(200); // let the box finish its set-up
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDNO)));
        return 0;
    }
    if (!CloseUntilGone(window, timeoutMs)) {
        std::printf("boxreader: \"%s\" stayed open\n", argv[1]);
        return 4;
    }
    return 0;
}
