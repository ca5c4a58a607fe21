// The sheet program's boxes, in Portuguese, caption included: their texts are
// UTF-8, shown through the system's wide calls (the window layer's presenter,
// vcl/window/MessageDialogs.h, sizes each box to its caption too).
#pragma once

#include "vcl/core/Dialogs.h"

#include <string>

// "Erro", the error icon, OK.
vcl::TMessageBox CaixaDeErro(std::string texto);
// The program's title, no icon, OK: the box that ends a run that wrote its sheet.
vcl::TMessageBox CaixaDeAviso(std::string texto);

void MostrarErro(std::string texto);
void MostrarAviso(std::string texto);
