// The message boxes of vcl/core/Dialogs.h as real windows: a small modal dialog
// of our own for the error, confirmation and plain boxes (the system's
// MessageBoxA cannot make Escape choose "&No"), as wide as its text, its
// buttons and its caption need, and MessageBoxA for the application's default
// error box. A box whose texts are UTF-8 is shown through the wide calls
// (MessageBoxW, wide windows), any other through the code page's.
#pragma once

#include "vcl/core/Dialogs.h"

namespace vcl {

// The presenter that shows the boxes on screen, owned by the application's
// window.
TMessageBoxPresenter& WindowMessageBoxes();

// Control identifiers inside a box: the buttons carry the dialog manager's
// IDOK, IDYES and IDNO; these are the others.
constexpr int kMessageBoxIconId = 100;
constexpr int kMessageBoxTextId = 101;

} // namespace vcl
