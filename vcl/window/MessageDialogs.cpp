#include "vcl/window/MessageDialogs.h"

#include "vcl/core/AppState.h"
#include "vcl/window/Controls.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace vcl {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kIconSize = 32;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct TButtonInfo {
    const char* caption;
    int id;
};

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

HWND CreateChild(HWND dialog, const char* className, const char* text, DWORD style, int id,
                 const RECT& bounds) {
    HWND child = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left,
                                 bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                                 dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    if (child == nullptr)
        RaiseLastOSError();
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(TFont{}.Handle()), FALSE);
    return child;
}

SIZE MeasureText(const std::string& text, int maxWidth) {
    const TScreenDc screen(TFont{}.Handle());
    RECT area{0, 0, maxWidth, 0};
    DrawTextA(screen.Dc(), text.c_str(), -1, &area,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    return {area.right, area.bottom};
}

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
// around them and centres it on the screen.
void LayOut(HWND dialog, const TMessageBox& box) {
    SetWindowTextA(dialog, box.caption.c_str());
    int textLeft = kMargin;
    int contentHeight = 0;
    if (LPCSTR iconName = SystemIconName(box.icon)) {
        HWND icon = CreateChild(dialog, "STATIC", nullptr, SS_ICON, kMessageBoxIconId,
                                {kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize});
        SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
        textLeft += kIconSize + kMargin;
        contentHeight = kIconSize;
    }
    const SIZE text = MeasureText(box.text, GetSystemMetrics(SM_CXSCREEN) / 2);
    CreateChild(dialog, "STATIC", box.text.c_str(), SS_LEFT | SS_NOPREFIX, kMessageBoxTextId,
                {textLeft, kMargin, textLeft + text.cx, kMargin + text.cy});
    contentHeight = std::max<int>(contentHeight, text.cy);

    const int count = static_cast<int>(box.buttons.size());
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    const int clientWidth = std::max<int>(textLeft + text.cx + kMargin, buttonsWidth + 2 * kMargin);
    const int buttonsTop = kMargin + contentHeight + 2 * kMargin;
    int x = (clientWidth - buttonsWidth) / 2;
    HWND defaultButton = nullptr;
    for (TMsgDlgBtn button : box.buttons) {
        const TButtonInfo info = ButtonInfo(button);
        const bool isDefault = button == box.defaultButton;
        HWND window =
            CreateChild(dialog, "BUTTON", info.caption,
                        WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), info.id,
                        {x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight});
        if (isDefault) {
            defaultButton = window;
            SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(info.id), 0);
        }
        x += kButtonWidth + kButtonGap;
    }

    RECT frame{0, 0, clientWidth, buttonsTop + kButtonHeight + kMargin};
    AdjustWindowRectEx(&frame, kDialogStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (defaultButton != nullptr)
        SetFocus(defaultButton);
}

// What the dialog shows, and the failure that ended it before it could: the
// failure travels out of the system's dialog loop and is raised after it.
struct TShownBox {
    const TMessageBox& box;
    std::exception_ptr failure;
};

INT_PTR CALLBACK MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& shown = *reinterpret_cast<TShownBox*>(lParam);
        try {
            LayOut(dialog, shown.box);
        } catch (...) {
            shown.failure = std::current_exception();
            EndDialog(dialog, static_cast<INT_PTR>(TModalResult::mrNone));
        }
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        const TMessageBox& box =
            reinterpret_cast<const TShownBox*>(GetWindowLongPtrA(dialog, DWLP_USER))->box;
        const int id = LOWORD(wParam);
        // The dialog manager turns Escape into IDCANCEL.
        const TModalResult result = id == IDCANCEL ? box.escapeResult : ModalResultOfId(id);
        EndDialog(dialog, static_cast<INT_PTR>(result));
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, static_cast<INT_PTR>(TModalResult::mrNone));
        return TRUE;
    default:
        return FALSE;
    }
}

// An in-memory dialog template without controls; LayOut adds them in pixels.
std::vector<WORD> EmptyTemplate() {
    std::vector<WORD> words((sizeof(DLGTEMPLATE) + 1) / 2 + 3, 0); // + menu, class, title
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    dialog->style = kDialogStyle;
    dialog->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    dialog->cdit = 0;
    return words;
}

class TWindowMessageBoxes final : public TMessageBoxPresenter {
public:
    TModalResult Show(const TMessageBox& box) override {
        if (box.kind == TMessageBoxKind::DefaultErrorBox) {
            MessageBoxA(ApplicationWindow(), box.text.c_str(), box.caption.c_str(),
                        MB_OK | MB_ICONERROR);
            return TModalResult::mrOk;
        }
        const std::vector<WORD> dialogTemplate = EmptyTemplate();
        TShownBox shown{box, nullptr};
        const INT_PTR result = DialogBoxIndirectParamA(
            GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
            ApplicationWindow(), MessageBoxProc, reinterpret_cast<LPARAM>(&shown));
        if (shown.failure)
            std::rethrow_exception(shown.failure);
        if (result == -1)
            RaiseLastOSError();
        return static_cast<TModalResult>(result);
    }
};

} // namespace

TMessageBoxPresenter& WindowMessageBoxes() {
    static TWindowMessageBoxes boxes;
    return boxes;
}

} // namespace vcl
