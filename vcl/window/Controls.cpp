/*
 * Ties control objects to Win32 windows. CreateHandle makes the window, a table leads from the
 * window back to its object, and two window procedures send each message through
 * DispatchMessageSafely to WndProc, which passes notifications to the child they concern, paints,
 * or falls back to the default handling. Setters store the new value and then call a Changed
 * method, which hands it to the window if there is one; a window made later starts from the stored
 * values. Graphic controls have no window and are painted by their parent.
 */
#include "vcl/window/Controls.h"

#include "vcl/core/Dialogs.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/window/BusyPointer.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace vcl {

// Declared here because the class registration and Subclass take their addresses ahead of the
// definitions.
LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StockClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr char kOwnClassName[] = "MesaviaWindow";
// The same class for the windows of UTF-8 controls, registered with the wide
// call so that its windows take UTF-16.
constexpr wchar_t kOwnWideClassName[] = L"MesaviaWindowW";
// Child window identifiers stay clear of IDOK, IDCANCEL and the other
// identifiers that the dialog manager sends on its own.
int nextControlId = 100;

// The object behind each of our windows. Every message looks its object up,
// so the table lives in the process: window properties would cost a round
// trip to the window server per message under Wine. One thread, no lock.
std::unordered_map<HWND, TWinControl*>& WindowObjects() {
    // A local static is built on first use, so the table exists whenever the first window asks for
    // it.
    static std::unordered_map<HWND, TWinControl*> objects;
    return objects;
}

// The class structure and the character type are deduced from the registration function passed in,
// so an ANSI function with a wide name does not compile.
template <class TClass, class TChar>
bool RegisterOwnClassAs(ATOM(WINAPI* registerClass)(const TClass*), const TChar* name) {
    // The fields not set below stay zero. The class thus has no background brush, which is why
    // WndProc fills the background itself on WM_ERASEBKGND.
    TClass windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Without this style the windows would get no double-click messages.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = OwnClassProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = name;
    if (registerClass(&windowClass) == 0)
        RaiseLastOSError();
    return true;
}

void RegisterOwnClass() {
    // The initializer runs once, on the first window of this kind. If it throws, the static stays
    // unset and the next attempt registers again.
    static const bool registered = RegisterOwnClassAs(RegisterClassExA, kOwnClassName);
    (void)registered;
}

void RegisterOwnWideClass() {
    static const bool registered = RegisterOwnClassAs(RegisterClassExW, kOwnWideClassName);
    (void)registered;
}

// The system's default processing, in the form the window takes.
LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The form must match the window: text messages such as WM_SETTEXT carry UTF-16 to a wide
    // window and ANSI bytes to the others.
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                   : DefWindowProcA(window, message, wParam, lParam);
}

constexpr TIdentifierRow<TAlign> kAligns[] = {
    {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
    {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}};

constexpr TIdentifierRow<std::int32_t> kCharsets[] = {
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"ANSI_CHARSET", ANSI_CHARSET},
};

// The font styles a description may name; the font draws bold and italic,
// and reads the other two without drawing them.
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
constexpr TIdentifierRow<TFontStyle> kFontStyles[] = {
    {"fsBold", TFontStyle::fsBold},
    {"fsItalic", TFontStyle::fsItalic},
    {"fsUnderline", TFontStyle::fsUnderline},
    {"fsStrikeOut", TFontStyle::fsStrikeOut},
};

// A charset is a number or one of the charset identifiers.
std::int32_t ReadFontCharset(const TFormValue& value, std::string_view property) {
    if (value.kind == TFormValue::Kind::Identifier)
        return ReadIdentifier(kCharsets, value, property);
    return value.AsInteger(property);
}

void ReadFontStyle(TFont& font, const TFormValue& value, std::string_view property) {
    // The set replaces the earlier style as a whole, so both flags start out false: [fsBold] on a
    // bold italic font leaves it bold only.
    font.bold = false;
    font.italic = false;
    for (const std::string& identifier : value.AsSet(property)) {
        const TFontStyle style = IdentifierMember(kFontStyles, identifier, property);
        font.bold = font.bold || style == TFontStyle::fsBold;
        font.italic = font.italic || style == TFontStyle::fsItalic;
    }
}

// Changes one part of the control's font: the control then has a font of its own.
template <class Change> void ChangeFont(TControl& control, Change change) {
    // Works on a copy of the font in use, so the parts not changed keep their values: a control
    // that followed its parent and gets only a new height keeps the parent's font name and color.
    TFont font = control.Font();
    change(font);
    control.SetFont(font);
}

// The order in which a description sets these counts. Color and the Font entries end the following
// of the parent, and a later ParentColor or ParentFont of true takes it up again. Text values
// arrive wide and are turned into the control's own encoding before they are stored.
const TPublishedProperty<TControl> kControlProperties[] = {
    {"Left", [](auto& c, auto& v, auto n) { c.SetLeft(v.AsInteger(n)); }},
    {"Top", [](auto& c, auto& v, auto n) { c.SetTop(v.AsInteger(n)); }},
    {"Width", [](auto& c, auto& v, auto n) { c.SetWidth(v.AsInteger(n)); }},
    {"Height", [](auto& c, auto& v, auto n) { c.SetHeight(v.AsInteger(n)); }},
    {"Visible", [](auto& c, auto& v, auto n) { c.SetVisible(v.AsBoolean(n)); }},
    {"Enabled", [](auto& c, auto& v, auto n) { c.SetEnabled(v.AsBoolean(n)); }},
    {"Caption", [](auto& c, auto& v, auto n) { c.SetText(c.TextOfWide(v.AsText(n))); }},
    {"Text", [](auto& c, auto& v, auto n) { c.SetText(c.TextOfWide(v.AsText(n))); }},
    {"Align", [](auto& c, auto& v, auto n) { c.SetAlign(ReadIdentifier(kAligns, v, n)); }},
    {"Color", [](auto& c, auto& v, auto n) { c.SetColor(ReadColor(v, n)); }},
    {"ParentColor", [](auto& c, auto& v, auto n) { c.SetParentColor(v.AsBoolean(n)); }},
    {"ParentFont", [](auto& c, auto& v, auto n) { c.SetParentFont(v.AsBoolean(n)); }},
    {"Font.Name",
     [](auto& c, auto& v, auto n) { ChangeFont(c, [&](TFont& f) { f.name = v.AsAnsiText(n); }); }},
    {"Font.Height",
     [](auto& c, auto& v, auto n) { ChangeFont(c, [&](TFont& f) { f.height = v.AsInteger(n); }); }},
    {"Font.Color",
     [](auto& c, auto& v, auto n) { ChangeFont(c, [&](TFont& f) { f.color = ReadColor(v, n); }); }},
    {"Font.Charset",
     [](auto& c, auto& v, auto n) {
         ChangeFont(c, [&](TFont& f) { f.charset = ReadFontCharset(v, n); });
     }},
    {"Font.Style",
     [](auto& c, auto& v, auto n) { ChangeFont(c, [&](TFont& f) { ReadFontStyle(f, v, n); }); }},
};

const TPublishedProperty<TWinControl> kWinControlProperties[] = {
    {"TabOrder", [](auto& c, auto& v, auto n) { c.SetTabOrder(v.AsInteger(n)); }},
    {"TabStop", [](auto& c, auto& v, auto n) { c.SetTabStop(v.AsBoolean(n)); }},
};

// Rectangles that only touch do not intersect: with one ending at 10 and the other starting at 10
// the common part is empty.
bool Intersects(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

} // namespace

// --- TComponent ---

TComponent::~TComponent() {
    DestroyComponents();
}

// The reference stays good while the list grows, since the list moves only the owning pointers and
// not the components.
TComponent& TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    components_.push_back(std::move(component));
    return *components_.back();
}

// Searches only the components inserted here, not those inside them. The first match in order of
// insertion wins; null when there is none.
TComponent* TComponent::FindComponent(std::string_view name) const {
    for (const auto& component : components_) {
        if (component->Name() == name)
            return component.get();
    }
    return nullptr;
}

// Destroys in reverse order of insertion, so a component can still rely on earlier ones in its
// destructor. The list is tested anew in each round, as a destructor may change it.
void TComponent::DestroyComponents() noexcept {
    while (!components_.empty()) {
        // Taken out first, so that nothing finds it while it is destroyed.
        auto last = std::move(components_.back());
        components_.pop_back();
        last.reset();
    }
}

// An event that no derived class took is handed on as a property with an empty value, so an
// unknown event meets the same treatment as an unknown property.
void TComponent::SetPublishedEvent(std::string_view name, TNotifyEvent) {
    TPersistent::SetPublishedProperty(name, TFormValue{});
}

// --- TFont ---

HFONT TFont::Handle() const {
    using Key = std::tuple<std::string, int, int, bool, bool>;
    // Equal fonts share one GDI handle, which this map owns and keeps for the rest of the run.
    // Callers must not delete it, and a window may hold on to it after its control has changed
    // fonts. The color is not in the key because a GDI font has none.
    static std::map<Key, TScopedGdiObject<HFONT>> fonts;
    Key key{name, height, charset, bold, italic};
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second.Get();
    // The handle has an owner before it goes into the map, so it is not lost if the insertion
    // throws.
    TScopedGdiObject<HFONT> font(
        CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                    static_cast<BYTE>(charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name.c_str()));
    if (!font)
        RaiseOutOfResources();
    return fonts.emplace(key, std::move(font)).first->second.Get();
}

// --- TControl ---

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // The encoding is taken over from the owner once, at construction. An owner that is no control
    // leaves the default.
    if (const auto* control = dynamic_cast<const TControl*>(owner))
        encoding_ = control->encoding_;
}

std::wstring TControl::WideText(std::string_view text) const {
    return encoding_ == TTextEncoding::Utf8 ? Utf8ToWide(text) : AnsiToWide(text);
}

std::string TControl::TextOfWide(std::wstring_view text) const {
    return encoding_ == TTextEncoding::Utf8 ? WideToUtf8(text) : WideToAnsi(text);
}

// DrawTextA would read UTF-8 bytes as letters of the ANSI code page, so UTF-8 text is drawn
// through its wide form. The area is a reference because DrawText writes the measured rectangle
// back to it under DT_CALCRECT.
int TControl::DrawControlText(HDC dc, const std::string& text, RECT& area, UINT flags) const {
    if (encoding_ == TTextEncoding::Utf8) {
        const std::wstring wide = Utf8ToWide(text);
        return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area, flags);
    }
    return DrawTextA(dc, text.c_str(), -1, &area, flags);
}

// Leaves the parent's lists so that no pointer to the dead control remains there. In a destructor
// the calls reach TControl's own versions, so the Invalidate inside SetParent does nothing here.
TControl::~TControl() {
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent)
        return;
    if (parent_ != nullptr) {
        // Comes before the removal, because finding the area to redraw still needs the old parent.
        Invalidate();
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        auto& tabList = parent_->tabList_;
        tabList.erase(std::remove(tabList.begin(), tabList.end(), this), tabList.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        // New controls go to the end. PaintControls follows this order, so a graphic control added
        // later is drawn over earlier ones.
        parent_->controls_.push_back(this);
        if (parentFont_)
            font_ = parent_->font_;
        Invalidate();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // Called while the old bounds still hold; BoundsChanged follows once all four values are new.
    BoundsChanging();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
}

// Climbs to the topmost control, testing each one on the way. A visible label on a hidden panel is
// not showing, nor is anything whose topmost control has no window yet.
bool TControl::Showing() const {
    const TControl* control = this;
    for (; control->Parent() != nullptr; control = control->Parent()) {
        if (!control->Visible())
            return false;
    }
    const auto* top = dynamic_cast<const TWinControl*>(control);
    return top != nullptr && top->Visible() && top->HandleAllocated();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    // Must come before the flag changes: a control that is no longer visible does not count as
    // showing, and its Invalidate would do nothing.
    if (!visible)
        Invalidate();
    visible_ = visible;
    VisibleChanged();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::SetText(const std::string& text) {
    // Equal text is no reason to stop here: the user may have typed into the window since, so
    // text_ does not tell what the window shows.
    text_ = text;
    TextChanged();
}

TColor TControl::Color() const {
    // Looked up through the parents on each call, so a change of a parent's color needs no copying
    // to its children. Without a parent the control's own color counts.
    return parentColor_ && parent_ != nullptr ? parent_->Color() : color_;
}

void TControl::SetColor(TColor color) {
    color_ = color;
    parentColor_ = false;
    ColorChanged();
}

void TControl::SetParentColor(bool parentColor) {
    parentColor_ = parentColor;
    ColorChanged();
}

// Fonts, unlike colors, are copied down: each child that follows its parent gets the new font and
// passes it on to its own children.
void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    FontChanged();
    if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : windowed->controls_)
            child->ParentFontChanged();
    }
}

// Turning this off keeps the font last copied from the parent.
void TControl::SetParentFont(bool parentFont) {
    parentFont_ = parentFont;
    if (parentFont_ && parent_ != nullptr)
        ParentFontChanged();
}

void TControl::ParentFontChanged() {
    // A control with a font of its own ends the walk; its children follow that font, which has not
    // changed.
    if (!parentFont_ || parent_ == nullptr)
        return;
    font_ = parent_->font_;
    FontChanged();
    if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : windowed->controls_)
            child->ParentFontChanged();
    }
}

void TControl::Invalidate() {}
void TControl::Repaint() {}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    if (!SetPropertyFromTable(kControlProperties, *this, name, value))
        TComponent::SetPublishedProperty(name, value);
}

void TControl::SetPublishedEvent(std::string_view name, TNotifyEvent handler) {
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TComponent::SetPublishedEvent(name, std::move(handler));
}

// --- failures in window procedures ---

void RaiseCannotFocus() {
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
}

// To be called only from inside a catch block, because the bare throw below raises the current
// exception again to sort it by type; with none active it would end the program.
void HandleWindowProcException() noexcept {
    try {
        try {
            throw;
        } catch (const Exception& failure) {
            ShowDefaultErrorBox(failure.Message());
        } catch (const std::exception& failure) {
            ShowDefaultErrorBox(failure.what());
        } catch (...) {
            ShowDefaultErrorBox("Unknown failure");
        }
    } catch (...) {
        // The box itself failed: nothing is left to tell the user with.
    }
}

// --- entry points ---

LRESULT TWinControl::DispatchMessageSafely(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Asked before the control's own processing, so busy overrides any pointer a control would
    // set. TRUE tells the system that the pointer has been set.
    if (message == WM_SETCURSOR && ShowBusyPointer(lParam))
        return TRUE;
    LRESULT result = 0;
    try {
        // An exception must not travel through the system's code that called the window procedure,
        // so it ends here and the message is answered with 0.
        result = WndProc(message, wParam, lParam);
    } catch (...) {
        HandleWindowProcException();
    }
    // This is the last message a window gets. The object lets go only after WndProc, because the
    // default handling still needs handle_ and the stock procedure.
    if (message == WM_NCDESTROY)
        Detach();
    return result;
}

LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = nullptr;
    // CreateHandle passes the object as the creation parameter, and it is attached here so that it
    // handles its creation messages too. A message that comes before this one, such as
    // WM_GETMINMAXINFO, finds no object and gets the default processing. The cast also fits wide
    // windows, as the two structures differ only in the type of their text pointers.
    if (message == WM_NCCREATE) {
        control =
            static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (control != nullptr && !control->Attach(window))
            return FALSE;
    } else
        control = TWinControl::FromHandle(window);
    if (control == nullptr)
        return DefaultWindowProc(window, message, wParam, lParam);
    return control->DispatchMessageSafely(message, wParam, lParam);
}

LRESULT CALLBACK StockClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = TWinControl::FromHandle(window);
    // Only when someone else subclassed the window over us and calls on
    // after the object let it go.
    if (control == nullptr)
        return DefaultWindowProc(window, message, wParam, lParam);
    return control->DispatchMessageSafely(message, wParam, lParam);
}

// --- TWinControl ---

TWinControl::~TWinControl() {
    // The lists hold plain pointers and the children may outlive this object, so they must forget
    // it as their parent.
    for (TControl* child : controls_)
        child->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
    if (handle_ != nullptr) {
        HWND window = handle_;
        // Detached before the window is destroyed, so that the messages sent during destruction do
        // not reach an object that is already half gone. Detach clears handle_, hence the copy.
        Detach();
        DestroyWindow(window);
    }
}

TWinControl* TWinControl::FromHandle(HWND window) {
    const auto& objects = WindowObjects();
    const auto found = objects.find(window);
    return found != objects.end() ? found->second : nullptr;
}

bool TWinControl::Attach(HWND window) noexcept {
    try {
        // The table comes first since it can run out of memory; handle_ is set only once that has
        // worked. The failure is returned and not thrown because OwnClassProc calls this from
        // inside the system's window creation.
        WindowObjects()[window] = this;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    handle_ = window;
    return true;
}

// A stock control's messages come to StockClassProc first; the control's own
// procedure handles what the object leaves to it.
void TWinControl::Subclass() {
    // SetWindowLongPtr returns 0 both for a failure and for a former value of 0. Only a last error
    // cleared beforehand tells the two apart.
    SetLastError(0);
    const auto procedure = reinterpret_cast<LONG_PTR>(&StockClassProc);
    // The form of the call also decides whether the system treats the window as wide, so it has to
    // agree with WideWindow.
    const LONG_PTR previous = WideWindow() ? SetWindowLongPtrW(handle_, GWLP_WNDPROC, procedure)
                                           : SetWindowLongPtrA(handle_, GWLP_WNDPROC, procedure);
    // The error is taken at once, before the cleanup calls can overwrite it.
    if (const DWORD error = previous == 0 ? GetLastError() : 0; error != 0) {
        HWND window = handle_;
        Detach();
        DestroyWindow(window);
        RaiseWindowCreationError(error);
    }
    stockProc_ = reinterpret_cast<WNDPROC>(previous);
}

// Separates object and window without destroying the window; a second call does nothing. The
// procedure is read in the same form in which Subclass set it, because the other form may yield a
// handle in place of the address and the comparison would then fail.
void TWinControl::Detach() noexcept {
    if (handle_ == nullptr)
        return;
    WindowObjects().erase(handle_);
    // Put back only when nobody subclassed the window on top of us since.
    const auto get = WideWindow() ? GetWindowLongPtrW : GetWindowLongPtrA;
    const auto set = WideWindow() ? SetWindowLongPtrW : SetWindowLongPtrA;
    if (stockProc_ != nullptr &&
        get(handle_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&StockClassProc))
        set(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(stockProc_));
    stockProc_ = nullptr;
    handle_ = nullptr;
}

void TWinControl::CreateHandle(HWND parentWindow) {
    const TCreateParams params = CreateParams();
    DWORD style = params.style;
    if (Visible())
        style |= WS_VISIBLE;
    if (!Enabled())
        style |= WS_DISABLED;
    if (tabStop_)
        style |= WS_TABSTOP;
    HMENU id = nullptr;
    if (parentWindow != nullptr) {
        style |= WS_CHILD | WS_CLIPSIBLINGS;
        // For a child window the menu argument carries the identifier. The first child made in the
        // process gets 100, the next 101.
        id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++));
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const std::string text = TControl::Text();
    const std::wstring wideText = WideWindow() ? WideText(text) : std::wstring();
    // A window of our own class gets the object as its parameter and attaches itself during
    // WM_NCCREATE, so the returned handle is not needed. A stock class knows nothing of the
    // object: it gets no parameter, and the object is attached and put in front of the stock
    // procedure after the creation. Messages sent during that creation reach the stock procedure
    // alone.
    if (params.className == nullptr) {
        if (WideWindow()) {
            RegisterOwnWideClass();
            CreateWindowExW(params.exStyle, kOwnWideClassName, wideText.c_str(), style, Left(),
                            Top(), Width(), Height(), parentWindow, id, instance, this);
        } else {
            RegisterOwnClass();
            CreateWindowExA(params.exStyle, kOwnClassName, text.c_str(), style, Left(), Top(),
                            Width(), Height(), parentWindow, id, instance, this);
        }
    } else {
        HWND window =
            WideWindow()
                ? CreateWindowExW(params.exStyle, AnsiToWide(params.className).c_str(),
                                  wideText.c_str(), style, Left(), Top(), Width(), Height(),
                                  parentWindow, id, instance, nullptr)
                : CreateWindowExA(params.exStyle, params.className, text.c_str(), style, Left(),
                                  Top(), Width(), Height(), parentWindow, id, instance, nullptr);
        if (window != nullptr) {
            if (!Attach(window)) {
                DestroyWindow(window);
                RaiseWindowCreationError(ERROR_NOT_ENOUGH_MEMORY);
            }
            Subclass();
        }
    }
    // Covers windows that were never attached as well as those whose creation broke off later, as
    // WM_NCDESTROY clears handle_ again.
    if (handle_ == nullptr)
        RaiseWindowCreationError(GetLastError());
    // A new window does not know the control's font. HandleCreated comes last, when window, text
    // and font are in place.
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
    HandleCreated();
}

void TWinControl::SetParent(TWinControl* parent) {
    // Tested here as well as in TControl, which returns without telling; otherwise setting the
    // same parent twice would enter the control twice in the tab list.
    if (parent == Parent())
        return;
    TControl::SetParent(parent);
    if (parent == nullptr)
        return;
    parent->tabList_.push_back(this);
    // An existing window moves over to the new parent. Otherwise one is made now if the parent has
    // a window, and if it has none, creation is left for later.
    if (handle_ != nullptr)
        ::SetParent(handle_, parent->handle_);
    else if (parent->handle_ != nullptr)
        CreateHandle(parent->handle_);
}

// Once there is a window its text is the one that counts, since the user may have edited it. The
// buffer has room for the closing zero, and the string is then cut to what was copied: "abc" needs
// 4 characters and keeps 3. The reported length can be larger than the text, so it is not used for
// the final size.
std::string TWinControl::Text() const {
    if (handle_ == nullptr)
        return TControl::Text();
    if (WideWindow()) {
        const int length = GetWindowTextLengthW(handle_);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const int copied = GetWindowTextW(handle_, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(std::max(copied, 0)));
        return TextOfWide(text);
    }
    const int length = GetWindowTextLengthA(handle_);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(handle_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

void TWinControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
    if (handle_ == nullptr)
        return;
    // The dialog manager reads the tab stop from the window's style, so the style is kept in step
    // with the field and its other bits are left alone.
    LONG_PTR style = GetWindowLongPtrA(handle_, GWL_STYLE);
    style = tabStop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrA(handle_, GWL_STYLE, style);
}

// The place among the parent's windowed controls, counted from 0, or -1 without a parent.
int TWinControl::TabOrder() const {
    if (Parent() == nullptr)
        return -1;
    const auto& list = Parent()->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (Parent() == nullptr)
        return;
    auto& list = Parent()->tabList_;
    // Taken out before the position is clamped, so the limit is the length of the shortened list.
    // With A, B and C, order 5 for A leaves B and C, is clamped to 2 and gives B, C, A; a negative
    // order puts the control first.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const auto position = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + position, this);
    Parent()->ApplyTabOrder();
}

// The dialog manager walks the windows in their order among their
// siblings, so the tab order is that order.
void TWinControl::ApplyTabOrder() {
    // The first window goes to the top and each further one directly behind the one before it.
    // Controls without a window are passed over and do not break the chain.
    HWND previous = HWND_TOP;
    for (TWinControl* child : tabList_) {
        if (child->handle_ == nullptr)
            continue;
        SetWindowPos(child->handle_, previous, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        previous = child->handle_;
    }
}

// The lookup goes from the derived class to its bases: "TabOrder" is found here, while "Left" goes
// on to TControl's table.
void TWinControl::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    if (!SetPropertyFromTable(kWinControlProperties, *this, name, value))
        TControl::SetPublishedProperty(name, value);
}

// The control itself and all its parents must be visible and enabled, so a disabled panel keeps
// the focus from the fields on it.
bool TWinControl::CanFocus() const {
    for (const TControl* control = this; control != nullptr; control = control->Parent()) {
        if (!control->Visible() || !control->Enabled())
            return false;
    }
    return handle_ != nullptr;
}

bool TWinControl::Focused() const {
    return handle_ != nullptr && GetFocus() == handle_;
}

void TWinControl::SetFocus() {
    if (!CanFocus())
        RaiseCannotFocus();
    ::SetFocus(handle_);
}

// A window that cannot be seen is painted whole when it is shown.
void TWinControl::Invalidate() {
    if (handle_ != nullptr && Showing())
        InvalidateRect(handle_, nullptr, TRUE);
}

// Redraws this window's own surface now. Child windows that are still valid
// keep their pixels (the parent clips them), so they are not redrawn too. A
// window that cannot be seen is left alone: painting it would still cost the
// update-region and caret requests, and it is painted whole when shown.
void TWinControl::Repaint() {
    if (handle_ != nullptr && Showing()) {
        InvalidateRect(handle_, nullptr, TRUE);
        // Sends WM_PAINT straight to the window instead of waiting for the message queue to run
        // empty.
        UpdateWindow(handle_);
    }
}

// Paints at once only what is already marked invalid, and marks nothing itself.
void TWinControl::Update() {
    if (handle_ != nullptr && Showing())
        UpdateWindow(handle_);
}

void TWinControl::BoundsChanged() {
    if (handle_ != nullptr)
        MoveWindow(handle_, Left(), Top(), Width(), Height(), TRUE);
}

void TWinControl::VisibleChanged() {
    if (handle_ == nullptr)
        return;
    // Revealed runs before ShowWindow, so the controls hear of it ahead of the first painting. It
    // is left out while a parent is hidden or has no window.
    if (Visible() && Showing())
        Revealed();
    ShowWindow(handle_, Visible() ? SW_SHOW : SW_HIDE);
}

void TWinControl::Revealed() {
    // Children that are hidden themselves are passed over together with everything below them.
    for (TControl* child : controls_) {
        if (child->Visible())
            child->Revealed();
    }
}

void TWinControl::EnabledChanged() {
    if (handle_ != nullptr)
        EnableWindow(handle_, Enabled());
}

void TWinControl::TextChanged() {
    if (handle_ == nullptr)
        return;
    // Takes the stored text explicitly: the control's own Text() would read the window, which
    // still holds the old one.
    if (WideWindow())
        SetWindowTextW(handle_, WideText(TControl::Text()).c_str());
    else
        SetWindowTextA(handle_, TControl::Text().c_str());
}

void TWinControl::FontChanged() {
    // Stock controls take their font from this message. Windows of our own class draw themselves,
    // so Invalidate has them painted anew.
    if (handle_ != nullptr)
        SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
    Invalidate();
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    // The former procedure has to be called through CallWindowProc, because the value got from the
    // system may be a handle and not an address that can be called.
    if (stockProc_ != nullptr)
        return WideWindow() ? CallWindowProcW(stockProc_, handle_, message, wParam, lParam)
                            : CallWindowProcA(stockProc_, handle_, message, wParam, lParam);
    return WideWindow() ? DefWindowProcW(handle_, message, wParam, lParam)
                        : DefWindowProcA(handle_, message, wParam, lParam);
}

bool TWinControl::HandleReflected(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

// The system sends a control's notifications to its parent; this finds the object of the control
// concerned and lets it answer for itself. False means that the child did not take the message or
// that the window has no object of ours, and the default handling follows.
bool TWinControl::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND childWindow = nullptr;
    switch (message) {
    case WM_COMMAND:
        childWindow = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        childWindow = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        childWindow = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    default: // WM_CTLCOLOR*
        childWindow = reinterpret_cast<HWND>(lParam);
        break;
    }
    TWinControl* child = FromHandle(childWindow);
    return child != nullptr && child != this &&
           child->HandleReflected(message, wParam, lParam, result);
}

void TWinControl::FillBackground(HDC dc, const RECT& area) const {
    TCanvas canvas(dc);
    canvas.SetBrushColor(Color());
    canvas.FillRect(area);
}

void TWinControl::PaintControls(HDC dc, const RECT& update) {
    for (TControl* control : controls_) {
        // Only controls without a window are painted here; those with one get their own WM_PAINT.
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        const RECT bounds = control->BoundsRect();
        if (graphic == nullptr || !graphic->Visible() || !Intersects(bounds, update))
            continue;
        const int saved = SaveDC(dc);
        // The clip is set before the origin moves, because it takes coordinates of the current
        // origin and the bounds are the parent's. Afterwards a control at left 10, top 20 draws
        // from its own (0, 0), which falls on (10, 20) of the parent.
        IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
        SetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
        try {
            // A failure is reported for this control alone: the device context is still restored
            // and the remaining controls are still painted.
            graphic->PaintTo(dc);
        } catch (...) {
            HandleWindowProcException();
        }
        RestoreDC(dc, saved);
    }
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
        // WM_COMMAND with a zero lParam comes from a menu or an accelerator, so there is no child
        // to pass it to.
        if ((message != WM_COMMAND || lParam != 0) &&
            ReflectToChild(message, wParam, lParam, result))
            return result;
        break;
    case WM_ERASEBKGND:
        // Without a former procedure the window is of our own class and has no brush to erase
        // with. The answer 1 says that the background is done; stock controls erase their own.
        if (stockProc_ == nullptr) {
            RECT client{};
            GetClientRect(handle_, &client);
            FillBackground(reinterpret_cast<HDC>(wParam), client);
            return 1;
        }
        break;
    case WM_PAINT:
        if (stockProc_ == nullptr) {
            const TScopedPaint paint(handle_);
            // The window's own surface comes first, so the graphic controls end up on top of it.
            PaintWindow(paint.Get());
            PaintControls(paint.Get(), paint.Update());
            return 0;
        }
        break;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

// --- TGraphicControl ---

void TGraphicControl::PaintTo(HDC dc) {
    // Both helpers are scoped objects, so they end after Paint in reverse order, also when Paint
    // throws.
    const TScopedCanvasDc lent(canvas_, dc);
    const TScopedSelection font(dc, Font().Handle());
    Paint();
}

void TGraphicControl::Invalidate() {
    // Showing is false for a graphic control without a parent, as the topmost control must have a
    // window, so Parent() is not null behind this test. The bounds are in the parent's coordinates
    // and can be passed on as they are.
    if (Showing() && Parent()->HandleAllocated()) {
        const RECT bounds = BoundsRect();
        InvalidateRect(Parent()->Handle(), &bounds, TRUE);
    }
}

// Painting goes through the parent's window, so this also brings up to date whatever else was
// invalid there.
void TGraphicControl::Repaint() {
    Invalidate();
    if (Showing() && Parent()->HandleAllocated())
        UpdateWindow(Parent()->Handle());
}

} // namespace vcl
