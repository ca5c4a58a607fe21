/*
 * Runs the logo reader on files made for each case and then measures what the logo it returns adds
 * to a PDF. One parameterised suite reads good images and looks at chosen pixels, and the other
 * expects a refusal and checks its wording. The last test goes on through the layout to the PDF,
 * decoding the logo once and handing the same shared pointer to the sheets it compares. Small
 * helpers build the cards and measure the sheets, so that those differ only in card count and
 * logo.
 */
#include "folha/LogotipoDaFolha.h"

#include "folha/LayoutDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "tests/support/Files.h"
#include "tests/support/ImageFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using testing::HasSubstr;
using testing_files::TTempFolder;
using testing_files::WriteFileText;

struct TCasoDeFormato {
    // Becomes the test's name suffix, so it must be unique in its suite and hold only ASCII
    // letters, digits and underscores, as GoogleTest requires.
    const char* nome;
    TImageFormat formato;
    const char* extensao;
    bool transparente;
};

class LogotipoLido : public testing::TestWithParam<TCasoDeFormato> {};

// Each format GDI+ reads: its size, the disc's colour, and the corners
// transparent (kept as the soft mask, white on paper) only where the format
// keeps it.
TEST_P(LogotipoLido, HasItsSizeItsColoursAndItsTransparency) {
    const TTempFolder pasta("logo");
    const std::string arquivo = pasta.File(std::string("logo.") + GetParam().extensao);
    WriteImageFile(arquivo, 40, 30, GetParam().formato);
    const TLogotipo logotipo = LerLogotipo(arquivo);
    ASSERT_EQ(logotipo.largura, 40);
    ASSERT_EQ(logotipo.altura, 30);
    ASSERT_EQ(logotipo.rgb.size(), 40u * 30 * 3);
    // The red byte of the pixel at row 15, column 20: (15 × 40 + 20) × 3 = 1860. The rows of rgb
    // have no padding, so the width alone gives the row's step.
    const std::size_t centro = (15 * 40 + 20) * 3;
    // JPEG keeps the colours near enough.
    EXPECT_NEAR(logotipo.rgb[centro], 0x90, 24);
    EXPECT_NEAR(logotipo.rgb[centro + 1], 0x10, 24);
    EXPECT_NEAR(logotipo.rgb[centro + 2], 0x10, 24);
    // The reader clears the opacity when every alpha is 255, so an empty vector means opaque and
    // must not be indexed; hence the condition below.
    EXPECT_EQ(logotipo.opacidade.empty(), !GetParam().transparente);
    if (GetParam().transparente) {
        EXPECT_EQ(logotipo.opacidade[0], 0);
        EXPECT_EQ(logotipo.opacidade[15 * 40 + 20], 255);
        // With alpha 0 the source colour drops out of the blend: (0 + 255 × 255 + 127) / 255 gives
        // 255 in integer division.
        EXPECT_EQ(logotipo.sobreBranco[0], 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Formatos, LogotipoLido,
                         testing::Values(TCasoDeFormato{"Png", TImageFormat::Png, "png", true},
                                         TCasoDeFormato{"Jpeg", TImageFormat::Jpeg, "jpg", false},
                                         TCasoDeFormato{"Bmp", TImageFormat::Bmp, "bmp", false}),
                         [](const auto& info) { return std::string(info.param.nome); });

struct TLogotipoRecusado {
    const char* nome;
    // A plain function pointer, which the captureless lambdas below convert to. It is called in
    // the test's body, because the file has to be made in that test's own folder.
    std::string (*arquivo)(const TTempFolder& pasta);
    const char* porque;
};

class LogotipoRecusado : public testing::TestWithParam<TLogotipoRecusado> {};

// A box names the file and why, and nothing is decoded past the limits.
TEST_P(LogotipoRecusado, IsRefusedNamingTheFile) {
    const TTempFolder pasta("logo");
    const std::string arquivo = GetParam().arquivo(pasta);
    try {
        LerLogotipo(arquivo);
        FAIL() << "read";
    } catch (const EOpcaoInvalida& erro) {
        EXPECT_THAT(erro.Message(),
                    HasSubstr("O logotipo \"" + arquivo + "\" não pode ser usado: "));
        // Only a fragment is compared, since the message goes on with the accepted formats and
        // limits.
        EXPECT_THAT(erro.Message(), HasSubstr(GetParam().porque));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recusas, LogotipoRecusado,
    testing::Values(
        TLogotipoRecusado{"NotAnImage",
                          [](const TTempFolder& p) {
                              WriteFileText(p.File("logo.png"), "não é uma imagem");
                              return p.File("logo.png");
                          },
                          "não é uma imagem PNG, JPEG, GIF ou BMP"},
        TLogotipoRecusado{"Missing", [](const TTempFolder& p) { return p.File("nenhum.png"); },
                          "não pôde ser aberto"},
        TLogotipoRecusado{"AFolder",
                          [](const TTempFolder& p) {
                              // The reader looks at the attributes before it opens the path, so a
                              // folder gets its own reason and not the general one about opening.
                              CreateDirectoryA(p.File("pasta.png").c_str(), nullptr);
                              return p.File("pasta.png");
                          },
                          "é uma pasta"},
        TLogotipoRecusado{"WiderThan4000Pixels",
                          [](const TTempFolder& p) {
                              // One pixel over the limit on one side only: either side alone is
                              // enough to refuse, and the message gives both.
                              WriteImageFile(p.File("largo.png"), 4001, 4, TImageFormat::Png);
                              return p.File("largo.png");
                          },
                          "4001 × 4 pixels"},
        TLogotipoRecusado{"Over20Megabytes",
                          [](const TTempFolder& p) {
                              // One byte over the limit. Blocks of 64 KB reach exactly 20 MB after
                              // 320 reads, which is still accepted; the next read brings the extra
                              // byte and the refusal, before any decoding.
                              WriteFileText(p.File("grande.bmp"),
                                            std::string(kMaiorArquivoDoLogotipo + 1, '\0'));
                              return p.File("grande.bmp");
                          },
                          "passa de 20 MB"},
        // The host's endless device, as a link to it reads.
        TLogotipoRecusado{"ADeviceThatNeverEnds",
                          [](const TTempFolder&) { return std::string("Z:\\dev\\zero"); },
                          "passa de 20 MB"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Cards whose codes are one dark module: what the PDF holds beside the logo.
std::vector<TCartao> CartoesClaros(int quantos) {
    std::vector<std::uint8_t> modulos(29 * 29);
    modulos[0] = 1;
    std::vector<TCartao> cartoes;
    for (int n = 1; n <= quantos; ++n)
        cartoes.push_back({TNomeDoAtendimento{"www.example.com", 3, n},
                           TGradeDeModulos(29, modulos), "",
                           EnderecoDoCartao("www.example.com", "8682", 3, n)});
    return cartoes;
}

std::size_t BytesDaFolha(int cartoes, std::shared_ptr<const TLogotipo> logotipo) {
    TOpcoesDaFolha opcoes;
    // The option's text and the decoded logo reach the layout separately, so they are kept in
    // agreement here: no logo, empty name.
    opcoes.logo = logotipo ? "logo.png" : "";
    const auto todos = CartoesClaros(cartoes);
    return PdfDaFolha(todos, TLayoutDaFolha(opcoes, todos, logotipo), "QRCodes").size();
}

// The logo is one image of the document, drawn on every card from there.
TEST(LogotipoNoPdf, IsEmbeddedOnceAndCostsLittleACard) {
    const TTempFolder pasta("logo");
    // The count of two images below needs a format that keeps transparency: a wholly opaque logo
    // has an empty opacity.
    WriteImageFile(pasta.File("logo.png"), 300, 200, TImageFormat::Png);
    const auto logotipo = std::make_shared<const TLogotipo>(LerLogotipo(pasta.File("logo.png")));
    TOpcoesDaFolha opcoes;
    opcoes.logo = pasta.File("logo.png");
    const auto cartoes = CartoesClaros(45);
    const auto pdf = PdfDaFolha(cartoes, TLayoutDaFolha(opcoes, cartoes, logotipo), "QRCodes");
    const std::string texto(pdf.begin(), pdf.end());
    const std::regex imagem("/Subtype\\s*/Image");
    // The image and its soft mask, whatever the count of cards and pages.
    EXPECT_EQ(std::distance(std::sregex_iterator(texto.begin(), texto.end(), imagem),
                            std::sregex_iterator()),
              2);
    // A difference of differences: the growth from 40 to 80 cards with the logo, less the same
    // growth without it. Costs that don't depend on the card count cancel out, the image embedded
    // once among them. If 40 more cards added 20,000 bytes with the logo and 16,800 without, the
    // result would be 3,200 / 40 = 80 bytes a card. The sizes become double first because an
    // unsigned subtraction would wrap below zero.
    const double porCartao = (static_cast<double>(BytesDaFolha(80, logotipo)) -
                              static_cast<double>(BytesDaFolha(40, logotipo)) -
                              (static_cast<double>(BytesDaFolha(80, nullptr)) -
                               static_cast<double>(BytesDaFolha(40, nullptr)))) /
                             40;
    EXPECT_LE(porCartao, 300);
}

} // namespace
