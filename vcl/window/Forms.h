// Forms and the application object.
//
// The application object owns the main form and runs the message loop, with
// the dialog manager (IsDialogMessage) doing the form's keyboard navigation;
// a message bound for a Unicode window goes through the wide calls.
// Closing the main form only asks the loop to end: a handler that is running
// (a batch that dispatches messages as it goes) finishes first, and the form
// is destroyed with the application object.
#pragma once

#include "vcl/core/ScopedHandles.h"
#include "vcl/window/Controls.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter };

// The border icons as a set: bit n for the icon of ordinal n.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// Names of files or folders dropped on a window, in its controls' encoding.
using TDropFilesEvent = std::function<void(const std::vector<std::string>& names)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner, TTextEncoding encoding = TTextEncoding::Ansi);
    // Destroys the components, the last created first, then the window.
    ~TForm() override;

    const char* ClassName() const noexcept override { return "TForm"; }

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    unsigned BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(unsigned icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    // The window's icon, from an icon resource of the program.
    void SetIconResource(const char* name);

    // Shows the form (centred first when Position asks so) and puts the
    // focus on its first tab stop.
    void Show();
    // Asks the form to close: the main form ends the application's loop.
    void Close();

    // Whether files dragged from the shell may be dropped on the window;
    // each drop goes to OnDropFiles.
    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool accept);
    TDropFilesEvent OnDropFiles;

    // The handler that a window description binds by name; empty when the
    // form has none of that name.
    virtual TNotifyEvent MethodAddress(std::string_view name);
    // Links a component that a window description created to the form's
    // field of the same name.
    virtual void BindField(std::string_view name, TComponent& component);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    TCreateParams CreateParams() const override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD WindowStyle() const;
    void ApplyFrame();
    void ActivateFocus();
    // DM_GETDEFID's answer: the default button among the form's own controls.
    LRESULT DefaultButtonId() const;
    // WM_DROPFILES's drop handle.
    void DropFiles(WPARAM drop);

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = TPosition::poDesigned;
    bool acceptFiles_ = false;
    HWND lastFocus_ = nullptr;
    TScopedHandle<HICON, DestroyIcon> bigIcon_;
    TScopedHandle<HICON, DestroyIcon> smallIcon_;
};

// What a form class gives its window description: its handlers by name, its
// fields bound to the components of their names, and the check that none
// was left without one.
template <class Form> using THandlerEntry = std::pair<const char*, void (Form::*)(TPersistent*)>;

// The form's handler of that name in its table; empty when there is none.
template <class Form, std::size_t N>
TNotifyEvent FindHandler(Form& form, const THandlerEntry<Form> (&handlers)[N],
                         std::string_view name) {
    for (const auto& [handlerName, handler] : handlers) {
        if (name == handlerName)
            return [&form, handler](TPersistent* sender) { (form.*handler)(sender); };
    }
    return {};
}

// Binds the component to the field when it bears the field's name; a
// component of another class raises EReadError.
template <class T>
bool BindFieldNamed(std::string_view name, const char* fieldName, TComponent& component,
                    T*& field) {
    if (name != fieldName)
        return false;
    field = dynamic_cast<T*>(&component);
    if (field == nullptr)
        throw EReadError(Format("Field %s of the wrong class", fieldName));
    return true;
}

// Raises EReadError when a field was left unbound: the description lacked
// its component.
void CheckFieldsBound(std::initializer_list<const void*> fields, const char* className);

// A form keeps one list of its fields, FIELDS(X) naming each as X(Type, field),
// and expands it with these: the declarations in the class, the binding as the
// body of BindField(name, component), the addresses for CheckFieldsBound.
#define VCL_DECLARE_FIELD(Type, field) Type* field = nullptr;
#define VCL_BIND_FIELD(Type, field)                                                                \
    if (vcl::BindFieldNamed(name, #field, component, field))                                       \
        return;
#define VCL_FIELD_ADDRESS(Type, field) field,

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Initialises COM for the thread once more; undone with the object.
    void Initialize();

    const std::string& Title() const;
    void SetTitle(std::string title);

    TForm* MainForm() const { return mainForm_.get(); }
    // Creates a form; the first becomes the main form. The application owns it.
    template <class T> T& CreateForm() {
        auto form = std::make_unique<T>(nullptr);
        T& created = *form;
        AdoptForm(std::move(form));
        return created;
    }
    // Destroys the main form (tests that make one form after another).
    void DestroyMainForm();

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    // Dispatches every message waiting in the thread's queue.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets the loop run again after Terminate (tests).
    void ResetTerminated() { terminated_ = false; }

    // Reloads the format settings from the locale (the system announced a
    // change of its settings).
    void SettingChange();

private:
    void AdoptForm(std::unique_ptr<TForm> form);
    // Handles one message; false for WM_QUIT.
    bool HandleMessage(MSG& message);
    // The next message of the thread, waiting for one when asked; false when
    // none is there and not waiting.
    static bool TakeMessage(MSG& message, bool wait);

    std::unique_ptr<TForm> mainForm_;
    bool terminated_ = false;
    bool comInitialized_ = false;
};

// The application object; exists between the start and the stop step of the
// GUI unit.
extern TApplication* Application;

// The GUI unit's start step (creates Application, installs the message
// dialogs) and stop step (destroys both).
void FormsInitialization();
void FormsFinalization() noexcept;

} // namespace vcl
