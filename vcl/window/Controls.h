// Components and controls over the Win32 API.
//
// A TComponent owns the components created for it (a form owns everything in
// its window description). A TControl has a place inside a parent; a
// TWinControl owns one window (HWND), a TGraphicControl has none and is
// painted by its parent on the parent's surface.
//
// Windows reach their objects through two entry points: one window procedure
// for our own window classes (the object comes from lpCreateParams at
// WM_NCCREATE) and one subclass procedure for the system's stock controls.
// Both find the object in an in-process table from window to object. Both
// catch every exception and show it in the application's default error box,
// so that no exception unwinds through the system's message dispatch. (The
// message boxes' dialog procedure, in MessageDialogs.cpp, catches too, and
// raises what it caught once the dialog has returned.)
// A parent passes WM_COMMAND, WM_NOTIFY, WM_DRAWITEM and WM_CTLCOLOR* back to
// the child's object, which turns them into its events.
//
// A control's texts are in the system's ANSI code page, or in UTF-8 for the
// controls of a form made with TTextEncoding::Utf8: those get windows that
// take UTF-16 (the wide calls), so that any character shows.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/Graphics.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace vcl {

class TWinControl;

class TComponent : public TPersistent {
public:
    // The owner takes the component over (InsertComponent, CreateComponent);
    // the component keeps no link back to it.
    explicit TComponent([[maybe_unused]] TComponent* owner) {}
    // Destroys the owned components, the last created first.
    ~TComponent() override;

    const char* ClassName() const noexcept override { return "TComponent"; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Takes a component over; it is destroyed with this one.
    TComponent& InsertComponent(std::unique_ptr<TComponent> component);
    // Creates a component owned by this one.
    template <class T, class... Args> T& CreateComponent(Args&&... args) {
        auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
        T& created = *component;
        InsertComponent(std::move(component));
        return created;
    }
    // The owned component of that name, or null.
    TComponent* FindComponent(std::string_view name) const;

    // While a window description is read, controls put off the work that
    // depends on several properties; Loaded does it once all are set.
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    virtual void Loaded() { loading_ = false; }

    // Binds an event property ("OnClick") to a handler. An unknown name
    // raises EConvertError "Property %s does not exist".
    virtual void SetPublishedEvent(std::string_view name, TNotifyEvent handler);

protected:
    void DestroyComponents() noexcept;

private:
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> components_;
    bool loading_ = false;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum class TTextEncoding { Ansi, Utf8 };

// A font as a description gives it; the system font object behind it is
// made once per distinct face and size and shared by every control.
struct TFont {
    std::string name = "MS Sans Serif";
    int height = -11; // negative: character height in pixels
    int charset = DEFAULT_CHARSET;
    bool bold = false;
    bool italic = false;
    TColor color = clWindowText;

    HFONT Handle() const;
};

class TControl : public TComponent {
public:
    // The control's texts are encoded as its owner's (ANSI without one).
    explicit TControl(TComponent* owner);
    ~TControl() override;

    const char* ClassName() const noexcept override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True when the control, every parent and the window at the top are
    // visible: only then can anyone see what the control draws.
    bool Showing() const;

    // The control's text (caption of labels, buttons and group boxes; content
    // of edit boxes).
    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& text);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    TTextEncoding TextEncoding() const { return encoding_; }
    // A text of this control's encoding as UTF-16, and back.
    std::wstring WideText(std::string_view text) const;
    std::string TextOfWide(std::wstring_view text) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align) { align_ = align; }

    // The colour the control fills itself with; with ParentColor that of the parent.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    // Asks the system to paint the control's area again later.
    virtual void Invalidate();
    // Paints the control's area before returning.
    virtual void Repaint();
    void Refresh() { Repaint(); }

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;
    void SetPublishedEvent(std::string_view name, TNotifyEvent handler) override;

    TNotifyEvent OnClick;

protected:
    TControl(TComponent* owner, TTextEncoding encoding) : TComponent(owner), encoding_(encoding) {}
    // Draws text of this control's encoding (DrawText's flags).
    int DrawControlText(HDC dc, const std::string& text, RECT& area, UINT flags) const;
    virtual void BoundsChanging() {}
    virtual void BoundsChanged() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void TextChanged() {}
    virtual void FontChanged() {}
    virtual void ColorChanged() { Invalidate(); }
    // The control has just become showing because it or a parent was shown.
    virtual void Revealed() {}
    void Click();

private:
    void ParentFontChanged();
    friend class TWinControl;

    TWinControl* parent_ = nullptr;
    TTextEncoding encoding_ = TTextEncoding::Ansi;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    TAlign align_ = TAlign::alNone;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TFont font_;
    bool parentFont_ = true;
};

// Raises EInvalidOperation "Cannot focus a disabled or invisible window".
[[noreturn]] void RaiseCannotFocus();

// Shows the failure that reached a window procedure in the application's
// default error box. Call it inside a catch block; it never raises.
void HandleWindowProcException() noexcept;

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    TWinControl(TComponent* owner, TTextEncoding encoding) : TControl(owner, encoding) {}
    // Detaches from the window, then destroys it.
    ~TWinControl() override;

    const char* ClassName() const noexcept override { return "TWinControl"; }

    HWND Handle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    // The object behind one of our windows, or null.
    static TWinControl* FromHandle(HWND window);

    void SetParent(TWinControl* parent) override;
    std::string Text() const override;

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    // Position in the parent's tab order (the order of the windows among
    // their siblings, which the dialog manager follows).
    int TabOrder() const;
    void SetTabOrder(int order);

    // True when the control and all its parents are visible and enabled.
    bool CanFocus() const;
    bool Focused() const;
    // Moves the keyboard focus here; raises EInvalidOperation when it cannot.
    virtual void SetFocus();

    const std::vector<TControl*>& Controls() const { return controls_; }

    void Invalidate() override;
    void Repaint() override;
    // Paints now what of the window and its children the system holds as
    // invalid (changed or uncovered since last painted), and nothing else;
    // nothing at all while the window cannot be seen.
    void Update();

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    struct TCreateParams {
        const char* className = nullptr; // a stock class, or null for our own
        DWORD style = 0;
        DWORD exStyle = 0;
    };
    virtual TCreateParams CreateParams() const = 0;
    // Makes the window; parentWindow is null for a top-level window.
    void CreateHandle(HWND parentWindow);
    // Called once the window exists and knows its object.
    virtual void HandleCreated() {}

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's default processing (the stock class or DefWindowProc).
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification the parent passed back. Returns true when handled.
    virtual bool HandleReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Paints what our own window class shows besides its background and its
    // graphic controls.
    virtual void PaintWindow(HDC) {}
    // Paints the graphic controls of this window inside the update area.
    void PaintControls(HDC dc, const RECT& update);
    // Fills the area with the control's colour.
    void FillBackground(HDC dc, const RECT& area) const;

    void BoundsChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void FontChanged() override;
    void Revealed() override;

private:
    friend class TControl;
    friend LRESULT CALLBACK OwnClassProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK StockClassProc(HWND, UINT, WPARAM, LPARAM);

    // Enters the window in the table from window to object; false, with the
    // system's last error set, where the table cannot grow.
    bool Attach(HWND window) noexcept;
    // True when the window takes UTF-16 texts (a UTF-8 control's).
    bool WideWindow() const { return TextEncoding() == TTextEncoding::Utf8; }
    // Routes a stock control's messages through StockClassProc; on failure
    // destroys the window and raises EOutOfResources.
    void Subclass();
    void Detach() noexcept;
    // Hands a message to the object's WndProc; a failure goes to the default
    // error box, never back into the system's dispatch.
    LRESULT DispatchMessageSafely(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void ApplyTabOrder();

    HWND handle_ = nullptr;
    WNDPROC stockProc_ = nullptr; // the stock control's own procedure, once subclassed
    bool tabStop_ = false;
    std::vector<TControl*> controls_; // in creation order
    std::vector<TWinControl*> tabList_;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}

    const char* ClassName() const noexcept override { return "TGraphicControl"; }

    // The surface Paint draws on, in the control's coordinates.
    TCanvas& Canvas() { return canvas_; }
    // Paints the control on a device context whose origin is the control's
    // top-left corner.
    void PaintTo(HDC dc);

    void Invalidate() override;
    void Repaint() override;

protected:
    virtual void Paint() {}
    void BoundsChanging() override { Invalidate(); }
    void BoundsChanged() override { Invalidate(); }
    void VisibleChanged() override { Invalidate(); }
    void TextChanged() override { Invalidate(); }
    void FontChanged() override { Invalidate(); }

private:
    TCanvas canvas_;
};

} // namespace vcl
