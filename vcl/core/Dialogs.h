// The program's modal message boxes behind one interface, so that tests can
// answer them and read what they would have shown.
#pragma once

#include "vcl/core/ScopedOverride.h"

#include <string>
#include <vector>

namespace vcl {

enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
enum class TMsgDlgType { mtNone, mtError, mtConfirmation };
enum class TMsgDlgBtn { mbOK, mbYes, mbNo };

enum class TMessageBoxKind {
    ErrorBox,
    ConfirmationBox,
    PlainMessageBox,
    DefaultErrorBox,
    StartupErrorBox
};

// Everything a box shows.
struct TMessageBox {
    TMessageBoxKind kind = TMessageBoxKind::ErrorBox;
    std::string caption;
    std::string text;
    TMsgDlgType icon = TMsgDlgType::mtNone;
    std::vector<TMsgDlgBtn> buttons; // in order
    TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK;
    TModalResult escapeResult = TModalResult::mrNone; // what Escape chooses
    // The caption and the text are UTF-8, shown through the system's wide
    // calls; otherwise they are in the ANSI code page.
    bool utf8 = false;
};

// The result for a dialog's button identifier (IDOK, IDYES, IDNO; others mrNone).
TModalResult ModalResultOfId(int id);

// Shows a box modally and gives the button chosen (mrNone when the box was
// closed without a choice).
class TMessageBoxPresenter {
public:
    virtual ~TMessageBoxPresenter() = default;
    virtual TModalResult Show(const TMessageBox& box) = 0;
};

// Replaces the presenter for as long as this object lives, then puts the
// previous one back (tests).
class TScopedMessageBoxPresenter : public TScopedOverride<TMessageBoxPresenter*> {
public:
    explicit TScopedMessageBoxPresenter(TMessageBoxPresenter& presenter);
};

// Installs the presenter that shows real windows (the GUI layer's).
void SetDefaultMessageBoxPresenter(TMessageBoxPresenter* presenter);

// The boxes of the program. Captions and buttons are the class library's
// English ones; the texts are the caller's.
TMessageBox ErrorBox(std::string text);        // "Error", error icon, OK
TMessageBox ConfirmationBox(std::string text); // "Confirm", question icon, &Yes / &No
TMessageBox PlainMessageBox(std::string text); // the application title, OK
// The application title, error icon, OK; the text gets a full stop when its
// last character has a code above that of ".".
TMessageBox DefaultErrorBox(std::string message);
// "Application Error", error icon, OK; shown task-modal with no owner window,
// by the system itself even when the GUI layer has installed its own boxes,
// since the GUI may already be gone when a start fails.
TMessageBox StartupErrorBox(std::string text);

TModalResult ShowBox(const TMessageBox& box);
void ShowErrorBox(std::string text);
TModalResult ShowConfirmationBox(std::string text);
void ShowMessage(std::string text);
void ShowDefaultErrorBox(std::string message);

} // namespace vcl
