// The barcode symbol object: one libzint symbol record with typed properties,
// one change listener, and encoding into the library's raster.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/Graphics.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TBitmap;
// The library's symbol record; only the binding's sources see its fields.
struct zint_symbol;

// A failed encoding: the library's error text as the message, and the
// result number the library gave. Its class name stays "Exception", the
// name the binding's failures have always shown.
class EZintError : public vcl::Exception {
public:
    // Inlined, so that the address the base records is the code that raised.
    __attribute__((always_inline)) EZintError(std::string message, int result)
        : vcl::Exception(std::move(message)), result_(result) {}

    int Result() const noexcept { return result_; }

private:
    int result_;
};

// A side of a rendering: the whole number nearest to side times scale, the
// product formed exactly in double, a tie going to the even number. Raises
// vcl::EInvalidOperation when the result is no 32-bit number.
std::int32_t ScaledSide(std::int32_t side, float scale);

// The symbologies offered, each tied to one library symbology number.
enum class TZBType : std::uint8_t {
    tBARCODE_CODE11,
    tBARCODE_C25MATRIX,
    tBARCODE_C25INTER,
    tBARCODE_C25IATA,
    tBARCODE_C25LOGIC,
    tBARCODE_C25IND,
    tBARCODE_CODE39,
    tBARCODE_EXCODE39,
    tBARCODE_EANX,
    tBARCODE_EAN128,
    tBARCODE_CODABAR,
    tBARCODE_CODE128,
    tBARCODE_DPLEIT,
    tBARCODE_DPIDENT,
    tBARCODE_CODE16K,
    tBARCODE_CODE49,
    tBARCODE_CODE93,
    tBARCODE_FLAT,
    tBARCODE_RSS14,
    tBARCODE_RSS_LTD,
    tBARCODE_RSS_EXP,
    tBARCODE_TELEPEN,
    tBARCODE_UPCA,
    tBARCODE_UPCE,
    tBARCODE_POSTNET,
    tBARCODE_MSI_PLESSEY,
    tBARCODE_FIM,
    tBARCODE_LOGMARS,
    tBARCODE_PHARMA,
    tBARCODE_PZN,
    tBARCODE_PHARMA_TWO,
    tBARCODE_PDF417,
    tBARCODE_PDF417TRUNC,
    tBARCODE_MAXICODE,
    tBARCODE_QRCODE,
    tBARCODE_CODE128B,
    tBARCODE_AUSPOST,
    tBARCODE_AUSREPLY,
    tBARCODE_AUSROUTE,
    tBARCODE_AUSREDIRECT,
    tBARCODE_ISBNX,
    tBARCODE_RM4SCC,
    tBARCODE_DATAMATRIX,
    tBARCODE_EAN14,
    tBARCODE_CODABLOCKF,
    tBARCODE_NVE18,
    tBARCODE_JAPANPOST,
    tBARCODE_KOREAPOST,
    tBARCODE_RSS14STACK,
    tBARCODE_RSS14STACK_OMNI,
    tBARCODE_RSS_EXPSTACK,
    tBARCODE_PLANET,
    tBARCODE_MICROPDF417,
    tBARCODE_ONECODE,
    tBARCODE_PLESSEY,
    tBARCODE_TELEPEN_NUM,
    tBARCODE_ITF14,
    tBARCODE_KIX,
    tBARCODE_AZTEC,
    tBARCODE_DAFT,
    tBARCODE_MICROQR,
    tBARCODE_HIBC_128,
    tBARCODE_HIBC_39,
    tBARCODE_HIBC_DM,
    tBARCODE_HIBC_QR,
    tBARCODE_HIBC_PDF,
    tBARCODE_HIBC_MICPDF,
    tBARCODE_HIBC_BLOCKF,
    tBARCODE_HIBC_AZTEC,
    tBARCODE_AZRUNE,
    tBARCODE_CODE32,
    tBARCODE_EANX_CC,
    tBARCODE_EAN128_CC,
    tBARCODE_RSS14_CC,
    tBARCODE_RSS_LTD_CC,
    tBARCODE_RSS_EXP_CC,
    tBARCODE_UPCA_CC,
    tBARCODE_UPCE_CC,
    tBARCODE_RSS14STACK_CC,
    tBARCODE_RSS14_OMNI_CC,
    tBARCODE_RSS_EXPSTACK_CC,
    tBARCODE_CHANNEL,
    tBARCODE_CODEONE,
    tBARCODE_GRIDMATRIX,
};

enum class TZBRotation : std::uint8_t { r0, r90, r180, r270 };

// A copy of the library's raster as one encoding left it, with the scale it
// is drawn at: a picture whose drawing can wait.
struct TZintRaster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<unsigned char> pixels; // rows of width * 3 bytes, top row first
    float scale = 1.0f;
};

// The modules of one encoding, as the library laid them out: rows of width
// modules, top row first, 1 for a dark module.
struct TZintModules {
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> dark;
};

enum class TZBOutputOption : std::uint8_t {
    tBARCODE_NO_ASCII,
    tBARCODE_BIND,
    tBARCODE_BOX,
    tREADER_INIT,
    tSMALL_TEXT,
};

// A set of output options: bit n stands for the option of ordinal n.
class TZBOutputOptions {
public:
    constexpr TZBOutputOptions() = default;
    constexpr TZBOutputOptions(std::initializer_list<TZBOutputOption> options) {
        for (auto option : options)
            Include(option);
    }
    constexpr void Include(TZBOutputOption option) { bits_ |= Bit(option); }
    constexpr bool Contains(TZBOutputOption option) const { return (bits_ & Bit(option)) != 0; }
    constexpr bool operator==(const TZBOutputOptions&) const = default;

private:
    static constexpr std::uint8_t Bit(TZBOutputOption option) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(option));
    }
    std::uint8_t bits_ = 0;
};

class TZintBarcode : public vcl::TPersistent {
public:
    // Raises vcl::Exception "Can not create internal symbol structure" when
    // the library cannot make its record.
    TZintBarcode();
    ~TZintBarcode() override;

    const char* ClassName() const noexcept override { return "TZintBarcode"; }

    // Copies every published property from another symbol object and notifies once.
    void Assign(const vcl::TPersistent* source) override;
    void SetPublishedProperty(std::string_view name, const vcl::TFormValue& value) override;

    TZBType BarcodeType() const;
    void SetBarcodeType(TZBType type);
    std::wstring Data() const;
    void SetData(const std::wstring& data);
    float Scale() const { return scale_; }
    void SetScale(float scale);
    std::int32_t Height() const;
    void SetHeight(std::int32_t height);
    std::int32_t BorderWidth() const;
    void SetBorderWidth(std::int32_t width);
    TZBOutputOptions OutputOptions() const;
    void SetOutputOptions(TZBOutputOptions options);
    vcl::TColor FGColor() const { return GetColor(0); }
    void SetFGColor(vcl::TColor color) { SetColor(0, color); }
    vcl::TColor BGColor() const { return GetColor(1); }
    void SetBGColor(vcl::TColor color) { SetColor(1, color); }
    std::int32_t Option1() const { return GetOption(1); }
    void SetOption1(std::int32_t value) { SetOption(1, value); }
    std::int32_t Option2() const { return GetOption(2); }
    void SetOption2(std::int32_t value) { SetOption(2, value); }
    std::int32_t Option3() const { return GetOption(3); }
    void SetOption3(std::int32_t value) { SetOption(3, value); }
    TZBRotation Rotation() const { return rotation_; }
    void SetRotation(TZBRotation rotation);
    std::string Primary() const;
    void SetPrimary(const std::string& primary);
    bool ShowHumanReadableText() const;
    void SetShowHumanReadableText(bool show);
    bool Stacked() const { return stacked_; }
    void SetStacked(bool stacked);

    const vcl::TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(vcl::TNotifyEvent handler) { onChange_ = std::move(handler); }

    // Encodes the data and leaves the raster, enlarged by Scale, in destination.
    void RenderToBitmap(TBitmap& destination);
    // Encodes the data and gives a copy of its raster to draw later. Fails
    // as RenderToBitmap does, the size at this Scale included.
    TZintRaster EncodeToRaster();
    // Draws a raster into destination as RenderToBitmap drew it when encoded.
    void DrawRaster(const TZintRaster& raster, TBitmap& destination);
    // Encodes the data into its modules only, with no raster (the
    // rotation, which only turns the raster, does not apply). Fails as
    // RenderToBitmap does.
    TZintModules EncodeToModules();

    // The library record, for reading its raster after encoding.
    const zint_symbol& Symbol() const;

    struct SymbolDeleter {
        void operator()(zint_symbol* symbol) const noexcept;
    };
    using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;
    // A library record of its own with this object's settings, as Assign
    // copies them (those the record keeps), for code that drives the library
    // itself.
    SymbolPtr CopySymbol() const;

protected:
    void NotifyChange();
    void AllocateSymbol();
    void ReleaseSymbol() noexcept;
    void ResetSymbol();
    void EncodeData();
    // Raises EZintError with the library's text when the result is a failure.
    void RaiseOnEncodeError(int result) const;
    std::string ReadErrorText() const;

private:
    // Every byte of the record that the library reads (the fields before its
    // outputs), the data and the rotation angle.
    struct TEncodingInputs {
        std::vector<unsigned char> record;
        std::string data;
        int angle = 0;
        bool operator==(const TEncodingInputs&) const = default;
    };
    TEncodingInputs CurrentInputs() const;
    int RotationAngle() const;
    void StretchRaster(std::int32_t width, std::int32_t height, const unsigned char* pixels,
                       float scale, TBitmap& destination);

    vcl::TColor GetColor(int index) const;
    void SetColor(int index, vcl::TColor color);
    std::int32_t GetOption(int index) const;
    void SetOption(int index, std::int32_t value);

    SymbolPtr symbol_;
    // The inputs of the last encoding, while the record still holds its
    // result and encoding them again would change nothing in the record.
    std::optional<TEncodingInputs> lastEncoding_;
    // The raster as a bitmap on its way to the destination, kept between renderings.
    std::unique_ptr<TBitmap> rasterBitmap_;
    std::string data_; // UTF-8
    TZBRotation rotation_ = TZBRotation::r0;
    vcl::TNotifyEvent onChange_;
    bool stacked_ = false;
    float scale_ = 1.0f;
};
