/*
 * Turns the symbol object's notifications into a picture by one of two routes: straight into the
 * bitmap while the control is showing, or into waitingRaster_ while it is not. Paint and Picture
 * both call DrawWaitingPicture before they use the bitmap, so either one gives the last successful
 * change.
 */
#include "zint/window/uZintBarcodeComponent.h"

TCustomZintBarcodeComponent::TCustomZintBarcodeComponent(vcl::TComponent* owner)
    : vcl::TGraphicControl(owner) {
    bitmap_ = std::make_unique<TBitmap>();
    barcode_ = std::make_unique<TZintBarcode>();
    // The handler draws into bitmap_, so the bitmap has to exist before the first notification.
    barcode_->SetOnChange([this](vcl::TPersistent* sender) { BarcodeChanged(sender); });
    // Writing the data back notifies, which makes the first picture.
    barcode_->SetData(barcode_->Data());
}

TCustomZintBarcodeComponent::~TCustomZintBarcodeComponent() {
    barcode_.reset();
    bitmap_.reset();
}

void TCustomZintBarcodeComponent::SetCenter(bool center) {
    if (center == center_)
        return;
    center_ = center;
    Invalidate();
}

void TCustomZintBarcodeComponent::BarcodeChanged(vcl::TPersistent*) {
    if (!Showing()) {
        // When encoding raises, the assignment is not reached and an earlier waiting raster stays.
        waitingRaster_ = barcode_->EncodeToRaster();
        return;
    }
    barcode_->RenderToBitmap(*bitmap_);
    // A raster left from a hidden time would otherwise be drawn over this newer picture.
    waitingRaster_.reset();
    Invalidate();
}

const TBitmap& TCustomZintBarcodeComponent::Picture() const {
    DrawWaitingPicture();
    return *bitmap_;
}

void TCustomZintBarcodeComponent::DrawWaitingPicture() const {
    if (!waitingRaster_)
        return;
    barcode_->DrawRaster(*waitingRaster_, *bitmap_);
    waitingRaster_.reset();
}

void TCustomZintBarcodeComponent::Paint() {
    vcl::TGraphicControl::Paint();
    // Comes before the centring, which reads the bitmap's size.
    DrawWaitingPicture();
    vcl::TCanvas& canvas = Canvas();
    canvas.SetBrushColor(barcode_->BGColor());
    canvas.FillRect(canvas.ClipRect());
    if (center_) // integer division truncates toward zero, as it should
        canvas.Draw((Width() - bitmap_->Width()) / 2, (Height() - bitmap_->Height()) / 2, *bitmap_);
    else
        canvas.Draw(0, 0, *bitmap_);
}

void TZintBarcodeComponent::SetPublishedProperty(std::string_view name,
                                                 const vcl::TFormValue& value) {
    if (name == "Center")
        SetCenter(value.AsBoolean(name));
    else
        TCustomZintBarcodeComponent::SetPublishedProperty(name, value);
}

vcl::TPersistent* TZintBarcodeComponent::PublishedObject(std::string_view name) {
    if (name == "Barcode")
        return &Barcode();
    return TCustomZintBarcodeComponent::PublishedObject(name);
}
