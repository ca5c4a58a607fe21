/*
 * Drives the control inside real windows and checks both the picture it holds and what it paints.
 * One fixture places it on a shown form, where a change renders at once and marks an area for
 * repainting; the other keeps it on a hidden group box, where a change leaves only a raster. The
 * window's update area tells whether a repaint was asked for, and a counting subclass tells how
 * often one ran. Expected pictures come from separate symbol objects, so they do not depend on the
 * control's own drawing.
 */
#include "zint/window/uZintBarcodeComponent.h"

#include "tests/support/GuiTestSupport.h"
#include "tests/support/Raises.h"
#include "vcl/window/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstring>

#include <zint.h>

namespace {

// The display control on a shown window of its own.
class TPaintCountingBarcode : public TZintBarcodeComponent {
public:
    using TZintBarcodeComponent::TZintBarcodeComponent;
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        TZintBarcodeComponent::Paint();
    }
};

class TPlainForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
};

class BarcodeComponentTest : public testing::Test {
protected:
    BarcodeComponentTest() {
        form.SetClientWidth(300);
        form.SetClientHeight(300);
        control.SetBounds(10, 10, 204, 204);
        control.SetParent(&form);
        form.Show();
        // Carries out the paint that showing the form asked for, so a test begins with nothing
        // pending.
        UpdateWindow(form.Handle());
    }

    // FALSE asks for the area without erasing the background. The rectangle is in the form's
    // client coordinates.
    bool UpdatePending(RECT& area) const { return GetUpdateRect(form.Handle(), &area, FALSE); }

    // The control painted on a surface of its own size, as its parent would.
    std::unique_ptr<vcl::TBitmap> PaintedControl() {
        auto surface = std::make_unique<vcl::TBitmap>();
        surface->SetPixelFormat(vcl::TPixelFormat::pf24bit);
        surface->SetWidth(control.Width());
        surface->SetHeight(control.Height());
        control.PaintTo(surface->Canvas().Handle());
        // GDI may hold drawing calls back in a batch; they must be finished before the pixel
        // memory is read directly.
        GdiFlush();
        return surface;
    }

    static COLORREF Pixel(const vcl::TBitmap& bitmap, int x, int y) {
        const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
        // The bytes stand in the order blue, green, red, while RGB takes red first.
        return RGB(p[2], p[1], p[0]);
    }

    // The picture's pixels stand at (x0, y0) of the painted surface, and the
    // surface outside them shows the background colour.
    void ExpectPictureAt(const vcl::TBitmap& painted, int x0, int y0) {
        const TBitmap& picture = control.Picture();
        const COLORREF background =
            static_cast<COLORREF>(vcl::ColorToRGB(control.Barcode().BGColor()));
        // Mismatches are counted over the whole surface, so a misplaced picture gives one failure
        // and not one for each pixel.
        int mismatches = 0;
        for (int y = 0; y < painted.Height(); ++y) {
            for (int x = 0; x < painted.Width(); ++x) {
                // Turns a surface position into a picture position. With the picture at -1,
                // surface column 0 shows picture column 1; with it at 52, columns 0 to 51 come out
                // negative and must show the background.
                const int px = x - x0;
                const int py = y - y0;
                const bool inside =
                    px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height();
                const COLORREF expected = inside ? Pixel(picture, px, py) : background;
                mismatches += Pixel(painted, x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0) << "picture expected at " << x0 << "," << y0;
    }

    TTestApplication application;
    TPlainForm form{nullptr};
    // Created through the form, so the form must be declared before it.
    TPaintCountingBarcode& control = form.CreateComponent<TPaintCountingBarcode>();
};

bool SamePixels(const vcl::TBitmap& a, const vcl::TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y) {
        // Compares three bytes for each pixel and leaves the padding out, so both bitmaps have to
        // be 24 bits per pixel.
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<std::size_t>(a.Width()) * 3) != 0)
            return false;
    }
    return true;
}

TEST_F(BarcodeComponentTest, NewControlIsCentredAndHoldsThePictureOfItsInitialData) {
    EXPECT_TRUE(control.Center());
    EXPECT_EQ(control.Align(), vcl::TAlign::alNone);
    EXPECT_EQ(control.Barcode().Data(), L"123456789");
    // Left at its initial settings, which the new control's symbol object must share for the
    // pictures to agree.
    TZintBarcode reference;
    TBitmap expected;
    reference.RenderToBitmap(expected);
    ASSERT_FALSE(control.Picture().Empty());
    EXPECT_TRUE(SamePixels(control.Picture(), expected));
}

TEST_F(BarcodeComponentTest, WritingCenterRepaintsOnlyOnAChange) {
    RECT area{};
    ASSERT_FALSE(UpdatePending(area));
    control.SetCenter(true);
    EXPECT_FALSE(UpdatePending(area));
    control.SetCenter(false);
    ASSERT_TRUE(UpdatePending(area));
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 10);
    // The control starts at 10 and is 204 wide, so its right edge is 214; the bottom follows in
    // the same way.
    EXPECT_EQ(area.right, 214);
    EXPECT_EQ(area.bottom, 214);
    // The paint made while the fixture was set up must not be counted.
    control.paints = 0;
    UpdateWindow(form.Handle());
    EXPECT_EQ(control.paints, 1);
}

TEST_F(BarcodeComponentTest, WritingABarcodeCopiesItAndRendersOnce) {
    TZintBarcode& owned = control.Barcode();
    int renders = 0;
    auto handler = owned.OnChange();
    // The control's own handler is wrapped and not dropped, so each counted notification still
    // renders.
    owned.SetOnChange([&](vcl::TPersistent* sender) {
        ++renders;
        handler(sender);
    });
    TZintBarcode given;
    given.SetData(L"copied");
    given.SetScale(2.0f);
    control.SetBarcode(given);
    // Data and scale both differ, yet the copy notifies once. The writes to the given object do
    // not count, as it has no link to the control.
    EXPECT_EQ(renders, 1);
    // The address is unchanged: the contents were assigned and the object was not replaced, so
    // references to it stay valid.
    EXPECT_EQ(&control.Barcode(), &owned);
    EXPECT_EQ(owned.Data(), L"copied");
    EXPECT_EQ(owned.Scale(), 2.0f);
    given.SetData(L"later");
    EXPECT_EQ(owned.Data(), L"copied");
}

struct TCentringCase {
    const char* name;
    // Added to the picture's height as well as to its width.
    int extraWidth; // control side minus picture side
    int expectedOffset;
};

class BarcodeCentringTest : public BarcodeComponentTest,
                            public testing::WithParamInterface<TCentringCase> {};

TEST_P(BarcodeCentringTest, CentredPictureOffsetTruncatesTowardZero) {
    const auto& row = GetParam();
    const TBitmap& picture = control.Picture();
    // The bounds follow the picture's real size, so the offset depends on the difference alone: -3
    // / 2 gives -1, where rounding down would give -2, and 5 / 2 gives 2.
    control.SetBounds(0, 0, picture.Width() + row.extraWidth, picture.Height() + row.extraWidth);
    ExpectPictureAt(*PaintedControl(), row.expectedOffset, row.expectedOffset);
}

// A 207-pixel picture in 204 pixels starts at -1; a 100-pixel one at 52.
INSTANTIATE_TEST_SUITE_P(Cases, BarcodeCentringTest,
                         testing::Values(TCentringCase{"LargerThanTheControl", -3, -1},
                                         TCentringCase{"SmallerThanTheControl", 104, 52},
                                         TCentringCase{"OddDifference", 5, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarcodeComponentTest, UncentredPictureStandsAtTheCornerOnTheBackgroundColour) {
    control.Barcode().SetBGColor(RGB(0, 200, 0));
    control.SetCenter(false);
    const TBitmap& picture = control.Picture();
    control.SetBounds(0, 0, picture.Width() + 30, picture.Height() + 20);
    ExpectPictureAt(*PaintedControl(), 0, 0);
    // Now the control is smaller than the picture, which still starts at the corner and is cut off
    // at the right and the bottom.
    control.SetBounds(0, 0, picture.Width() - 10, picture.Height() - 10);
    ExpectPictureAt(*PaintedControl(), 0, 0);
}

TEST_F(BarcodeComponentTest, BackgroundIsTheResolvedSystemColour) {
    control.Barcode().SetBGColor(vcl::clBtnFace);
    const TBitmap& picture = control.Picture();
    control.SetBounds(0, 0, picture.Width() + 40, picture.Height() + 40);
    const auto surface = PaintedControl();
    const vcl::TBitmap& painted = *surface;
    // The control is 40 pixels larger each way, so the centred picture starts at 20 and both
    // corners show the fill alone.
    EXPECT_EQ(Pixel(painted, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(painted, painted.Width() - 1, painted.Height() - 1),
              GetSysColor(COLOR_BTNFACE));
}

TEST_F(BarcodeComponentTest, FailingChangeKeepsThePictureAndPassesTheFailureOn) {
    // Picture() returns a reference to the control's own bitmap, which would always equal itself,
    // so the pixels are copied before the change.
    vcl::TBitmap before;
    before.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    before.SetWidth(control.Picture().Width());
    before.SetHeight(control.Picture().Height());
    for (int y = 0; y < before.Height(); ++y)
        std::memcpy(before.ScanLine(y), control.Picture().ScanLine(y),
                    static_cast<std::size_t>(before.Width()) * 3);
    // Clears any pending paint, so an area found below could come only from the failed change.
    UpdateWindow(form.Handle());
    EXPECT_THROW(control.Barcode().SetData(std::wstring(8000, L'A')), vcl::Exception);
    EXPECT_TRUE(SamePixels(control.Picture(), before));
    RECT area{};
    EXPECT_FALSE(UpdatePending(area));
    // The rejected text does not stay in the symbol object: the earlier data is back once the
    // exception has arrived.
    EXPECT_EQ(control.Barcode().Data(), L"123456789");
}

// ---------------------------------------------------------------- on a hidden panel

// The control on a panel that stays hidden, as the main window holds it.
class HiddenBarcodeComponentTest : public testing::Test {
protected:
    HiddenBarcodeComponentTest() {
        form.SetClientWidth(300);
        form.SetClientHeight(300);
        panel.SetBounds(0, 0, 250, 250);
        // Hidden before it gets its parent, so the control does not show until a test shows the
        // panel.
        panel.SetVisible(false);
        panel.SetParent(&form);
        control.SetBounds(10, 10, 204, 204);
        control.SetParent(&panel);
        form.Show();
        UpdateWindow(form.Handle());
    }

    // The picture the symbol object's settings give, rendered apart.
    static std::unique_ptr<TBitmap> Expected(TZBType type, const std::wstring& data) {
        // A fresh object for each picture, so the encodings the control has already made cannot
        // influence the result.
        TZintBarcode reference;
        reference.SetBarcodeType(type);
        reference.SetData(data);
        auto picture = std::make_unique<TBitmap>();
        reference.RenderToBitmap(*picture);
        return picture;
    }

    TTestApplication application;
    TPlainForm form{nullptr};
    vcl::TGroupBox& panel = form.CreateComponent<vcl::TGroupBox>();
    TPaintCountingBarcode& control = form.CreateComponent<TPaintCountingBarcode>();
};

TEST_F(HiddenBarcodeComponentTest, ChangesMarkNothingForPaintingAndThePictureReadIsTheLatest) {
    control.Barcode().SetBarcodeType(TZBType::tBARCODE_QRCODE);
    control.Barcode().SetData(L"first");
    control.Barcode().SetData(L"second");
    // The control stands on the panel, so a repaint request would appear in the panel's window and
    // not in the form's.
    EXPECT_FALSE(GetUpdateRect(panel.Handle(), nullptr, FALSE));
    // Each change replaced the raster of the one before, so this first read draws only the last.
    EXPECT_TRUE(SamePixels(control.Picture(), *Expected(TZBType::tBARCODE_QRCODE, L"second")));
}

TEST_F(HiddenBarcodeComponentTest, FailingChangeRaisesTheLibraryTextUndoesAndKeepsThePicture) {
    // The initial data consists of digits, which this type accepts, so only the write of letters
    // below fails.
    control.Barcode().SetBarcodeType(TZBType::tBARCODE_CODE11);
    EXPECT_TRUE(RaisesWithMessage<vcl::Exception>(
        [&] { control.Barcode().SetData(L"ABC"); },
        "Error 321: Invalid character in data (digits and \"-\" only)"));
    EXPECT_EQ(control.Barcode().Data(), L"123456789");
    // The picture kept is the one of the successful type change, not the one the control was
    // created with.
    EXPECT_TRUE(SamePixels(control.Picture(), *Expected(TZBType::tBARCODE_CODE11, L"123456789")));
}

// A stacked symbol grows by one row per encoding: drawing the waiting
// picture must not encode once more.
TEST_F(HiddenBarcodeComponentTest, StackedSymbolGainsOneRowPerChangeWhateverIsDrawn) {
    control.Barcode().SetShowHumanReadableText(false);
    const int rows = control.Barcode().Symbol().rows;
    control.Barcode().SetStacked(true);
    // Writing the property encodes once, which adds the one row.
    EXPECT_EQ(control.Barcode().Symbol().rows, rows + 1);
    // Draws the waiting raster and clears it, so the paint that follows finds nothing left to
    // draw. Neither step encodes, and the row count stays.
    control.Picture();
    panel.SetVisible(true);
    UpdateWindow(panel.Handle());
    EXPECT_EQ(control.Barcode().Symbol().rows, rows + 1);
}

TEST_F(HiddenBarcodeComponentTest, ShownPanelPaintsThePictureOfTheLastHiddenChange) {
    control.Barcode().SetData(L"while hidden");
    // Showing the panel changes nothing in the symbol object, so the raster waits until the
    // control is painted.
    panel.SetVisible(true);
    control.paints = 0;
    UpdateWindow(panel.Handle());
    EXPECT_EQ(control.paints, 1);
    // The type is not set in this test; CODE128 is the one a new symbol object starts with.
    EXPECT_TRUE(
        SamePixels(control.Picture(), *Expected(TZBType::tBARCODE_CODE128, L"while hidden")));
}

} // namespace
