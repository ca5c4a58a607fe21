#include "folha/CodigoExato.h"

#include "atendimento/Atendimento.h"
#include "atendimento/SimboloDaJanela.h"
#include "folha/Folha.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Graphics.h"
#include "vcl/core/SysUtils.h"
#include "zint/uZintBarcode.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <zint.h>

namespace {

using testing_files::EnvironmentFolder;
using testing_files::Exists;
using testing_files::MakeFolder;
using testing_files::RemoveTree;
using testing_files::TTempFolder;

constexpr const char* kNosso = "www.example.com";
constexpr const char* kNiveis = "LMQH";
constexpr const char* kMalicioso = "http://evil.example.org/mesavia.html?und=1&atd=";

TGradeDeModulos GradeDosModulos(const TZintModules& modulos) {
    EXPECT_EQ(modulos.width, modulos.rows);
    return TGradeDeModulos(modulos.width, modulos.dark);
}

// The code the window's settings make of texto at a forced version, level
// (1 L to 4 H) and mask; 0 leaves the library's choice.
TGradeDeModulos GradeDoTexto(const std::string& texto, int versao = 0, int nivel = -1,
                             int mascara = -1) {
    TZintBarcode simbolo;
    ConfigurarComoAJanela(simbolo);
    simbolo.SetOption1(nivel);
    simbolo.SetOption2(versao);
    simbolo.SetOption3((mascara + 1) << 8);
    simbolo.SetData(vcl::Utf8ToWide(texto));
    return GradeDosModulos(simbolo.EncodeToModules());
}

TGradeDeModulos GradeDoArquivo(const std::string& arquivo) {
    vcl::TFileStream leitura(arquivo, vcl::TFileMode::fmOpenRead);
    return LerGradeDeModulos(vcl::ReadBmp(leitura));
}

// A grid of lado modules whose module (linha, coluna) is escuro's.
TGradeDeModulos Grade(int lado, const std::function<bool(int, int)>& escuro) {
    std::vector<std::uint8_t> escuros;
    for (int linha = 0; linha < lado; ++linha)
        for (int coluna = 0; coluna < lado; ++coluna)
            escuros.push_back(escuro(linha, coluna) ? 1 : 0);
    return TGradeDeModulos(lado, std::move(escuros));
}

TGradeDeModulos Transposta(const TGradeDeModulos& grade) {
    return Grade(grade.Lado(), [&](int l, int c) { return grade.Escuro(c, l); });
}

// quantos modules turned over, in a square from (10, 10) on: data modules
// of every version (the alignment patterns lie further on).
TGradeDeModulos ComModulosVirados(const TGradeDeModulos& grade, int quantos) {
    return Grade(grade.Lado(), [&](int l, int c) {
        const int i = (l - 10) * 4 + (c - 10);
        const bool virado = l >= 10 && c >= 10 && c < 14 && i < quantos;
        return grade.Escuro(l, c) != virado;
    });
}

// The image as the batch writes it: black and white, 3 pixels a module.
void GravarGrade(const TGradeDeModulos& grade, const std::string& arquivo) {
    constexpr int kPixels = 3;
    vcl::TBitmap imagem;
    imagem.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    imagem.SetWidth(grade.Lado() * kPixels);
    imagem.SetHeight(grade.Lado() * kPixels);
    for (int y = 0; y < imagem.Height(); ++y) {
        std::uint8_t* linha = imagem.ScanLine(y);
        for (int x = 0; x < imagem.Width(); ++x)
            std::fill_n(linha + x * 3, 3, grade.Escuro(y / kPixels, x / kPixels) ? 0x00 : 0xFF);
    }
    vcl::WriteWholeFile(vcl::Utf8ToWide(arquivo),
                        [&](vcl::TStream& destino) { vcl::WriteBmp(imagem, destino); });
}

// ----------------------------------------------------------------- the unit

// Every version, level and mask the library makes is read from its format
// information and compared equal; one more or one less module is not.
TEST(CodigoExato, ReadsTheFormatOfEveryVersionLevelAndMaskAndComparesEveryModule) {
    TCodigoExato exato;
    for (int versao = 1; versao <= 10; ++versao)
        for (int nivel = 1; nivel <= 4; ++nivel)
            for (int mascara = 0; mascara < 8; ++mascara) {
                SCOPED_TRACE(testing::Message() << "version " << versao << "-" << kNiveis[nivel - 1]
                                                << " mask " << mascara);
                const TGradeDeModulos grade = GradeDoTexto("abc", versao, nivel, mascara);
                EXPECT_EQ(LerFormatoDoCodigo(grade).formato,
                          (TFormatoDoCodigo{versao, nivel, mascara}));
                EXPECT_EQ(exato.Diferenca(grade, "abc"), std::nullopt);
                EXPECT_NE(exato.Diferenca(grade, "abd"), std::nullopt);
                EXPECT_EQ(exato.Diferenca(ComModulosVirados(grade, 1), "abc"),
                          "o código tem 1 módulo diferente do código do endereço");
                EXPECT_NE(exato.Diferenca(Transposta(grade), "abc"), std::nullopt);
            }
}

TEST(CodigoExato, ReadsAFormatWithThreeWrongBitsAndRefusesOneWithoutFormat) {
    const TGradeDeModulos grade = GradeDoTexto("abc", 7, 2, 5);
    // Three bits of the first copy: (8, 0) to (8, 2).
    const TGradeDeModulos tresBits =
        Grade(grade.Lado(), [&](int l, int c) { return grade.Escuro(l, c) != (l == 8 && c <= 2); });
    EXPECT_EQ(LerFormatoDoCodigo(tresBits).formato, (TFormatoDoCodigo{7, 2, 5}));
    // Both copies and both version blocks cleared.
    const int lado = grade.Lado();
    const TGradeDeModulos semFormato = Grade(lado, [&](int l, int c) {
        const bool formato =
            (l == 8 && (c <= 8 || c >= lado - 8)) || (c == 8 && (l <= 8 || l >= lado - 8));
        const bool versao =
            (l >= lado - 11 && l < lado - 8 && c < 6) || (c >= lado - 11 && c < lado - 8 && l < 6);
        return grade.Escuro(l, c) && !formato && !versao;
    });
    const TLeituraDoFormato leitura = LerFormatoDoCodigo(semFormato);
    EXPECT_EQ(leitura.formato, std::nullopt);
    EXPECT_FALSE(leitura.espelhado);
    TCodigoExato exato;
    EXPECT_EQ(exato.Diferenca(semFormato, "abc"),
              "o código não tem informação de formato que se possa ler");
    EXPECT_EQ(exato.Diferenca(Transposta(grade), "abc"), "o código está espelhado");
}

// -------------------------------------------------------- folders of the sheet

// Batches in the QRCodes folder of a program folder of its own, and the
// sheet program run on it.
class TesteDoCodigoExato : public testing::Test {
public:
    std::string Imagem(const std::string& dominio, std::int32_t atendimento) const {
        return programa_.Path() + "QRCodes\\" + NomeDoAtendimento(dominio, 1, atendimento);
    }
    std::string Url(std::int32_t atendimento) const {
        return UrlDoAtendimento(lote_.dominio, lote_.porta, 1, atendimento);
    }
    void Lote(std::int32_t primeiro, std::int32_t ultimo) { lote_.RunBatch(1, primeiro, ultimo); }
    int Executar() { return ExecutarFolha({}, programa_.Path()); }

    const TTempFolder programa_{"exato"};
    TZintBarcode simbolo_;
    TInMemoryWindow lote_{programa_.Path(), simbolo_};
    TRecordingMessageBoxes caixas_;
    TRecordingShellOpener shell_;

protected:
    void SetUp() override { ConfigurarComoAJanela(simbolo_); }
};

struct TCodigoRecusado {
    const char* nome;
    // The grid that replaces the image of card `cartao`, made from its own.
    std::function<TGradeDeModulos(TesteDoCodigoExato&, const TGradeDeModulos&)> grade;
    // The reason the box gives; empty when the grid is refused as no grid of
    // the batch's, "{n}" where any count of modules stands.
    std::string motivo;
    // The second is expected to be the code its domain's first card tells;
    // the first is read by the decoder alone.
    std::int32_t cartao = 2;
};

class CodigoRecusado : public TesteDoCodigoExato,
                       public testing::WithParamInterface<TCodigoRecusado> {};

TEST_P(CodigoRecusado, NamingTheFileAndTheReasonWritingNothing) {
    lote_.porta = "8682";
    Lote(1, 3);
    const std::string arquivo = Imagem(kNosso, GetParam().cartao);
    GravarGrade(GetParam().grade(*this, GradeDoArquivo(arquivo)), arquivo);

    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    const auto erros = caixas_.Of(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    const std::string& motivo = GetParam().motivo;
    if (motivo.find("{n}") != std::string::npos) {
        const std::string caixa = RecusaDoCodigo(arquivo, motivo);
        const std::size_t n = caixa.find("{n}");
        EXPECT_TRUE(erros[0].text.starts_with(caixa.substr(0, n)) &&
                    erros[0].text.ends_with(caixa.substr(n + 3)))
            << erros[0].text;
    } else if (!motivo.empty())
        EXPECT_EQ(erros[0].text, RecusaDoCodigo(arquivo, motivo));
    else
        EXPECT_EQ(erros[0].text, "O arquivo \"" + arquivo +
                                     "\" tem o nome de uma imagem do lote, mas não é um QR Code "
                                     "do lote: o código está girado ou espelhado.\r\nNenhuma "
                                     "folha foi gravada.");
    EXPECT_TRUE(caixas_.Of(vcl::TMessageBoxKind::PlainMessageBox).empty());
    EXPECT_TRUE(shell_.opened.empty());
    EXPECT_FALSE(Exists(programa_.Path() + "QRCodes.pdf"));
    EXPECT_FALSE(Exists(programa_.Path() + "QRCodes.csv"));
}

// Four codes of one size in a 2 × 2 grid, 7 light modules apart (a side
// that a QR Code can have), the card's own at the top left.
TGradeDeModulos QuatroCodigos(const TGradeDeModulos& proprio) {
    constexpr int kIntervalo = 7;
    const int versao = (proprio.Lado() - 17) / 4;
    std::vector<TGradeDeModulos> codigos{proprio};
    for (int n = 1; n <= 3; ++n)
        codigos.push_back(GradeDoTexto(kMalicioso + std::to_string(n), versao));
    const int lado = proprio.Lado();
    return Grade(2 * lado + kIntervalo, [&](int l, int c) {
        const int linha = l < lado ? 0 : l >= lado + kIntervalo ? 1 : -1;
        const int coluna = c < lado ? 0 : c >= lado + kIntervalo ? 1 : -1;
        if (linha < 0 || coluna < 0)
            return false;
        return codigos[static_cast<std::size_t>(linha * 2 + coluna)].Escuro(
            l - linha * (lado + kIntervalo), c - coluna * (lado + kIntervalo));
    });
}

// The library's code of these bytes with the window's settings, as ajustar
// changes them.
TGradeDeModulos CodigoDaBiblioteca(const std::string& texto,
                                   const std::function<void(zint_symbol&)>& ajustar) {
    const TZintBarcode::SymbolPtr simbolo = SimboloDaJanela().CopySymbol();
    ajustar(*simbolo);
    EXPECT_LT(ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(texto.data()),
                              static_cast<int>(texto.size())),
              ZINT_ERROR);
    TZintModules modulos{simbolo->width, simbolo->rows, {}};
    for (int l = 0; l < simbolo->rows; ++l)
        for (int c = 0; c < simbolo->width; ++c)
            modulos.dark.push_back((simbolo->encoded_data[l][c >> 3] >> (c & 7)) & 1);
    return GradeDosModulos(modulos);
}

// The card's address with an ECI header (UTF-8): the same text to any
// decoder, but no code that the batch writes.
TGradeDeModulos ComEci(const std::string& texto, const TGradeDeModulos& proprio) {
    const TFormatoDoCodigo formato = *LerFormatoDoCodigo(proprio).formato;
    return CodigoDaBiblioteca(texto, [&](zint_symbol& simbolo) {
        simbolo.eci = 26;
        simbolo.option_1 = formato.nivel;
        simbolo.option_2 = formato.versao;
        simbolo.option_3 = (formato.mascara + 1) << 8;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Pastas, CodigoRecusado,
    testing::Values(
        TCodigoRecusado{
            "FourCodesInOneGrid",
            [](TesteDoCodigoExato&, const TGradeDeModulos& g) { return QuatroCodigos(g); },
            "a imagem tem mais de um código"},
        TCodigoRecusado{
            "FourCodesInOneGridOnTheFirstCard",
            [](TesteDoCodigoExato&, const TGradeDeModulos& g) { return QuatroCodigos(g); },
            "a imagem tem mais de um código", 1},
        TCodigoRecusado{"Transposed",
                        [](TesteDoCodigoExato&, const TGradeDeModulos& g) { return Transposta(g); },
                        "o código está espelhado"},
        // Left to right: a finder pattern bottom right, where no code has one.
        TCodigoRecusado{"MirroredLeftToRight",
                        [](TesteDoCodigoExato&, const TGradeDeModulos& g) {
                            return Grade(g.Lado(), [&](int l, int c) {
                                return g.Escuro(l, g.Lado() - 1 - c);
                            });
                        },
                        ""},
        TCodigoRecusado{
            "OneModuleFlipped",
            [](TesteDoCodigoExato&, const TGradeDeModulos& g) { return ComModulosVirados(g, 1); },
            "o código tem 1 módulo diferente do código do endereço"},
        TCodigoRecusado{
            "OneModuleFlippedOnTheFirstCard",
            [](TesteDoCodigoExato&, const TGradeDeModulos& g) { return ComModulosVirados(g, 1); },
            "o código tem 1 módulo diferente do código do endereço", 1},
        TCodigoRecusado{
            "SixteenModulesFlipped",
            [](TesteDoCodigoExato&, const TGradeDeModulos& g) { return ComModulosVirados(g, 16); },
            "o código tem 16 módulos diferentes do código do endereço"},
        TCodigoRecusado{
            "AForeignCodeOfTheAddress",
            [](TesteDoCodigoExato& f, const TGradeDeModulos& g) { return ComEci(f.Url(2), g); },
            "o código tem {n} módulos diferentes do código do endereço"},
        TCodigoRecusado{
            "AForeignCodeOnTheFirstCard",
            [](TesteDoCodigoExato& f, const TGradeDeModulos& g) { return ComEci(f.Url(1), g); },
            "o código tem {n} módulos diferentes do código do endereço", 1}),
    [](const auto& info) { return std::string(info.param.nome); });

// Every version of a short address, each with every mask at every level that
// holds it, forced through the window's symbol object and written by the
// batch: one folder a version, printed whole. The images go to the host's
// decoder too.
class CodigoAceito : public TesteDoCodigoExato, public testing::WithParamInterface<int> {};

TEST_P(CodigoAceito, PrintsEveryCardAtEveryMaskAndLevel) {
    const int versao = GetParam();
    lote_.dominio = "a";
    lote_.porta = "";
    // A version 3 code holds the address only at levels L and M.
    const int niveis = versao == 3 ? 2 : 4;
    std::int32_t atendimento = 0;
    for (int nivel = 1; nivel <= niveis; ++nivel)
        for (int mascara = 0; mascara < 8; ++mascara) {
            simbolo_.SetOption1(nivel);
            simbolo_.SetOption2(versao);
            simbolo_.SetOption3((mascara + 1) << 8);
            ++atendimento;
            Lote(atendimento, atendimento);
            EXPECT_EQ(LerFormatoDoCodigo(GradeDoArquivo(Imagem("a", atendimento))).formato,
                      (TFormatoDoCodigo{versao, nivel, mascara}));
        }

    ASSERT_EQ(Executar(), kFolhaPronta) << caixas_.boxes.front().text;
    const auto final = caixas_.Of(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_NE(final[0].text.find(std::to_string(atendimento) + " cartões conferidos"),
              std::string::npos);

    if (const auto decodificar = EnvironmentFolder("MESAVIA_DECODE_DIR")) {
        const std::string pasta = *decodificar + "v" + std::to_string(versao) + "\\";
        RemoveTree(pasta);
        MakeFolder(pasta);
        std::ostringstream lista;
        for (std::int32_t n = 1; n <= atendimento; ++n) {
            const std::string copia = std::to_string(n) + ".bmp";
            ASSERT_TRUE(CopyFileA(Imagem("a", n).c_str(), (pasta + copia).c_str(), FALSE));
            lista << copia << '\t' << Url(n) << '\n';
        }
        testing_files::WriteFileText(pasta + "expected.tsv", lista.str());
    }
}

INSTANTIATE_TEST_SUITE_P(Versoes, CodigoAceito, testing::Range(3, 11),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// An address in UTF-8 bytes without an ECI header, where the batch writes
// "é" as its one ISO 8859-1 byte: the decoder's guess at it (another script)
// is not shown, its bytes are. The batch's own code of the address passes.
TEST_F(TesteDoCodigoExato, ACodeNotInTheBatchsEncodingIsShownByItsBytes) {
    const std::string dominio = "café.com.br";
    const std::string url = UrlDoAtendimento(dominio, "", 1, 1);
    const std::string arquivo = Imagem(dominio, 1);
    MakeFolder(programa_.Path() + "QRCodes");
    GravarGrade(
        CodigoDaBiblioteca(url, [](zint_symbol& simbolo) { simbolo.input_mode = DATA_MODE; }),
        arquivo);

    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    const auto erros = caixas_.Of(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text,
              "O código do arquivo \"" + arquivo +
                  "\" não tem o endereço que o seu nome pede.\r\nO nome pede: " + url +
                  "\r\nO código tem: http://caf\\xC3\\xA9.com.br/"
                  "mesavia.html?und=1&atd=1\r\nNenhuma folha foi gravada.");

    GravarGrade(GradeDoTexto(url), arquivo);
    caixas_.boxes.clear();
    EXPECT_EQ(Executar(), kFolhaPronta);
    EXPECT_TRUE(caixas_.Of(vcl::TMessageBoxKind::ErrorBox).empty());
}

} // namespace
