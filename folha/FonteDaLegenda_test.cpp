#include "folha/FonteDaLegenda.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

TEST(FonteDaLegenda, IsAWholeTrueTypeFile) {
    const auto bytes = BytesDaFonte();
    ASSERT_GT(bytes.size(), 100000u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST(FonteDaLegenda, ReadsUtf8AsCharacters) {
    EXPECT_EQ(Caracteres("aé·日😀"), U"aé·日😀");
    // A byte that starts no valid sequence, and a sequence cut short.
    EXPECT_EQ(Caracteres("a\xff"
                         "b\xc3"),
              U"a\uFFFDb\uFFFD");
    EXPECT_EQ(Caracteres("\xe6\x97"
                         "c"),
              U"\uFFFD\uFFFDc");
}

// Our reading of the font's tables against the system's own: GDI loads the
// embedded bytes, as the window's preview does, and measures at one pixel a
// font unit, where the advances are the font's whole numbers.
class FonteDaLegendaNoGdi : public testing::Test {
protected:
    static constexpr int kEm = 2048; // DejaVu Sans' units per em

    void SetUp() override {
        const auto bytes = BytesDaFonte();
        DWORD fontes = 0;
        recurso_.Reset(AddFontMemResourceEx(const_cast<std::uint8_t*>(bytes.data()),
                                            static_cast<DWORD>(bytes.size()), nullptr, &fontes));
        ASSERT_TRUE(recurso_);
        ASSERT_EQ(fontes, 1u);
        fonte_.Reset(CreateFontW(-kEm, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 DEFAULT_PITCH, L"DejaVu Sans"));
        fonteNoDc_.emplace(dc_.Get(), fonte_.Get());
    }

    // Given back from the last up: the font leaves the context, then the
    // font, the context and the font's bytes go.
    vcl::TScopedHandle<HANDLE, RemoveFontMemResourceEx> recurso_;
    vcl::TScopedMemoryDc dc_{CreateCompatibleDC(nullptr)};
    vcl::TScopedGdiObject<HFONT> fonte_;
    std::optional<vcl::TScopedSelection> fonteNoDc_;
};

TEST_F(FonteDaLegendaNoGdi, MeasuresAsTheSystemDoes) {
    wchar_t face[64] = {};
    GetTextFaceW(dc_.Get(), 64, face);
    ASSERT_EQ(std::wstring(face), L"DejaVu Sans");
    const TFonteDaLegenda& fonte = TFonteDaLegenda::Embutida();
    for (const std::string texto : {"Unidade 1 · Atendimento 12", "Mesa 7 — Αθήνα, Ñandú",
                                    "www.example.com:8682 {}[]()", "WAVE fi ffl"}) {
        SCOPED_TRACE(texto);
        const std::wstring largo = vcl::Utf8ToWide(texto);
        SIZE medida{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc_.Get(), largo.data(), static_cast<int>(largo.size()),
                                          &medida));
        EXPECT_NEAR(fonte.LarguraEm(texto) * kEm, medida.cx, 0.5);
    }
    TEXTMETRICW metricas{};
    ASSERT_TRUE(GetTextMetricsW(dc_.Get(), &metricas));
    EXPECT_NEAR(fonte.Ascendente() * kEm, metricas.tmAscent, 1);
    EXPECT_NEAR(fonte.Descendente() * kEm, metricas.tmDescent, 1);
}

TEST_F(FonteDaLegendaNoGdi, MissesTheGlyphsTheSystemMisses) {
    const std::string texto = "Mesa 12 é · 日本 Ωμέγα ☃ 😀";
    const std::wstring largo = vcl::Utf8ToWide(texto);
    std::vector<WORD> glifos(largo.size());
    ASSERT_NE(GetGlyphIndicesW(dc_.Get(), largo.data(), static_cast<int>(largo.size()),
                               glifos.data(), GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    int faltam = 0;
    for (std::size_t i = 0; i < largo.size(); ++i)
        // A character beyond the basic plane comes as two halves: one missing glyph.
        if (glifos[i] == 0xFFFF && !(largo[i] >= 0xDC00 && largo[i] <= 0xDFFF))
            ++faltam;
    EXPECT_EQ(TFonteDaLegenda::Embutida().SemDesenho(texto), faltam);
    EXPECT_GE(faltam, 3); // 日, 本 and the face beyond the basic plane
}

} // namespace
