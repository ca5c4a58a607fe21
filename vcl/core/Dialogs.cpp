/*
 * Message boxes are built as plain TMessageBox values and shown in a separate step. The builder
 * functions fill in kind, caption, icon, buttons and the Escape result; ShowBox then lets
 * Presenter pick who shows a box of that kind and hands the box over. Two pointers at file scope
 * steer the choice, a scoped one that wins over everything and a default one, with the system's
 * own boxes when neither applies. The Show helpers join both steps, and only the confirmation one
 * passes the answer on.
 */
#include "vcl/core/Dialogs.h"

#include "vcl/core/AppState.h"
#include "vcl/core/SysUtils.h"

#include <windows.h>

namespace vcl {

namespace {

// Until the GUI layer installs its dialogs, boxes are the system's own.
class TSystemMessageBoxes final : public TMessageBoxPresenter {
public:
    TModalResult Show(const TMessageBox& box) override {
        UINT style = MB_OK;
        // The number of buttons alone decides the style: the confirmation box's two become Yes and
        // No, any other count a single OK.
        if (box.buttons.size() == 2)
            style = MB_YESNO;
        if (box.icon == TMsgDlgType::mtError)
            style |= MB_ICONERROR;
        else if (box.icon == TMsgDlgType::mtConfirmation)
            style |= MB_ICONQUESTION;
        HWND owner = ApplicationWindow();
        if (box.kind == TMessageBoxKind::StartupErrorBox) {
            // With no owner to disable, MB_TASKMODAL makes the box disable the thread's top-level
            // windows instead.
            owner = nullptr;
            style |= MB_TASKMODAL;
        }
        // The converted strings are temporaries that live until MessageBoxW returns, so their
        // pointers hold while the box is open.
        if (box.utf8)
            return ModalResultOfId(MessageBoxW(owner, Utf8ToWide(box.text).c_str(),
                                               Utf8ToWide(box.caption).c_str(), style));
        return ModalResultOfId(MessageBoxA(owner, box.text.c_str(), box.caption.c_str(), style));
    }
};

TMessageBoxPresenter& SystemMessageBoxes() {
    // Built at the first call, so a box can be shown whatever the order of static initialisation.
    static TSystemMessageBoxes boxes;
    return boxes;
}

TMessageBoxPresenter* defaultPresenter = nullptr;
TMessageBoxPresenter* scopedPresenter = nullptr;

// The start-up error box is always the system's own: when a start fails,
// the GUI layer's boxes may already be gone.
TMessageBoxPresenter& Presenter(TMessageBoxKind kind) {
    // Checked before the kind, so that a scoped presenter receives start-up boxes too.
    if (scopedPresenter != nullptr)
        return *scopedPresenter;
    if (kind == TMessageBoxKind::StartupErrorBox || defaultPresenter == nullptr)
        return SystemMessageBoxes();
    return *defaultPresenter;
}

TMessageBox OkBox(TMessageBoxKind kind, std::string caption, std::string text, TMsgDlgType icon) {
    TMessageBox box;
    box.kind = kind;
    box.caption = std::move(caption);
    box.text = std::move(text);
    box.icon = icon;
    box.buttons = {TMsgDlgBtn::mbOK};
    box.defaultButton = TMsgDlgBtn::mbOK;
    box.escapeResult = TModalResult::mrOk;
    return box;
}

} // namespace

TModalResult ModalResultOfId(int id) {
    switch (id) {
    case IDOK:
        return TModalResult::mrOk;
    case IDYES:
        return TModalResult::mrYes;
    case IDNO:
        return TModalResult::mrNo;
    // A failed MessageBox call returns 0 and so ends here as mrNone.
    default:
        return TModalResult::mrNone;
    }
}

TScopedMessageBoxPresenter::TScopedMessageBoxPresenter(TMessageBoxPresenter& presenter)
    : TScopedOverride(scopedPresenter, &presenter) {}

void SetDefaultMessageBoxPresenter(TMessageBoxPresenter* presenter) {
    // Only the pointer is kept, so the presenter must outlive its use here; null brings the
    // system's boxes back.
    defaultPresenter = presenter;
}

TMessageBox ErrorBox(std::string text) {
    return OkBox(TMessageBoxKind::ErrorBox, "Error", std::move(text), TMsgDlgType::mtError);
}

TMessageBox ConfirmationBox(std::string text) {
    TMessageBox box;
    box.kind = TMessageBoxKind::ConfirmationBox;
    box.caption = "Confirm";
    box.text = std::move(text);
    box.icon = TMsgDlgType::mtConfirmation;
    box.buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
    box.defaultButton = TMsgDlgBtn::mbYes;
    box.escapeResult = TModalResult::mrNo;
    return box;
}

TMessageBox PlainMessageBox(std::string text) {
    return OkBox(TMessageBoxKind::PlainMessageBox, ApplicationTitle(), std::move(text),
                 TMsgDlgType::mtNone);
}

TMessageBox DefaultErrorBox(std::string message) {
    // The cast keeps bytes from 0x80 up above '.', where a signed char would be negative. "Disk
    // full" gains a stop; "Done." and "(none)" stay, since '.' is 0x2E itself and ')' is 0x29.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return OkBox(TMessageBoxKind::DefaultErrorBox, ApplicationTitle(), std::move(message),
                 TMsgDlgType::mtError);
}

TMessageBox StartupErrorBox(std::string text) {
    return OkBox(TMessageBoxKind::StartupErrorBox, "Application Error", std::move(text),
                 TMsgDlgType::mtError);
}

TModalResult ShowBox(const TMessageBox& box) {
    return Presenter(box.kind).Show(box);
}
void ShowErrorBox(std::string text) {
    ShowBox(ErrorBox(std::move(text)));
}
TModalResult ShowConfirmationBox(std::string text) {
    return ShowBox(ConfirmationBox(std::move(text)));
}
void ShowMessage(std::string text) {
    ShowBox(PlainMessageBox(std::move(text)));
}
void ShowDefaultErrorBox(std::string message) {
    ShowBox(DefaultErrorBox(std::move(message)));
}

} // namespace vcl
