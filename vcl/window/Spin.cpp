/*
 * Runs a number field built from a Win32 EDIT window and a small child window split into two arrow
 * halves. Mouse messages on the child turn into Step calls on the field, as do the Up and Down
 * keys. Step reads the text as a number, adds the delta and writes the bounded result back, so the
 * text itself is the only store of the value. Typed characters are filtered one by one, while
 * bounds wait until the focus leaves, which lets a number be out of range while it is half typed.
 */
#include "vcl/window/Spin.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <windowsx.h>

namespace vcl {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;

} // namespace

// --- TSpinButton ---

TWinControl::TCreateParams TSpinButton::CreateParams() const {
    return {nullptr, 0, 0};
}

TSpinButton::TPart TSpinButton::PartAt(LPARAM point) const {
    const int x = GET_X_LPARAM(point);
    const int y = GET_Y_LPARAM(point);
    if (x < 0 || x >= Width() || y < 0 || y >= Height())
        return TPart::None;
    // With an odd height the lower half gets the extra row: at height 17, rows 0 to 7 are Up and 8
    // to 16 are Down. PaintWindow splits at the same row.
    return y < Height() / 2 ? TPart::Up : TPart::Down;
}

void TSpinButton::StepPressed() {
    field_.Step(pressed_ == TPart::Up ? 1 : -1);
}

void TSpinButton::Press(LPARAM point) {
    pressed_ = PartAt(point);
    if (pressed_ == TPart::None)
        return;
    overPressed_ = true;
    if (field_.CanFocus() && !field_.Focused())
        field_.SetFocus();
    // The capture brings the button-up message here even when the pointer has left the window;
    // without it the press would not end.
    SetCapture(Handle());
    SetTimer(Handle(), kRepeatTimer, kFirstRepeatMs, nullptr);
    Invalidate();
}

void TSpinButton::Release(LPARAM point) {
    // Copied first because Cancel resets pressed_. Cancel also stops the timer before the step
    // changes the text.
    const TPart part = pressed_;
    Cancel();
    if (part != TPart::None && PartAt(point) == part)
        field_.Step(part == TPart::Up ? 1 : -1);
}

void TSpinButton::Cancel() {
    if (pressed_ == TPart::None)
        return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window at once;
    // the nested Cancel then finds None and returns.
    pressed_ = TPart::None;
    KillTimer(Handle(), kRepeatTimer);
    if (GetCapture() == Handle())
        ReleaseCapture();
    Invalidate();
}

LRESULT TSpinButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(lParam);
        return 0;
    case WM_LBUTTONUP:
        Release(lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (pressed_ != TPart::None)
            overPressed_ = PartAt(lParam) == pressed_;
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != Handle())
            Cancel();
        return 0;
    case WM_TIMER:
        // A timer message already queued when KillTimer ran can still arrive, and the pressed_
        // test drops it.
        if (wParam != kRepeatTimer || pressed_ == TPart::None)
            return 0;
        // Setting a timer with the same id replaces it, so the 400 ms first wait turns into the
        // 100 ms interval.
        SetTimer(Handle(), kRepeatTimer, kRepeatMs, nullptr);
        if (overPressed_)
            StepPressed();
        return 0;
    default:
        return TWinControl::WndProc(message, wParam, lParam);
    }
}

void TSpinButton::PaintWindow(HDC dc) {
    const int half = Height() / 2;
    RECT up{0, 0, Width(), half};
    RECT down{0, half, Width(), Height()};
    const bool upPressed = pressed_ == TPart::Up && overPressed_;
    const bool downPressed = pressed_ == TPart::Down && overPressed_;
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (upPressed ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (downPressed ? DFCS_PUSHED : 0));
}

// --- TSpinEdit ---

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) {}

TSpinEdit::~TSpinEdit() = default;

TWinControl::TCreateParams TSpinEdit::CreateParams() const {
    return {"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE};
}

void TSpinEdit::HandleCreated() {
    TCustomEdit::HandleCreated();
    // The null owner leaves the unique_ptr as the owner of the buttons.
    buttons_ = std::make_unique<TSpinButton>(nullptr, *this);
    PlaceButtons();
    buttons_->SetParent(this);
}

void TSpinEdit::BoundsChanged() {
    TCustomEdit::BoundsChanged();
    PlaceButtons();
}

void TSpinEdit::PlaceButtons() {
    if (!HandleAllocated() || buttons_ == nullptr)
        return;
    RECT client{};
    // The client area lies inside the sunken edge. A client width of 117 puts the buttons at x 102
    // to 117.
    GetClientRect(Handle(), &client);
    buttons_->SetBounds(client.right - TSpinButton::kWidth, 0, TSpinButton::kWidth, client.bottom);
    // The right margin travels in the high word; 16 pixels keep the text one pixel clear of the
    // buttons.
    SendMessageA(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, TSpinButton::kWidth + 1));
}

std::int32_t TSpinEdit::Value() const {
    std::int32_t value = 0;
    return TryStrToInt(Text(), value) ? value : minValue_;
}

std::int32_t TSpinEdit::Bounded(std::int64_t value) const {
    // The clamp needs minValue_ below maxValue_. Without bounds only the 32-bit limits apply, so
    // 2147483648 becomes 2147483647.
    if (HasBounds())
        value = std::clamp<std::int64_t>(value, minValue_, maxValue_);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void TSpinEdit::SetValue(std::int64_t value) {
    SetText(std::to_string(Bounded(value)));
}

void TSpinEdit::Step(int delta) {
    // Widened before adding, so a step from the largest 32-bit value cannot overflow and is
    // clamped instead.
    SetValue(static_cast<std::int64_t>(Value()) + delta);
}

void TSpinEdit::ApplyBounds() {
    std::int32_t value = 0;
    // Text that does not read, or reads within the bounds, stays exactly as typed: "+010" is not
    // rewritten to "10".
    if (HasBounds() && TryStrToInt(Text(), value) && Bounded(value) != value)
        SetValue(value);
}

namespace {

std::function<void()> refusalBeep;

void BeepForRefusal() {
    if (refusalBeep)
        refusalBeep();
    else
        MessageBeep(MB_OK);
}

bool IsEnterKey(const MSG* message) {
    // WM_GETDLGCODE carries a null lParam when the query is not about a particular message.
    return message != nullptr &&
           ((message->message == WM_KEYDOWN && message->wParam == VK_RETURN) ||
            (message->message == WM_CHAR && message->wParam == '\r'));
}

bool FormHasDefaultButton(HWND control) {
    const LRESULT id = SendMessageA(GetAncestor(control, GA_ROOT), DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID;
}

} // namespace

TScopedRefusalBeep::TScopedRefusalBeep(std::function<void()> beep)
    : TScopedOverride(refusalBeep, std::move(beep)) {}

bool TSpinEdit::IsAcceptedChar(char c) {
    const auto code = static_cast<unsigned char>(c);
    // Control characters pass so that Backspace and Ctrl+C or Ctrl+V reach the edit window. The
    // unsigned code keeps bytes from 128 up out of this branch.
    if (code < 32)
        return c != '\r';
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == FormatSettings().DecimalSeparator;
}

LRESULT TSpinEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        if (!IsAcceptedChar(static_cast<char>(wParam))) {
            BeepForRefusal();
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        // Otherwise the dialog keys take Enter before the field sees it;
        // where the form has a default button, Enter is the button's.
        if (IsEnterKey(reinterpret_cast<const MSG*>(lParam)) && !FormHasDefaultButton(Handle()))
            return TCustomEdit::WndProc(message, wParam, lParam) | DLGC_WANTMESSAGE;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        const LRESULT result = TCustomEdit::WndProc(message, wParam, lParam);
        ApplyBounds();
        return result;
    }
    default:
        break;
    }
    return TCustomEdit::WndProc(message, wParam, lParam);
}

void TSpinEdit::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    // Value is clamped by the bounds in force when it is set, and the bound setters leave the text
    // alone, so the order of these properties matters.
    static const TPublishedProperty<TSpinEdit> properties[] = {
        {"MinValue", [](auto& s, auto& v, auto n) { s.SetMinValue(v.AsInteger(n)); }},
        {"MaxValue", [](auto& s, auto& v, auto n) { s.SetMaxValue(v.AsInteger(n)); }},
        {"Value", [](auto& s, auto& v, auto n) { s.SetValue(v.AsInteger(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TCustomEdit::SetPublishedProperty(name, value);
}

} // namespace vcl
