/*
 * Shows a message box either through the system's own call or as a modal dialog that starts empty
 * and is filled when WM_INITDIALOG arrives. ShowWith picks the route and hands the dialog a
 * pointer to a TShownBox on its stack, which MessageBoxProc keeps for its later messages. LayOut
 * creates the controls and sizes the window; a button, a key or the close box then ends the dialog
 * with a TModalResult carried as an integer. Code that touches text is a template over a Calls
 * type, chosen once by the box's utf8 flag.
 */
#include "vcl/window/MessageDialogs.h"

#include "vcl/core/AppState.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/window/Controls.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace vcl {

namespace {

// These are pixels, not dialog units: LayOut creates the controls itself and no template scales
// them.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kIconSize = 32;
// The template and AdjustWindowRectEx must both use this style; if they differed, the client area
// would not have the size LayOut planned.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct TButtonInfo {
    const char* caption;
    int id;
};

// The id matters as much as the caption: MessageBoxProc turns the id of the pressed button back
// into the result.
TButtonInfo ButtonInfo(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return {"&Yes", IDYES};
    case TMsgDlgBtn::mbNo:
        return {"&No", IDNO};
    case TMsgDlgBtn::mbOK:
        break;
    }
    return {"OK", IDOK};
}

// The system's calls for a box's texts: the code page's, or the wide ones for
// a box whose texts are UTF-8. The box is laid out once, for either.
struct TAnsiCalls {
    using Text = std::string;
    static Text From(const std::string& text) { return text; }
    static HWND NewWindow(DWORD exStyle, const char* className, const char* text, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU id) {
        return CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent, id,
                               GetModuleHandleA(nullptr), nullptr);
    }
    static void SetText(HWND window, const Text& text) { SetWindowTextA(window, text.c_str()); }
    // LayOut's measuring passes DT_CALCRECT, with which DrawText draws nothing and writes the
    // needed size into area.
    static void Measure(HDC dc, const Text& text, RECT& area, UINT format) {
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    }
    static INT_PTR ShowDialog(const DLGTEMPLATE* dialogTemplate, DLGPROC procedure, LPARAM data) {
        return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate,
                                       ApplicationWindow(), procedure, data);
    }
    static void SystemBox(const Text& text, const Text& caption, UINT style) {
        MessageBoxA(ApplicationWindow(), text.c_str(), caption.c_str(), style);
    }
};

struct TWideCalls {
    using Text = std::wstring;
    static Text From(const std::string& text) { return Utf8ToWide(text); }
    static HWND NewWindow(DWORD exStyle, const char* className, const wchar_t* text, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU id) {
        return CreateWindowExW(exStyle, AnsiToWide(className).c_str(), text, style, x, y, width,
                               height, parent, id, GetModuleHandleW(nullptr), nullptr);
    }
    static void SetText(HWND window, const Text& text) { SetWindowTextW(window, text.c_str()); }
    static void Measure(HDC dc, const Text& text, RECT& area, UINT format) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    }
    static INT_PTR ShowDialog(const DLGTEMPLATE* dialogTemplate, DLGPROC procedure, LPARAM data) {
        return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate,
                                       ApplicationWindow(), procedure, data);
    }
    static void SystemBox(const Text& text, const Text& caption, UINT style) {
        MessageBoxW(ApplicationWindow(), text.c_str(), caption.c_str(), style);
    }
};

// Bounds holds edges, not a size, so width and height are differences. The id travels in the menu
// parameter, which is where a child window takes its identifier. A failure raises, and
// MessageBoxProc catches it before it can reach the system's code.
template <class Calls>
HWND CreateChild(HWND dialog, const char* className, const typename Calls::Text& text, DWORD style,
                 int id, const RECT& bounds) {
    HWND child =
        Calls::NewWindow(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, bounds.left,
                         bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    if (child == nullptr)
        RaiseLastOSError();
    // This must be the font LayOut measures the text with, or the text would not fit the area
    // computed for it.
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(TFont{}.Handle()), FALSE);
    return child;
}

// Measures on the screen's device context, so the text's size is known before its control exists.
// With word breaking, lines wrap at maxWidth, the result shrinks to the longest line, and a single
// word wider than maxWidth widens it. DT_NOPREFIX counts an ampersand as a letter, in step with
// SS_NOPREFIX on the text control.
template <class Calls>
SIZE MeasureText(const typename Calls::Text& text, HFONT font, int maxWidth, UINT format) {
    const TScopedWindowDc screen(nullptr);
    const TScopedSelection selected(screen.Get(), font);
    RECT area{0, 0, maxWidth, 0};
    Calls::Measure(screen.Get(), text, area, DT_CALCRECT | DT_NOPREFIX | format);
    return {area.right, area.bottom};
}

// The font the system draws captions with.
HFONT CaptionFont() {
    NONCLIENTMETRICSA metrics{};
    // The system checks this size to know which layout of the structure it fills, so it is set
    // before the call.
    metrics.cbSize = sizeof metrics;
    // When the metrics cannot be read, the default font stands in and the caption's width is only
    // an estimate.
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return TFont{}.Handle();
    const LOGFONTA& font = metrics.lfCaptionFont;
    // The weight is reduced to bold or not: 700 and above is bold, while a semibold 600 is treated
    // as normal.
    return TFont{font.lfFaceName, font.lfHeight, font.lfCharSet, font.lfWeight >= FW_BOLD,
                 font.lfItalic != 0}
        .Handle();
}

// The client width that shows the whole caption: its text, the window's icon
// and the frame's buttons beside it. A window manager draws the frame itself,
// with a font of its own and three buttons: the text gets a third more room
// than the system's caption font needs.
template <class Calls> int CaptionClientWidth(const typename Calls::Text& caption) {
    // A maximum width of 0 does no harm here, since a single line is never wrapped and the area
    // grows to the text.
    const int text = MeasureText<Calls>(caption, CaptionFont(), 0, DT_SINGLELINE).cx;
    // Multiplying first keeps the integer rounding below one pixel: a text of 100 pixels is given
    // 133.
    return text * 4 / 3 + GetSystemMetrics(SM_CXSMICON) + 3 * GetSystemMetrics(SM_CXSIZE) +
           2 * kMargin;
}

// A null name tells LayOut to leave out both the icon and the column it would take.
LPCSTR SystemIconName(TMsgDlgType icon) {
    switch (icon) {
    case TMsgDlgType::mtError:
        return IDI_HAND;
    case TMsgDlgType::mtConfirmation:
        return IDI_QUESTION;
    case TMsgDlgType::mtNone:
        break;
    }
    return nullptr;
}

// Places the icon, the word-wrapped text and the buttons, then sizes the box
// around them, as wide as its caption needs, and centres it on the screen.
template <class Calls> void LayOut(HWND dialog, const TMessageBox& box) {
    const typename Calls::Text caption = Calls::From(box.caption);
    const typename Calls::Text text = Calls::From(box.text);
    Calls::SetText(dialog, caption);
    // Without an icon the text starts at 12; with one it starts at 12 + 32 + 12 = 56, and the
    // content is at least 32 high.
    int textLeft = kMargin;
    int contentHeight = 0;
    if (LPCSTR iconName = SystemIconName(box.icon)) {
        HWND icon =
            CreateChild<Calls>(dialog, "STATIC", {}, SS_ICON, kMessageBoxIconId,
                               {kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize});
        // An icon loaded without a module is shared by the system, so nothing here has to destroy
        // it.
        SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
        textLeft += kIconSize + kMargin;
        contentHeight = kIconSize;
    }
    // The text wraps at half the screen's width, so on a screen 1920 wide its lines stay within
    // 960 unless one word is longer.
    const SIZE textSize = MeasureText<Calls>(
        text, TFont{}.Handle(), GetSystemMetrics(SM_CXSCREEN) / 2, DT_WORDBREAK | DT_EXPANDTABS);
    CreateChild<Calls>(dialog, "STATIC", text, SS_LEFT | SS_NOPREFIX, kMessageBoxTextId,
                       {textLeft, kMargin, textLeft + textSize.cx, kMargin + textSize.cy});
    contentHeight = std::max<int>(contentHeight, textSize.cy);

    const int count = static_cast<int>(box.buttons.size());
    // Two buttons take 2 * 75 + 6 = 156 pixels: the gap lies only between buttons.
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // The widest of the text, the button row and the caption decides, capped at the screen's
    // width. For two buttons the row asks for 156 + 24 = 180.
    const int clientWidth =
        std::min<int>(std::max({textLeft + static_cast<int>(textSize.cx) + kMargin,
                                buttonsWidth + 2 * kMargin, CaptionClientWidth<Calls>(caption)}),
                      GetSystemMetrics(SM_CXSCREEN));
    // With an icon and one line of text the buttons start at 12 + 32 + 24 = 68, and the client
    // area ends at 68 + 25 + 12 = 105.
    const int buttonsTop = kMargin + contentHeight + 2 * kMargin;
    int x = (clientWidth - buttonsWidth) / 2;
    HWND defaultButton = nullptr;
    for (TMsgDlgBtn button : box.buttons) {
        const TButtonInfo info = ButtonInfo(button);
        const bool isDefault = button == box.defaultButton;
        HWND window =
            CreateChild<Calls>(dialog, "BUTTON", Calls::From(info.caption),
                               WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), info.id,
                               {x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight});
        // The button style only gives the default look; Enter is answered from the id stored in
        // the dialog, so both are set for the same button.
        if (isDefault) {
            defaultButton = window;
            SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(info.id), 0);
        }
        x += kButtonWidth + kButtonGap;
    }

    // The adjusted rectangle has negative left and top edges, so the outer size is taken from
    // differences, not from right and bottom.
    RECT frame{0, 0, clientWidth, buttonsTop + kButtonHeight + kMargin};
    AdjustWindowRectEx(&frame, kDialogStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The focus set here lasts only because WM_INITDIALOG is answered with FALSE; TRUE would let
    // the dialog manager choose a control itself.
    if (defaultButton != nullptr)
        SetFocus(defaultButton);
}

// What the dialog shows, and the failure that ended it before it could: the
// failure travels out of the system's dialog loop and is raised after it.
struct TShownBox {
    // Only a reference: it holds because ShowWith stays blocked in the dialog call while the
    // caller's box is alive.
    const TMessageBox& box;
    std::exception_ptr failure;
};

INT_PTR CALLBACK MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Stored before the layout, because WM_COMMAND brings no pointer and has to find the box
        // here.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& shown = *reinterpret_cast<TShownBox*>(lParam);
        try {
            if (shown.box.utf8)
                LayOut<TWideCalls>(dialog, shown.box);
            else
                LayOut<TAnsiCalls>(dialog, shown.box);
        } catch (...) {
            shown.failure = std::current_exception();
            // The result given here is never used, since ShowWith looks at the failure first.
            EndDialog(dialog, static_cast<INT_PTR>(TModalResult::mrNone));
        }
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        const TMessageBox& box =
            reinterpret_cast<const TShownBox*>(GetWindowLongPtrA(dialog, DWLP_USER))->box;
        // The notification code need not be checked: these buttons lack BS_NOTIFY and report only
        // clicks, and the static controls report nothing. Enter arrives the same way, with the
        // default button's id.
        const int id = LOWORD(wParam);
        // The dialog manager turns Escape into IDCANCEL.
        const TModalResult result = id == IDCANCEL ? box.escapeResult : ModalResultOfId(id);
        EndDialog(dialog, static_cast<INT_PTR>(result));
        return TRUE;
    }
    // Left to the dialog manager, WM_CLOSE would become IDCANCEL and the close box would answer
    // like Escape. Here it yields mrNone instead.
    case WM_CLOSE:
        EndDialog(dialog, static_cast<INT_PTR>(TModalResult::mrNone));
        return TRUE;
    default:
        return FALSE;
    }
}

// An in-memory dialog template without controls; LayOut adds them in pixels.
std::vector<WORD> EmptyTemplate() {
    // The structure takes 18 bytes, hence 9 words, and 3 more make 12. The zero words mean no
    // menu, the standard dialog class and an empty title; no font data follows, as the style lacks
    // DS_SETFONT.
    std::vector<WORD> words((sizeof(DLGTEMPLATE) + 1) / 2 + 3, 0); // + menu, class, title
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    dialog->style = kDialogStyle;
    dialog->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    dialog->cdit = 0;
    return words;
}

// The box on screen through the calls for its texts.
template <class Calls> TModalResult ShowWith(const TMessageBox& box) {
    // This kind uses only the two texts: the box's buttons, icon and default button are ignored,
    // and the answer is mrOk however the user closes it.
    if (box.kind == TMessageBoxKind::DefaultErrorBox) {
        Calls::SystemBox(Calls::From(box.text), Calls::From(box.caption), MB_OK | MB_ICONERROR);
        return TModalResult::mrOk;
    }
    const std::vector<WORD> dialogTemplate = EmptyTemplate();
    TShownBox shown{box, nullptr};
    const INT_PTR result =
        Calls::ShowDialog(reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                          MessageBoxProc, reinterpret_cast<LPARAM>(&shown));
    // This comes before the test of the result, because a failed layout ends the dialog with an
    // ordinary value that would pass for an answer.
    if (shown.failure)
        std::rethrow_exception(shown.failure);
    // The system returns -1 when it could not create the dialog; the reason is in the last error,
    // so no other call comes between.
    if (result == -1)
        RaiseLastOSError();
    return static_cast<TModalResult>(result);
}

class TWindowMessageBoxes final : public TMessageBoxPresenter {
public:
    TModalResult Show(const TMessageBox& box) override {
        return box.utf8 ? ShowWith<TWideCalls>(box) : ShowWith<TAnsiCalls>(box);
    }
};

} // namespace

TMessageBoxPresenter& WindowMessageBoxes() {
    // Created on the first call and kept until the program ends, so the reference stays valid. The
    // presenter holds no state, and one serves every caller.
    static TWindowMessageBoxes boxes;
    return boxes;
}

} // namespace vcl
