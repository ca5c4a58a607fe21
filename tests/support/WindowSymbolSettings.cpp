/*
 * Copies the barcode settings out of a temporary main window once and serves each later request
 * from that copy.
 */
#include "tests/support/WindowSymbolSettings.h"

#include "app/window/fmMain.h"
#include "zint/uZintBarcode.h"

#include <memory>

const TZintBarcode& WindowBarcode() {
    static const std::unique_ptr<TZintBarcode> barcode = [] {
        auto copy = std::make_unique<TZintBarcode>();
        const T_fmMain window(nullptr);
        // Must run before the lambda returns, which destroys window.
        copy->Assign(&window.qrCode->Barcode());
        return copy;
    }();
    return *barcode;
}

void ConfigureLikeTheWindow(TZintBarcode& barcode) {
    barcode.Assign(&WindowBarcode());
}
