// The symbol settings of the main window's code (qrCode's Barcode.*
// properties), read from the window's own stored description, which the
// build links in (app/window/fmMain.txt): the one place that holds them, for
// code that encodes as the batch does without the window, such as the
// sheet's check of every card.
#pragma once

class TZintBarcode;

// A symbol object with the settings of the window's qrCode, made once.
const TZintBarcode& SimboloDaJanela();

// Gives simbolo the settings of the window's qrCode.
void ConfigurarComoAJanela(TZintBarcode& simbolo);
