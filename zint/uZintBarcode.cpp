#include "zint/uZintBarcode.h"

#include "zint/uBitMapOverriden.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

#include <zint.h>

namespace {

// One row per member, in ordinal order: the member, the library's number for
// it and its identifier in a window description. Both directions use it.
struct TTypeRow {
    TZBType member;
    int number;
    std::string_view identifier;
};

#define ZB_TYPE(member, number)                                                                    \
    { TZBType::member, number, #member }
constexpr TTypeRow kTypeTable[] = {
    ZB_TYPE(tBARCODE_CODE11, 1),
    ZB_TYPE(tBARCODE_C25MATRIX, 2),
    ZB_TYPE(tBARCODE_C25INTER, 3),
    ZB_TYPE(tBARCODE_C25IATA, 4),
    ZB_TYPE(tBARCODE_C25LOGIC, 6),
    ZB_TYPE(tBARCODE_C25IND, 7),
    ZB_TYPE(tBARCODE_CODE39, 8),
    ZB_TYPE(tBARCODE_EXCODE39, 9),
    ZB_TYPE(tBARCODE_EANX, 13),
    ZB_TYPE(tBARCODE_EAN128, 16),
    ZB_TYPE(tBARCODE_CODABAR, 18),
    ZB_TYPE(tBARCODE_CODE128, 20),
    ZB_TYPE(tBARCODE_DPLEIT, 21),
    ZB_TYPE(tBARCODE_DPIDENT, 22),
    ZB_TYPE(tBARCODE_CODE16K, 23),
    ZB_TYPE(tBARCODE_CODE49, 24),
    ZB_TYPE(tBARCODE_CODE93, 25),
    ZB_TYPE(tBARCODE_FLAT, 28),
    ZB_TYPE(tBARCODE_RSS14, 29),
    ZB_TYPE(tBARCODE_RSS_LTD, 30),
    ZB_TYPE(tBARCODE_RSS_EXP, 31),
    ZB_TYPE(tBARCODE_TELEPEN, 32),
    ZB_TYPE(tBARCODE_UPCA, 34),
    ZB_TYPE(tBARCODE_UPCE, 37),
    ZB_TYPE(tBARCODE_POSTNET, 40),
    ZB_TYPE(tBARCODE_MSI_PLESSEY, 47),
    ZB_TYPE(tBARCODE_FIM, 49),
    ZB_TYPE(tBARCODE_LOGMARS, 50),
    ZB_TYPE(tBARCODE_PHARMA, 51),
    ZB_TYPE(tBARCODE_PZN, 52),
    ZB_TYPE(tBARCODE_PHARMA_TWO, 53),
    ZB_TYPE(tBARCODE_PDF417, 55),
    ZB_TYPE(tBARCODE_PDF417TRUNC, 56),
    ZB_TYPE(tBARCODE_MAXICODE, 57),
    ZB_TYPE(tBARCODE_QRCODE, 58),
    ZB_TYPE(tBARCODE_CODE128B, 60),
    ZB_TYPE(tBARCODE_AUSPOST, 63),
    ZB_TYPE(tBARCODE_AUSREPLY, 66),
    ZB_TYPE(tBARCODE_AUSROUTE, 67),
    ZB_TYPE(tBARCODE_AUSREDIRECT, 68),
    ZB_TYPE(tBARCODE_ISBNX, 69),
    ZB_TYPE(tBARCODE_RM4SCC, 70),
    ZB_TYPE(tBARCODE_DATAMATRIX, 71),
    ZB_TYPE(tBARCODE_EAN14, 72),
    ZB_TYPE(tBARCODE_CODABLOCKF, 74),
    ZB_TYPE(tBARCODE_NVE18, 75),
    ZB_TYPE(tBARCODE_JAPANPOST, 76),
    ZB_TYPE(tBARCODE_KOREAPOST, 77),
    ZB_TYPE(tBARCODE_RSS14STACK, 79),
    ZB_TYPE(tBARCODE_RSS14STACK_OMNI, 80),
    ZB_TYPE(tBARCODE_RSS_EXPSTACK, 81),
    ZB_TYPE(tBARCODE_PLANET, 82),
    ZB_TYPE(tBARCODE_MICROPDF417, 84),
    ZB_TYPE(tBARCODE_ONECODE, 85),
    ZB_TYPE(tBARCODE_PLESSEY, 86),
    ZB_TYPE(tBARCODE_TELEPEN_NUM, 87),
    ZB_TYPE(tBARCODE_ITF14, 89),
    ZB_TYPE(tBARCODE_KIX, 90),
    ZB_TYPE(tBARCODE_AZTEC, 92),
    ZB_TYPE(tBARCODE_DAFT, 93),
    ZB_TYPE(tBARCODE_MICROQR, 97),
    ZB_TYPE(tBARCODE_HIBC_128, 98),
    ZB_TYPE(tBARCODE_HIBC_39, 99),
    ZB_TYPE(tBARCODE_HIBC_DM, 102),
    ZB_TYPE(tBARCODE_HIBC_QR, 104),
    ZB_TYPE(tBARCODE_HIBC_PDF, 106),
    ZB_TYPE(tBARCODE_HIBC_MICPDF, 108),
    ZB_TYPE(tBARCODE_HIBC_BLOCKF, 110),
    ZB_TYPE(tBARCODE_HIBC_AZTEC, 112),
    ZB_TYPE(tBARCODE_AZRUNE, 128),
    ZB_TYPE(tBARCODE_CODE32, 129),
    ZB_TYPE(tBARCODE_EANX_CC, 130),
    ZB_TYPE(tBARCODE_EAN128_CC, 131),
    ZB_TYPE(tBARCODE_RSS14_CC, 132),
    ZB_TYPE(tBARCODE_RSS_LTD_CC, 133),
    ZB_TYPE(tBARCODE_RSS_EXP_CC, 134),
    ZB_TYPE(tBARCODE_UPCA_CC, 135),
    ZB_TYPE(tBARCODE_UPCE_CC, 136),
    ZB_TYPE(tBARCODE_RSS14STACK_CC, 137),
    ZB_TYPE(tBARCODE_RSS14_OMNI_CC, 138),
    ZB_TYPE(tBARCODE_RSS_EXPSTACK_CC, 139),
    ZB_TYPE(tBARCODE_CHANNEL, 140),
    ZB_TYPE(tBARCODE_CODEONE, 141),
    ZB_TYPE(tBARCODE_GRIDMATRIX, 142),
};
#undef ZB_TYPE

constexpr bool RowsInOrdinalOrder() {
    for (std::size_t i = 0; i < std::size(kTypeTable); ++i)
        if (static_cast<std::size_t>(kTypeTable[i].member) != i)
            return false;
    return true;
}
static_assert(RowsInOrdinalOrder(), "the type table is indexed by ordinal");
static_assert(std::size(kTypeTable) == static_cast<std::size_t>(TZBType::tBARCODE_GRIDMATRIX) + 1,
              "every type has its row");

struct TOptionRow {
    TZBOutputOption member;
    int flag;
    std::string_view identifier;
};

constexpr TOptionRow kOptionTable[] = {
    {TZBOutputOption::tBARCODE_NO_ASCII, BARCODE_NO_ASCII, "tBARCODE_NO_ASCII"},
    {TZBOutputOption::tBARCODE_BIND, BARCODE_BIND, "tBARCODE_BIND"},
    {TZBOutputOption::tBARCODE_BOX, BARCODE_BOX, "tBARCODE_BOX"},
    {TZBOutputOption::tREADER_INIT, READER_INIT, "tREADER_INIT"},
    {TZBOutputOption::tSMALL_TEXT, SMALL_TEXT, "tSMALL_TEXT"},
};

struct TRotationRow {
    TZBRotation member;
    int angle;
    std::string_view identifier;
};

constexpr TRotationRow kRotationTable[] = {
    {TZBRotation::r0, 0, "r0"},
    {TZBRotation::r90, 90, "r90"},
    {TZBRotation::r180, 180, "r180"},
    {TZBRotation::r270, 270, "r270"},
};

// The longest Primary text: the record's field also holds the terminating zero.
constexpr std::size_t kMaxPrimaryLength = sizeof(zint_symbol::primary) - 1;

// A fixed text field of the record: its text runs to the first zero byte.
template <std::size_t N> std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies text and its terminating zero into a field that is known to hold it.
template <std::size_t N> void CopyToField(char (&field)[N], std::string_view text) {
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
}

// Runs the handler; on failure puts the old value back before the failure
// goes on to the caller.
template <typename T, typename Notify>
void NotifyOrUndo(T& slot, const T& previous, Notify notify) {
    try {
        notify();
    } catch (...) {
        slot = previous;
        throw;
    }
}

TZBOutputOptions ReadOutputOptions(const vcl::TFormValue& value, std::string_view property) {
    TZBOutputOptions options;
    for (const std::string& identifier : value.AsSet(property))
        options.Include(vcl::IdentifierMember(kOptionTable, identifier, property));
    return options;
}

// One row per published property, in the order Assign copies them: its name
// in a window description, how a description's value is written into it, and
// how it is copied from another symbol object. Reading a description,
// Assign, and through Assign every copy of the settings go by this one list.
struct TPropertyRow {
    std::string_view name;
    void (*write)(TZintBarcode& barcode, const vcl::TFormValue& value, std::string_view name);
    void (*copy)(TZintBarcode& barcode, const TZintBarcode& source);
};

// The row of the property Name (read by Name(), written by SetName), whose
// description value v under the name n is `read`.
// clang-format off
#define ZB_PROPERTY(Name, read)                                                                    \
    {#Name,                                                                                        \
     [](TZintBarcode& b, const vcl::TFormValue& v, std::string_view n) { b.Set##Name(read); },     \
     [](TZintBarcode& b, const TZintBarcode& source) { b.Set##Name(source.Name()); }}
// clang-format on
const TPropertyRow kPublishedProperties[] = {
    ZB_PROPERTY(BarcodeType, vcl::ReadIdentifier(kTypeTable, v, n)),
    ZB_PROPERTY(Data, v.AsText(n)),
    ZB_PROPERTY(Scale, static_cast<float>(v.AsFloat(n))),
    ZB_PROPERTY(Height, v.AsInteger(n)),
    ZB_PROPERTY(BorderWidth, v.AsInteger(n)),
    ZB_PROPERTY(OutputOptions, ReadOutputOptions(v, n)),
    ZB_PROPERTY(FGColor, vcl::ReadColor(v, n)),
    ZB_PROPERTY(BGColor, vcl::ReadColor(v, n)),
    ZB_PROPERTY(Option1, v.AsInteger(n)),
    ZB_PROPERTY(Option2, v.AsInteger(n)),
    ZB_PROPERTY(Option3, v.AsInteger(n)),
    ZB_PROPERTY(Rotation, vcl::ReadIdentifier(kRotationTable, v, n)),
    ZB_PROPERTY(Primary, v.AsAnsiText(n)),
    ZB_PROPERTY(ShowHumanReadableText, v.AsBoolean(n)),
    ZB_PROPERTY(Stacked, v.AsBoolean(n)),
};
#undef ZB_PROPERTY

// Clears a symbol object's handler for as long as it lives, then puts it back.
class TDetachedHandler {
public:
    explicit TDetachedHandler(TZintBarcode& barcode)
        : barcode_(barcode), handler_(barcode.OnChange()) {
        barcode_.SetOnChange(nullptr);
    }
    ~TDetachedHandler() { barcode_.SetOnChange(std::move(handler_)); }
    TDetachedHandler(const TDetachedHandler&) = delete;
    TDetachedHandler& operator=(const TDetachedHandler&) = delete;

private:
    TZintBarcode& barcode_;
    vcl::TNotifyEvent handler_;
};

} // namespace

void TZintBarcode::SymbolDeleter::operator()(zint_symbol* symbol) const noexcept {
    ZBarcode_Delete(symbol);
}

TZintBarcode::TZintBarcode() {
    AllocateSymbol();
    stacked_ = false;
    scale_ = 1.0f;
    symbol_->show_hrt = 1;
    symbol_->input_mode = UNICODE_MODE;
    rotation_ = TZBRotation::r0;
    SetData(L"123456789");
}

TZintBarcode::~TZintBarcode() {
    ReleaseSymbol();
}

const zint_symbol& TZintBarcode::Symbol() const {
    return *symbol_;
}

TZintBarcode::SymbolPtr TZintBarcode::CopySymbol() const {
    TZintBarcode copy;
    copy.Assign(this);
    return std::move(copy.symbol_);
}

void TZintBarcode::AllocateSymbol() {
    lastEncoding_.reset();
    symbol_.reset(ZBarcode_Create());
    if (!symbol_)
        throw vcl::Exception("Can not create internal symbol structure");
}

void TZintBarcode::ReleaseSymbol() noexcept {
    lastEncoding_.reset();
    symbol_.reset();
}

void TZintBarcode::ResetSymbol() {
    lastEncoding_.reset();
    if (symbol_)
        ZBarcode_Clear(symbol_.get());
}

void TZintBarcode::NotifyChange() {
    if (onChange_)
        onChange_(this);
}

TZBType TZintBarcode::BarcodeType() const {
    for (const auto& row : kTypeTable)
        if (row.number == symbol_->symbology)
            return row.member;
    // Only numbers of the table are ever written, and the library's own
    // default is one of them; anything else reads as that default.
    return TZBType::tBARCODE_CODE128;
}

void TZintBarcode::SetBarcodeType(TZBType type) {
    const int previous = symbol_->symbology;
    const std::size_t ordinal = static_cast<std::size_t>(type) & 0x7F;
    if (ordinal < std::size(kTypeTable))
        symbol_->symbology = kTypeTable[ordinal].number;
    NotifyOrUndo(symbol_->symbology, previous, [this] { NotifyChange(); });
}

std::wstring TZintBarcode::Data() const {
    return vcl::Utf8ToWide(data_);
}

void TZintBarcode::SetData(const std::wstring& data) {
    const std::string previous = data_;
    data_ = vcl::WideToUtf8(data);
    NotifyOrUndo(data_, previous, [this] { NotifyChange(); });
}

void TZintBarcode::SetScale(float scale) {
    scale_ = scale;
    NotifyChange();
}

// The record keeps the height as a float; the property is a whole number.
std::int32_t TZintBarcode::Height() const {
    return static_cast<std::int32_t>(std::lround(symbol_->height));
}

void TZintBarcode::SetHeight(std::int32_t height) {
    symbol_->height = static_cast<float>(height);
    NotifyChange();
}

std::int32_t TZintBarcode::BorderWidth() const {
    return symbol_->border_width;
}

void TZintBarcode::SetBorderWidth(std::int32_t width) {
    symbol_->border_width = width;
    NotifyChange();
}

TZBOutputOptions TZintBarcode::OutputOptions() const {
    TZBOutputOptions options;
    for (const auto& row : kOptionTable)
        if ((symbol_->output_options & row.flag) == row.flag)
            options.Include(row.member);
    return options;
}

void TZintBarcode::SetOutputOptions(TZBOutputOptions options) {
    symbol_->output_options = 0;
    for (const auto& row : kOptionTable)
        if (options.Contains(row.member))
            symbol_->output_options |= row.flag;
    NotifyChange();
}

vcl::TColor TZintBarcode::GetColor(int index) const {
    const std::string text = FieldText(index == 0 ? symbol_->fgcolour : symbol_->bgcolour);
    return vcl::StrToInt("$" + text);
}

void TZintBarcode::SetColor(int index, vcl::TColor color) {
    // 0x00BBGGRR written as it stands: the library's raster then comes out in
    // the bitmap's blue, green, red byte order. At most eight digits: they fit.
    const std::string text = vcl::Format("%.6X", static_cast<unsigned>(vcl::ColorToRGB(color)));
    CopyToField(index == 0 ? symbol_->fgcolour : symbol_->bgcolour, text);
    NotifyChange();
}

std::int32_t TZintBarcode::GetOption(int index) const {
    switch (index) {
    case 1:
        return symbol_->option_1;
    case 2:
        return symbol_->option_2;
    default:
        return symbol_->option_3;
    }
}

void TZintBarcode::SetOption(int index, std::int32_t value) {
    switch (index) {
    case 1:
        symbol_->option_1 = value;
        break;
    case 2:
        symbol_->option_2 = value;
        break;
    default:
        symbol_->option_3 = value;
        break;
    }
}

void TZintBarcode::SetRotation(TZBRotation rotation) {
    rotation_ = rotation;
    NotifyChange();
}

std::string TZintBarcode::Primary() const {
    return FieldText(symbol_->primary);
}

void TZintBarcode::SetPrimary(const std::string& primary) {
    if (primary.size() > kMaxPrimaryLength)
        throw vcl::Exception("Primary text is longer than 127 characters");
    CopyToField(symbol_->primary, primary);
    NotifyChange();
}

bool TZintBarcode::ShowHumanReadableText() const {
    return symbol_->show_hrt == 1;
}

void TZintBarcode::SetShowHumanReadableText(bool show) {
    symbol_->show_hrt = show ? 1 : 0;
    NotifyChange();
}

void TZintBarcode::SetStacked(bool stacked) {
    stacked_ = stacked;
    NotifyChange();
}

void TZintBarcode::Assign(const vcl::TPersistent* source) {
    const auto* barcode = dynamic_cast<const TZintBarcode*>(source);
    if (barcode == nullptr) {
        vcl::TPersistent::Assign(source);
        return;
    }
    {
        // Every copy would notify: the handler is away until all are in.
        TDetachedHandler detached(*this);
        for (const TPropertyRow& property : kPublishedProperties)
            property.copy(*this, *barcode);
    }
    NotifyChange();
}

void TZintBarcode::SetPublishedProperty(std::string_view name, const vcl::TFormValue& value) {
    if (!vcl::SetPropertyFromTable(kPublishedProperties, *this, name, value))
        vcl::TPersistent::SetPublishedProperty(name, value);
}

int TZintBarcode::RotationAngle() const {
    for (const auto& row : kRotationTable)
        if (row.member == rotation_)
            return row.angle;
    return 0;
}

TZintBarcode::TEncodingInputs TZintBarcode::CurrentInputs() const {
    TEncodingInputs inputs;
    const auto* record = reinterpret_cast<const unsigned char*>(symbol_.get());
    inputs.record.assign(record, record + offsetof(zint_symbol, text));
    inputs.data = data_;
    inputs.angle = RotationAngle();
    return inputs;
}

// An encoding of exactly the inputs of the last one, which left them as it
// found them, would give the same raster and the same record: it is skipped.
// A stacked symbol is always encoded, since its earlier rows are inputs too.
void TZintBarcode::EncodeData() {
    TEncodingInputs inputs = CurrentInputs();
    if (!stacked_ && lastEncoding_ == inputs)
        return;
    lastEncoding_.reset();
    // A stacked symbol keeps the rows of earlier encodings: the library adds
    // the new one below them.
    if (!stacked_)
        ResetSymbol();
    const int result = ZBarcode_Encode_and_Buffer(
        symbol_.get(), reinterpret_cast<const unsigned char*>(inputs.data.c_str()),
        static_cast<int>(inputs.data.size()), inputs.angle);
    RaiseOnEncodeError(result);
    if (!stacked_ && CurrentInputs() == inputs)
        lastEncoding_ = std::move(inputs);
}

void TZintBarcode::RaiseOnEncodeError(int result) const {
    // 1 to 4 are warnings: the raster is there. 10 is the library's file
    // error, which a raster in memory cannot meet. Every other number from 5
    // up, those of newer libraries above 11 included, is a failed encoding.
    const bool failed = result >= ZINT_ERROR && result != ZINT_ERROR_FILE_ACCESS;
    if (failed)
        throw EZintError(ReadErrorText(), result);
}

std::string TZintBarcode::ReadErrorText() const {
    return FieldText(symbol_->errtxt);
}
