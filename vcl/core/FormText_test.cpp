#include "vcl/core/FormText.h"

#include "tests/support/Raises.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records the properties set on it, by name and integer value.
class TRecordedObject : public vcl::TPersistent {
public:
    const char* ClassName() const noexcept override { return "TRecordedObject"; }
    void SetPublishedProperty(std::string_view name, const vcl::TFormValue& value) override {
        set.emplace_back(std::string(name), value.AsInteger(name));
    }
    std::vector<std::pair<std::string, int>> set;
};

constexpr const char* kDescription = "object _fmMain: T_fmMain\n"
                                     "  Caption = 'x'\n"
                                     "  object grp: TGroupBox\n"
                                     "    object qrCode: TZintBarcodeComponent\n"
                                     "      Left = 30\n"
                                     "      Barcode.Option1 = -1\n"
                                     "      Barcode.Scale = 3\n"
                                     "      Font.Size = 8\n"
                                     "    end\n"
                                     "  end\n"
                                     "  object other: TZintBarcodeComponent\n"
                                     "    Barcode.Option1 = 4\n"
                                     "  end\n"
                                     "end\n";

TEST(PublishedObjectText, SetsOnlyTheNamedComponentsObjectInTheStoredOrder) {
    TRecordedObject object;
    vcl::ReadPublishedObjectText(kDescription, "qrCode", "Barcode", object);
    EXPECT_EQ(object.set,
              (std::vector<std::pair<std::string, int>>{{"Option1", -1}, {"Scale", 3}}));
}

TEST(PublishedObjectText, AMissingComponentOrABrokenDescriptionRaisesTheParserError) {
    TRecordedObject object;
    EXPECT_TRUE(RaisesWithMessage<vcl::EParserError>(
        [&] { vcl::ReadPublishedObjectText(kDescription, "qrCodes", "Barcode", object); },
        "Component qrCodes not found"));
    EXPECT_TRUE(RaisesWithMessage<vcl::EParserError>(
        [&] {
            vcl::ReadPublishedObjectText("object a: T\n  object qrCode: X\n  Barcode.Scale 3\n",
                                         "qrCode", "Barcode", object);
        },
        "'=' expected on line 3"));
}

} // namespace
