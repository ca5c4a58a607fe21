// The standard controls: group box, label, edit boxes, memo, drop-down list,
// push button, check box and paint box.
#pragma once

#include "vcl/window/Controls.h"

#include <string>
#include <vector>

namespace vcl {

// A frame with a caption that holds other controls. Our own window class,
// so that it paints the graphic controls placed on it.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner) : TWinControl(owner) {}
    const char* ClassName() const noexcept override { return "TGroupBox"; }

protected:
    TCreateParams CreateParams() const override;
    void PaintWindow(HDC dc) override;
    void TextChanged() override;
};

// Text painted on the parent, in the system's grey while disabled. Sizes
// itself to its text unless AutoSize is off; a word-wrapped label keeps its
// width and wraps within it. An "&" marks
// the next letter as the accelerator ("&&" is one "&") unless ShowAccelChar is
// off, as for a text that is data (an address).
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner) : TGraphicControl(owner) {}
    const char* ClassName() const noexcept override { return "TLabel"; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool showAccelChar);
    // The area its text takes as it draws it (wrapped at its width when it
    // wraps).
    SIZE TextExtent() const;

    void Loaded() override;
    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void EnabledChanged() override { Invalidate(); }

private:
    UINT DrawFlags() const;
    void AdjustBounds();

    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
};

// The base of the edit boxes. OnChange fires once whenever the text is
// replaced by a different one: from the user's typing (through EN_CHANGE) and
// from SetText, which calls the handler itself, so that its failure passes out
// of SetText.
//
// An edit box that cannot be seen keeps the text set by the program in its
// object and hands it to its window when it is shown or when any message
// reaches the window (WM_GETTEXT from anyone included): setting the text of
// the system's edit control is costly, and nobody sees it meanwhile.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);
    const char* ClassName() const noexcept override { return "TCustomEdit"; }

    std::string Text() const override;
    void SetText(const std::string& text) override;
    // The most characters the user can type; 0 for no limit. Text set by the
    // program is not limited.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;
    void SetPublishedEvent(std::string_view name, TNotifyEvent handler) override;

    TNotifyEvent OnChange;
    // Fires when the box loses the keyboard focus.
    TNotifyEvent OnExit;

protected:
    void HandleCreated() override;
    bool HandleReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void TextChanged() override;
    void Revealed() override;
    void Change();

private:
    // Gives the window the text kept in the object, if it has not got it yet.
    void HandTextToWindow();

    int maxLength_ = 0;
    // While the program sets the text, the window's own EN_CHANGE is not the
    // change event: SetText raises that itself.
    bool settingText_ = false;
    bool textOnlyInObject_ = false;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    const char* ClassName() const noexcept override { return "TEdit"; }

protected:
    TCreateParams CreateParams() const override;
};

class TMemo : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    const char* ClassName() const noexcept override { return "TMemo"; }

protected:
    TCreateParams CreateParams() const override;
};

// A drop-down list whose fixed-height items the control draws itself.
// OnChange fires when the user picks an item, never when the program selects one.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    const char* ClassName() const noexcept override { return "TComboBox"; }

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    // -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // How many items the dropped-down list shows at once.
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;
    void SetPublishedEvent(std::string_view name, TNotifyEvent handler) override;

    TNotifyEvent OnChange;

protected:
    TCreateParams CreateParams() const override;
    void HandleCreated() override;
    void BoundsChanged() override;
    bool HandleReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item) const;
    void FillItems();

    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 16;
    int dropDownCount_ = 8;
};

// A push button. The form's default button (Default) is the one that Enter
// presses wherever the focus is, unless that control takes Enter itself.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const noexcept override { return "TButton"; }

    bool Default() const { return default_; }
    void SetDefault(bool isDefault);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    TCreateParams CreateParams() const override;
    bool HandleReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    bool default_ = false;
};

// A box the user ticks; OnClick fires after each change the user makes.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    const char* ClassName() const noexcept override { return "TCheckBox"; }

    bool Checked() const;
    void SetChecked(bool checked);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    TCreateParams CreateParams() const override;
    void HandleCreated() override;
    bool HandleReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    bool checked_ = false;
};

// An area painted on its parent by its OnPaint handler, on Canvas().
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner) : TGraphicControl(owner) {}
    const char* ClassName() const noexcept override { return "TPaintBox"; }

    void SetPublishedEvent(std::string_view name, TNotifyEvent handler) override;

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// Splits a text at its line breaks (CR LF, CR or LF).
std::vector<std::string> SplitLines(const std::string& text);

} // namespace vcl
