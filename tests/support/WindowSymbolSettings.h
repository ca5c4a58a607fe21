// The symbol settings of the main window's display control, read from the
// window's stored description, for tests and benchmarks that make images as
// the window does without showing it.
#pragma once

class TZintBarcode;

// A symbol object with the settings of the window's qrCode, made once.
const TZintBarcode& WindowBarcode();

// Gives barcode the settings of the window's qrCode.
void ConfigureLikeTheWindow(TZintBarcode& barcode);
