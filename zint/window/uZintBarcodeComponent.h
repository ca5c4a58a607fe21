// The barcode display control: a graphic control that owns one symbol
// object and a cached picture of it. Every change the symbol object notifies
// renders the picture again and asks for a repaint; painting only fills the
// background with the symbol's background colour and copies the picture.
//
// While the control cannot be seen, a change still encodes (so that a
// failing change fails as it would on screen) but only keeps the raster:
// the picture is drawn from it when it is painted or read.
#pragma once

#include "vcl/window/Controls.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <memory>
#include <optional>

class TCustomZintBarcodeComponent : public vcl::TGraphicControl {
public:
    // Renders the symbol object's initial data before returning; raises
    // "Can not create internal symbol structure" when the library cannot
    // make its record.
    explicit TCustomZintBarcodeComponent(vcl::TComponent* owner);
    // Frees the symbol object, then the cached bitmap.
    ~TCustomZintBarcodeComponent() override;

    const char* ClassName() const noexcept override { return "TCustomZintBarcodeComponent"; }

    bool Center() const { return center_; }
    // Writing the current value does nothing; another value repaints.
    void SetCenter(bool center);

    // The owned symbol object; its property writes re-render the control.
    TZintBarcode& Barcode() { return *barcode_; }
    const TZintBarcode& Barcode() const { return *barcode_; }
    // Copies the given symbol object into the owned one (Assign); the
    // control keeps no reference to it.
    void SetBarcode(const TZintBarcode& barcode) { barcode_->Assign(&barcode); }

    // The symbol object's change handler: renders into the cached bitmap,
    // then repaints. A failure leaves the previous picture and passes on.
    void BarcodeChanged(vcl::TPersistent* sender);

    // The last picture rendered.
    const TBitmap& Picture() const;

protected:
    void Paint() override;

private:
    void DrawWaitingPicture() const;

    bool center_ = true;
    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TZintBarcode> barcode_;
    // The raster of the last change made while the control could not be seen.
    mutable std::optional<TZintRaster> waitingRaster_;
};

// The control as a window description places it: Align, Center and Barcode
// published.
class TZintBarcodeComponent : public TCustomZintBarcodeComponent {
public:
    using TCustomZintBarcodeComponent::TCustomZintBarcodeComponent;

    const char* ClassName() const noexcept override { return "TZintBarcodeComponent"; }

    void SetPublishedProperty(std::string_view name, const vcl::TFormValue& value) override;
    vcl::TPersistent* PublishedObject(std::string_view name) override;
};
