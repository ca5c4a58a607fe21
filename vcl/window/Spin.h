// The number field: an edit box with up and down buttons at its right edge.
#pragma once

#include "vcl/core/ScopedOverride.h"
#include "vcl/window/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vcl {

class TSpinEdit;

// The pair of up and down buttons inside a number field. A click steps once
// when the mouse button is released over the button it went down on; a held
// button repeats its step, first after 400 ms, then every 100 ms.
class TSpinButton : public TWinControl {
public:
    TSpinButton(TComponent* owner, TSpinEdit& field) : TWinControl(owner), field_(field) {}
    const char* ClassName() const noexcept override { return "TSpinButton"; }

    static constexpr int kWidth = 15;
    static constexpr UINT kFirstRepeatMs = 400;
    static constexpr UINT kRepeatMs = 100;

protected:
    TCreateParams CreateParams() const override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PaintWindow(HDC dc) override;

private:
    enum class TPart { None, Up, Down };
    TPart PartAt(LPARAM point) const;
    void Press(LPARAM point);
    void Release(LPARAM point);
    void Cancel();
    void StepPressed();

    TSpinEdit& field_;
    TPart pressed_ = TPart::None;
    bool overPressed_ = false;
};

// The beep of a refused character; a test puts its own in place for the
// object's lifetime, then the system's beep is back.
class TScopedRefusalBeep : public TScopedOverride<std::function<void()>> {
public:
    explicit TScopedRefusalBeep(std::function<void()> beep);
};

// Its value is its text read as TryStrToInt reads it, the minimum when the
// text does not read; reading never changes the text. Bounds apply
// when the field loses the focus and when it steps, unless MinValue equals
// MaxValue. Typed characters other than digits, signs, the decimal separator
// and control characters (Enter excepted) are refused with a beep; pasted text
// is taken as it is. In a form without a default button, Enter reaches the
// field, and beeps, also where the message loop runs the dialog keys; in a
// form with one, Enter presses that button.
class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* owner);
    ~TSpinEdit() override;
    const char* ClassName() const noexcept override { return "TSpinEdit"; }

    std::int32_t Value() const;
    // Writes the value, brought within the bounds, as decimal digits.
    void SetValue(std::int64_t value);
    std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t value) { minValue_ = value; }
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t value) { maxValue_ = value; }
    // Adds delta to the value (within the bounds).
    void Step(int delta);

    // True for the characters the field lets the user type.
    static bool IsAcceptedChar(char c);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    TCreateParams CreateParams() const override;
    void HandleCreated() override;
    void BoundsChanged() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool HasBounds() const { return minValue_ != maxValue_; }
    std::int32_t Bounded(std::int64_t value) const;
    void ApplyBounds();
    void PlaceButtons();

    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    std::unique_ptr<TSpinButton> buttons_;
};

} // namespace vcl
