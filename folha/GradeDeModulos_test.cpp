/*
 * Checks that LerGradeDeModulos recovers the module grid from an image and refuses a spoiled one
 * with the right message. The fixture runs a batch and keeps one of its images as a known good
 * sample. PixelsDaGrade goes the opposite way to the reader, from grid to pixels, so a grid read
 * from the sample can be redrawn at another module size and border and read again. The refusal
 * cases redraw it likewise, damage the pixels and compare the exception's message.
 */
#include "folha/GradeDeModulos.h"

#include "atendimento/Atendimento.h"
#include "tests/support/Raises.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/Classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_files::TTempFolder;

vcl::TBmpImage LerArquivo(const std::string& arquivo) {
    vcl::TFileStream leitura(arquivo, vcl::TFileMode::fmOpenRead);
    return vcl::ReadBmp(leitura);
}

// The image of a grid: `modulo` pixels a module and `borda` white pixels
// around it, as pixels one can spoil.
struct TPixels {
    int largura = 0, altura = 0;
    std::vector<std::uint8_t> bgr;

    // Writes the same value to the pixel's three bytes, so 0 and 0xFF give true black and white.
    // Coordinates count from the image's corner, border included, and are not checked.
    void Pintar(int x, int y, std::uint8_t valor) {
        for (int i = 0; i < 3; ++i)
            bgr[static_cast<std::size_t>((y * largura + x) * 3 + i)] = valor;
    }
    // Takes the pixel's first byte for its value, so it expects a neutral pixel: 0 becomes 0xFF
    // and 0xFF becomes 0.
    void Inverter(int x, int y) {
        Pintar(
            x, y,
            static_cast<std::uint8_t>(0xFF - bgr[static_cast<std::size_t>((y * largura + x) * 3)]));
    }
    vcl::TBmpImage Imagem() const { return vcl::TBmpImage(largura, altura, bgr); }
};

// A 21-module grid at 4 pixels a module with a border of 8 gives 21 * 4 + 16 = 100 pixels a side,
// and the symbol's first pixel lands at (8, 8).
TPixels PixelsDaGrade(const TGradeDeModulos& grade, int modulo, int borda) {
    TPixels pixels;
    pixels.largura = pixels.altura = grade.Lado() * modulo + 2 * borda;
    pixels.bgr.assign(static_cast<std::size_t>(pixels.largura * pixels.altura * 3), 0xFF);
    for (int y = 0; y < grade.Lado() * modulo; ++y)
        for (int x = 0; x < grade.Lado() * modulo; ++x)
            if (grade.Escuro(y / modulo, x / modulo))
                pixels.Pintar(borda + x, borda + y, 0);
    return pixels;
}

// GradeRecusada inherits the static set-up and tear-down, so GoogleTest runs them for that suite
// too, and each suite makes its own image.
class TesteDaGrade : public ::testing::Test {
protected:
    // One image of the batch's own making.
    static void SetUpTestSuite() {
        // Declared before the window, so the folder object is destroyed after it.
        TTempFolder pasta;
        TInMemoryWindow lote(pasta.Path());
        lote.RunBatch(1, 12, 12);
        const std::string arquivo =
            pasta.Path() + "QRCodes\\" + NomeDoAtendimento(lote.dominio, 1, 12);
        imagem_.emplace(LerArquivo(arquivo));
    }
    static void TearDownTestSuite() { imagem_.reset(); }

    static std::optional<vcl::TBmpImage> imagem_;
};

std::optional<vcl::TBmpImage> TesteDaGrade::imagem_;

TEST_F(TesteDaGrade, TheBatchImageIsItsGridAtSixPixelsAModule) {
    const TGradeDeModulos grade = LerGradeDeModulos(*imagem_);
    // The window's symbol has no border: the image is the grid, the
    // library's 2 pixels a module enlarged 3 times.
    constexpr int kModulo = 6;
    EXPECT_EQ(grade.Lado() * kModulo, imagem_->Width());
    EXPECT_EQ((grade.Lado() - 21) % 4, 0);
    for (int y = 0; y < imagem_->Height(); ++y)
        for (int x = 0; x < imagem_->Width(); ++x)
            ASSERT_EQ(imagem_->Row(y)[x * 3] == 0, grade.Escuro(y / kModulo, x / kModulo))
                << "pixel " << x << ", " << y;
}

TEST_F(TesteDaGrade, AnyModuleSizeAndWhiteBorderReadsToTheSameGrid) {
    const TGradeDeModulos grade = LerGradeDeModulos(*imagem_);
    // Borders of 7 at 2 pixels a module and of 1 at 5 are no whole number of modules: the grid has
    // to be counted from the symbol's box, not from the image's edge.
    for (const auto& [modulo, borda] : {std::pair{1, 0}, std::pair{2, 7}, std::pair{5, 1}}) {
        SCOPED_TRACE("module " + std::to_string(modulo) + ", border " + std::to_string(borda));
        const TGradeDeModulos lida =
            LerGradeDeModulos(PixelsDaGrade(grade, modulo, borda).Imagem());
        // Stops here on a different size, since the loops below index both grids with one range.
        ASSERT_EQ(lida.Lado(), grade.Lado());
        for (int l = 0; l < grade.Lado(); ++l)
            for (int c = 0; c < grade.Lado(); ++c)
                ASSERT_EQ(lida.Escuro(l, c), grade.Escuro(l, c)) << l << ", " << c;
    }
}

// `nome` becomes part of the GoogleTest name, so it must be unique and made of letters and digits;
// `motivo` is the message the reader has to raise.
struct TImagemEstranha {
    const char* nome;
    std::function<void(TPixels&, int modulo)> estragar;
    const char* motivo;
};

class GradeRecusada : public TesteDaGrade, public ::testing::WithParamInterface<TImagemEstranha> {};

TEST_P(GradeRecusada, NamingWhatIsWrong) {
    const TGradeDeModulos grade = LerGradeDeModulos(*imagem_);
    constexpr int kModulo = 4;
    TPixels pixels = PixelsDaGrade(grade, kModulo, 8);
    GetParam().estragar(pixels, kModulo);
    EXPECT_TRUE(RaisesWithMessage<EImagemDesconhecida>([&] { LerGradeDeModulos(pixels.Imagem()); },
                                                       GetParam().motivo));
}

// The reader stops at its first failed check, so a case must pass the checks that come before the
// one it aims at. The damage counts on the border of 8 that the test draws: 8 + 10 * m is the
// first pixel of module 10.
INSTANTIATE_TEST_SUITE_P(
    Imagens, GradeRecusada,
    ::testing::Values(
        TImagemEstranha{"GreyPixel", [](TPixels& p, int) { p.bgr[0] = 0x80; },
                        "a imagem tem cores além de preto e branco"},
        TImagemEstranha{"AllWhite",
                        [](TPixels& p, int) { std::fill(p.bgr.begin(), p.bgr.end(), 0xFF); },
                        "a imagem não tem nenhum módulo escuro"},
        TImagemEstranha{"NotSquare",
                        [](TPixels& p, int) { p.Pintar(p.largura - 1, p.altura / 2, 0); },
                        "o símbolo da imagem não é quadrado"},
        // The top-left pattern's top edge one pixel longer: 29 pixels are no 7 modules.
        TImagemEstranha{"FinderEdgeOffTheGrid",
                        [](TPixels& p, int m) { p.Pintar(8 + 7 * m, 8, 0); },
                        "o canto superior esquerdo não é um padrão de localização"},
        // A light pixel where the symbol's box begins, as in a symbol turned
        // upside down or a square picture: no dark run to measure a module by.
        TImagemEstranha{"LightTopLeftPixel", [](TPixels& p, int) { p.Pintar(8, 8, 0xFF); },
                        "o canto superior esquerdo não é um padrão de localização"},
        TImagemEstranha{"PixelOffItsModule",
                        [](TPixels& p, int m) { p.Inverter(8 + 10 * m + 1, 8 + 10 * m + 1); },
                        "os pixels não formam uma grade de módulos"},
        // The bottom-left pattern's centre made light, module by module.
        TImagemEstranha{"BottomLeftFinderBroken",
                        [](TPixels& p, int m) {
                            // The 16 is the border of 8 on both sides: (100 - 16) / 4 = 21
                            // modules.
                            const int lado = (p.largura - 16) / m;
                            // The pattern starts at row lado - 7, so its centre is row lado - 4,
                            // column 3. The whole module is cleared, which keeps the pixels a
                            // proper grid and leaves the fault to the finder check.
                            for (int y = 0; y < m; ++y)
                                for (int x = 0; x < m; ++x)
                                    p.Pintar(8 + 3 * m + x, 8 + (lado - 4) * m + y, 0xFF);
                        },
                        "faltam os três padrões de localização do QR Code"},
        // Its three patterns are all there, one of them bottom right.
        TImagemEstranha{
            "MirroredLeftToRight",
            [](TPixels& p, int) {
                // Stops at half the width, as going on would swap the pairs back.
                for (int y = 0; y < p.altura; ++y)
                    for (int x = 0; x < p.largura / 2; ++x) {
                        const std::uint8_t esquerda =
                            p.bgr[static_cast<std::size_t>((y * p.largura + x) * 3)];
                        const int espelho = p.largura - 1 - x;
                        p.Pintar(x, y,
                                 p.bgr[static_cast<std::size_t>((y * p.largura + espelho) * 3)]);
                        p.Pintar(espelho, y, esquerda);
                    }
            },
            "o código está girado ou espelhado"}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
