/*
 * Runs a form's window and the message loop that serves it. A form keeps its border, client size
 * and last focus in fields and pushes changes to its window; what the window receives comes back
 * through WndProc, which leaves to TWinControl whatever it does not finish. The application object
 * owns the main form, takes messages from the thread's queue and offers them to the dialog manager
 * before dispatching them. Closing the main form posts a quit message, and the flag set when it is
 * taken ends the loop. FormsInitialization must run before Application is used.
 */
#include "vcl/window/Forms.h"

#include "vcl/core/AppState.h"
#include "vcl/window/MessageDialogs.h"
#include "vcl/window/StdCtrls.h"

#include <objbase.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace vcl {

TApplication* Application = nullptr;

namespace {

std::unique_ptr<TApplication> theApplication;

// The number is handed out at run time and stays the same for the whole session, so it is asked
// for once. For the same reason WndProc cannot test it with a case label.
UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

constexpr TIdentifierRow<TBorderIcon> kBorderIcons[] = {
    {"biSystemMenu", biSystemMenu},
    {"biMinimize", biMinimize},
    {"biMaximize", biMaximize},
    {"biHelp", biHelp},
};

constexpr TIdentifierRow<TFormBorderStyle> kBorderStyles[] = {
    {"bsNone", TFormBorderStyle::bsNone},
    {"bsSingle", TFormBorderStyle::bsSingle},
    {"bsSizeable", TFormBorderStyle::bsSizeable},
    {"bsDialog", TFormBorderStyle::bsDialog},
};

constexpr TIdentifierRow<TPosition> kPositions[] = {
    {"poDesigned", TPosition::poDesigned},
    {"poScreenCenter", TPosition::poScreenCenter},
};

// The names are united bit by bit: [biSystemMenu, biMinimize] gives 1 | 2 = 3, a repeated name
// changes nothing, and an empty set gives 0.
unsigned ReadBorderIcons(const TFormValue& value, std::string_view property) {
    unsigned icons = 0;
    for (const std::string& identifier : value.AsSet(property))
        icons |= IdentifierMember(kBorderIcons, identifier, property);
    return icons;
}

// Each entry goes through the public setter, so the window follows at once. Sizes and border
// settings may come in either order, because ApplyFrame works the window out anew from the stored
// fields each time.
const TPublishedProperty<TForm> kFormProperties[] = {
    {"ClientWidth", [](auto& f, auto& v, auto n) { f.SetClientWidth(v.AsInteger(n)); }},
    {"ClientHeight", [](auto& f, auto& v, auto n) { f.SetClientHeight(v.AsInteger(n)); }},
    {"BorderStyle",
     [](auto& f, auto& v, auto n) { f.SetBorderStyle(ReadIdentifier(kBorderStyles, v, n)); }},
    {"BorderIcons", [](auto& f, auto& v, auto n) { f.SetBorderIcons(ReadBorderIcons(v, n)); }},
    {"Position", [](auto& f, auto& v, auto n) { f.SetPosition(ReadIdentifier(kPositions, v, n)); }},
    {"AcceptFiles", [](auto& f, auto& v, auto n) { f.SetAcceptFiles(v.AsBoolean(n)); }},
};

} // namespace

// --- TForm ---

TForm::TForm(TComponent* owner, TTextEncoding encoding) : TWinControl(owner, encoding) {
    // The window exists from here on, hidden until Show, so setters and derived constructors can
    // use Handle(). While this constructor runs, virtual calls stop at TForm's own overrides, and
    // the first frame comes from the fields' default values.
    SetVisible(false);
    CreateHandle(nullptr);
}

TForm::~TForm() {
    if (Application != nullptr && Application->MainForm() == this)
        SetApplicationWindow(nullptr);
    // The components go while this class's fields still exist; the base destructor would run after
    // those are gone.
    DestroyComponents();
}

TWinControl::TCreateParams TForm::CreateParams() const {
    return {nullptr, WindowStyle() | WS_CLIPCHILDREN, 0};
}

// The default fields (bsSizeable, icons 1 | 2 | 4) give a caption, a thick frame, the system menu
// and both size buttons. Without biSystemMenu the other icons add nothing, a dialog never gets the
// size buttons, and bsNone returns before the icons are looked at.
DWORD TForm::WindowStyle() const {
    DWORD style = 0;
    switch (borderStyle_) {
    case TFormBorderStyle::bsNone:
        return WS_POPUP;
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsDialog:
        style = WS_CAPTION;
        break;
    case TFormBorderStyle::bsSizeable:
        style = WS_CAPTION | WS_THICKFRAME;
        break;
    }
    if ((borderIcons_ & biSystemMenu) != 0) {
        style |= WS_SYSMENU;
        if (borderStyle_ != TFormBorderStyle::bsDialog) {
            if ((borderIcons_ & biMinimize) != 0)
                style |= WS_MINIMIZEBOX;
            if ((borderIcons_ & biMaximize) != 0)
                style |= WS_MAXIMIZEBOX;
        }
    }
    return style;
}

// Brings the window's frame in line with the border settings and sizes the
// window around its client area.
void TForm::ApplyFrame() {
    if (!HandleAllocated())
        return;
    // These bits hold the window's present state in the same word as its frame. Writing
    // WindowStyle() alone would clear them, and a visible window would lose its WS_VISIBLE.
    constexpr LONG_PTR kKept = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_CLIPCHILDREN;
    const LONG_PTR kept = GetWindowLongPtrA(Handle(), GWL_STYLE) & kKept;
    SetWindowLongPtrA(Handle(), GWL_STYLE, kept | static_cast<LONG_PTR>(WindowStyle()));
    RECT frame{0, 0, clientWidth_, clientHeight_};
    // The rectangle grows outwards from the client area, so left and top turn negative. With
    // borders of 8 and a caption part of 31, a client area of 300 by 200 becomes (-8, -31, 308,
    // 208), a window of 316 by 239.
    AdjustWindowRectEx(&frame, WindowStyle(), FALSE, 0);
    SetBounds(Left(), Top(), frame.right - frame.left, frame.bottom - frame.top);
    // Windows caches the frame, and a new style word takes effect on it only with
    // SWP_FRAMECHANGED. The other flags leave place, size, order and activation alone.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetClientWidth(int width) {
    clientWidth_ = width;
    ApplyFrame();
}

void TForm::SetClientHeight(int height) {
    clientHeight_ = height;
    ApplyFrame();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyFrame();
}

void TForm::SetBorderIcons(unsigned icons) {
    borderIcons_ = icons;
    ApplyFrame();
}

void TForm::SetIconResource(const char* name) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    auto load = [&](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, GetSystemMetrics(metricX),
                                             GetSystemMetrics(metricY), 0));
    };
    bigIcon_.Reset(load(SM_CXICON, SM_CYICON));
    smallIcon_.Reset(load(SM_CXSMICON, SM_CYSMICON));
    if (!bigIcon_ || !smallIcon_)
        RaiseResourceNotFound(name);
    // WM_SETICON hands over the bare handle, and the window goes on using it; that is why the form
    // keeps both icons in its fields.
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

void TForm::Show() {
    // Centring happens only on the way from hidden to visible, so calling Show again leaves a
    // moved form where it is. On a screen of 1024 by 768, a form of 400 by 300 goes to (312, 234).
    if (position_ == TPosition::poScreenCenter && !Visible()) {
        SetBounds((GetSystemMetrics(SM_CXSCREEN) - Width()) / 2,
                  (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2, Width(), Height());
    }
    // The form must be visible before the focus is chosen: IsWindowVisible in ActivateFocus also
    // looks at the parents, and would reject every control of a hidden form.
    SetVisible(true);
    SetForegroundWindow(Handle());
    ActivateFocus();
}

void TForm::Close() {
    if (Application != nullptr && Application->MainForm() == this)
        Application->Terminate();
    else
        SetVisible(false);
}

// The focus goes back where it was when the form was last active, or to the
// first tab stop.
void TForm::ActivateFocus() {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Handle(), focus))
        return;
    // The remembered handle may be stale: its control can have been destroyed, hidden or disabled
    // since, or the number given to another window. Each case falls back to the first tab stop;
    // when there is none, the focus stays as it is.
    HWND target = lastFocus_;
    if (target == nullptr || !IsWindow(target) || !IsChild(Handle(), target) ||
        !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    if (target != nullptr)
        ::SetFocus(target);
}

void TForm::SetAcceptFiles(bool accept) {
    acceptFiles_ = accept;
    DragAcceptFiles(Handle(), accept ? TRUE : FALSE);
}

// The dialog manager presses this button when Enter reaches the form. It
// finds the button among the form's direct children only.
LRESULT TForm::DefaultButtonId() const {
    // The first default button in the order of Controls() wins. The answer carries its identifier
    // in the low word and DC_HASDEFID in the high word; 0 tells the dialog manager that there is
    // none.
    for (TControl* control : Controls()) {
        const auto* button = dynamic_cast<const TButton*>(control);
        if (button != nullptr && button->Default() && button->HandleAllocated())
            return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
    }
    return 0;
}

void TForm::DropFiles(WPARAM dropHandle) {
    const auto drop = reinterpret_cast<HDROP>(dropHandle);
    // The drop's memory goes back to the system, also when a step fails.
    const TScopedHandle<HDROP, DragFinish> finished(drop);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> names;
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the closing zero, hence the one more. A name of
        // 8 characters gets a buffer of 9, and the second call returns 8, which cuts the zero off
        // again.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        names.push_back(TextOfWide(name));
    }
    if (OnDropFiles && !names.empty())
        OnDropFiles(names);
}

TNotifyEvent TForm::MethodAddress(std::string_view) {
    return {};
}

// A plain form has no fields to link, so the component is left unbound without an error; derived
// forms override this, and CheckFieldsBound finds what they missed.
void TForm::BindField(std::string_view, TComponent&) {}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_ACTIVATE:
        // The focus is noted on deactivation, while it is still inside the form. Both branches
        // return without the default handling, which on activation would put the focus on the form
        // itself instead of a control.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(Handle(), focus))
                lastFocus_ = focus;
        } else if (HIWORD(wParam) == 0) // not minimised
            ActivateFocus();
        return 0;
    // The form's own window has no use for the keyboard, so focus that lands on it is passed on to
    // a control.
    case WM_SETFOCUS:
        ActivateFocus();
        return 0;
    case DM_GETDEFID:
        return DefaultButtonId();
    case WM_DROPFILES:
        DropFiles(wParam);
        return 0;
    case WM_SETTINGCHANGE:
        if (Application != nullptr)
            Application->SettingChange();
        break;
    default:
        if (message == TaskbarCreatedMessage() && Application != nullptr)
            Application->SettingChange();
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TForm::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    if (!SetPropertyFromTable(kFormProperties, *this, name, value))
        TWinControl::SetPublishedProperty(name, value);
}

// --- TApplication ---

TApplication::TApplication() = default;

// The form goes first, so that anything its components hold from COM is released before COM is
// closed.
TApplication::~TApplication() {
    DestroyMainForm();
    if (comInitialized_)
        CoUninitialize();
}

void TApplication::Initialize() {
    // Only a successful CoInitialize may be paired with CoUninitialize. S_FALSE, for a thread
    // already initialised, counts as success and needs the pairing too; after a failure a later
    // call tries again.
    if (!comInitialized_)
        comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
}

const std::string& TApplication::Title() const {
    return ApplicationTitle();
}

void TApplication::SetTitle(std::string title) {
    SetApplicationTitle(std::move(title));
}

// On the exception the refused form is destroyed with the parameter, and the present main form
// stays.
void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    if (mainForm_ != nullptr)
        throw EInvalidOperation("The application has a main form already");
    mainForm_ = std::move(form);
    SetApplicationWindow(mainForm_->Handle());
}

void TApplication::DestroyMainForm() {
    // The application window is cleared here because reset empties mainForm_ before deleting the
    // form, whose destructor then no longer finds itself as MainForm().
    SetApplicationWindow(nullptr);
    mainForm_.reset();
}

bool TApplication::HandleMessage(MSG& message) {
    if (message.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    // The dialog and dispatch calls must be of the same kind, wide or not, as the call that took
    // the message, or a typed character would be misread. TakeMessage makes the same test.
    const bool wide = message.hwnd != nullptr && IsWindowUnicode(message.hwnd);
    // True means the dialog manager has dealt with the message, dispatching included; sending it
    // on would handle the key twice.
    if (mainForm_ != nullptr && mainForm_->HandleAllocated() &&
        (wide ? IsDialogMessageW : IsDialogMessageA)(mainForm_->Handle(), &message))
        return true;
    TranslateMessage(&message);
    (wide ? DispatchMessageW : DispatchMessageA)(&message);
    return true;
}

// The next message is taken through the wide calls when it is bound for a
// Unicode window, so that a typed character reaches it whole and not through
// the code page (an ANSI window's still goes through the code page, as it
// expects).
bool TApplication::TakeMessage(MSG& message, bool wait) {
    for (;;) {
        MSG next{};
        if (!PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!wait)
                return false;
            // This can wake for a message sent from another thread, which the peek delivers
            // without returning it, so the queue is looked at again.
            WaitMessage();
            continue;
        }
        const bool wide = next.hwnd != nullptr && IsWindowUnicode(next.hwnd);
        // Filtered on the message seen, so that it is the one taken; should
        // another come first meanwhile, the next one is taken as it is.
        if ((wide ? PeekMessageW : PeekMessageA)(&message, next.hwnd, next.message, next.message,
                                                 PM_REMOVE) ||
            PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            return true;
    }
}

void TApplication::Run() {
    if (mainForm_ != nullptr)
        mainForm_->Show();
    MSG message{};
    // The flag is tested before waiting because ProcessMessages, called from a handler, may have
    // taken the WM_QUIT already; no second one would come to end the wait.
    while (!terminated_ && TakeMessage(message, true))
        HandleMessage(message);
}

void TApplication::ProcessMessages() {
    MSG message{};
    while (TakeMessage(message, false)) {
        if (!HandleMessage(message))
            break;
    }
}

void TApplication::Terminate() {
    // terminated_ stays false until HandleMessage takes the WM_QUIT, so Terminated() does not
    // answer true straight after this call.
    PostQuitMessage(0);
}

void TApplication::SettingChange() {
    // The whole record is replaced, so settings the program changed itself are lost too.
    FormatSettings() = LocaleFormatSettings();
}

// --- the unit's steps ---

void FormsInitialization() {
    theApplication = std::make_unique<TApplication>();
    Application = theApplication.get();
    SetDefaultMessageBoxPresenter(&WindowMessageBoxes());
}

void FormsFinalization() noexcept {
    SetDefaultMessageBoxPresenter(nullptr);
    // The global pointer is cleared before the object goes, so messages that reach the form during
    // its destruction skip the application instead of using one half destroyed.
    Application = nullptr;
    theApplication.reset();
}

void CheckFieldsBound(std::initializer_list<const void*> fields, const char* className) {
    // The check stops at the first null pointer, and the error names the form class, not the
    // field.
    for (const void* field : fields) {
        if (field == nullptr)
            throw EReadError(Format("The window description lacks a component of %s", className));
    }
}

} // namespace vcl
