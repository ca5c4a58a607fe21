#include "app/Lote.h"

#include "app/Limpeza.h"
#include "atendimento/SimboloDaJanela.h"
#include "funcoes2/funcoes2.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WholeFiles.h"
#include "vcl/core/AppState.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include <windows.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using vcl::TMessageBoxKind;
using vcl::TModalResult;
using namespace testing_files;

const char* const kPergunta = "Apagar os arquivos existentes na pasta antes?";

// No test may reach the real shell, which would open a file browser window.
const TTrocaDoExecutorNoShell semShellReal{[](HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
    ADD_FAILURE() << "the real shell was asked to open " << file;
    return reinterpret_cast<HINSTANCE>(33);
}};

// ---------------------------------------------------------------- the host

// Records the run's progress calls, each with what the test observes then.
class TProgressoGravado final : public TProgressoDoLote {
public:
    void Iniciar(std::int64_t total) override { Gravar("Start " + std::to_string(total)); }
    void Avancar(std::int64_t done) override { Gravar("Step " + std::to_string(done)); }
    void Encerrar() noexcept override { Gravar("Finish"); }

    std::function<std::string()> observar;
    std::vector<std::string> chamadas;

private:
    void Gravar(std::string call) {
        if (observar)
            call += " " + observar();
        chamadas.push_back(std::move(call));
    }
};

// Hosts the batch as the main window does (the window held in memory), and
// records what the batch does with it: the change events, focus moves,
// repaints, refreshes and message processing, the run's progress, and each
// notification of the symbol object, whose change renders a preview, as the
// display control's does.
class TJanelaDeTeste final : public TInMemoryWindow {
public:
    TJanelaDeTeste() : TInMemoryWindow("") {
        unidade = "2";
        qtdMax = "1000";
        dominio = "abc";
        porta = "81";
        Barcode().SetOnChange([this](vcl::TPersistent*) { AoMudarOSimbolo(); });
    }

    void FocarMemTexto() override {
        ++movimentosDoFoco;
        if (focoFalha)
            throw vcl::EInvalidOperation("Cannot focus a disabled or invisible window");
    }
    void Repaint() override { ++repinturas; }
    void Refresh() override {
        EXPECT_EQ(atualizacoes + 1, repinturas) << "a refresh follows each repaint";
        ++atualizacoes;
    }
    void ProcessMessages() override {
        ++processamentos;
        if (aoProcessarMensagens)
            aoProcessarMensagens();
    }
    TProgressoDoLote& ProgressoDoLote() override { return progresso; }

    // What the symbol object held at each notification.
    struct TNotificacao {
        TZBType type;
        std::wstring data;
    };

    bool focoFalha = false;
    std::function<void()> aoProcessarMensagens;

    int eventosDeMudanca = 0, movimentosDoFoco = 0, repinturas = 0, atualizacoes = 0,
        processamentos = 0;
    std::vector<TNotificacao> notificacoes;
    TProgressoGravado progresso;

protected:
    void MemTextoChange() override {
        ++eventosDeMudanca;
        TInMemoryWindow::MemTextoChange();
    }

private:
    void AoMudarOSimbolo() {
        notificacoes.push_back({Barcode().BarcodeType(), Barcode().Data()});
        Barcode().RenderToBitmap(previa_);
    }

    TBitmap previa_;
};

// ---------------------------------------------------------------- fixture

class TesteDoLote : public testing::Test {
protected:
    TesteDoLote() { janela.programFolder = pastaDoPrograma.Path(); }

    std::string Saida() const { return pastaDoPrograma.Path() + "QRCodes\\"; }
    std::string Arquivo(const std::string& name) const { return Saida() + name; }

    std::vector<vcl::TMessageBox> Confirmacoes() const {
        return caixas.Of(TMessageBoxKind::ConfirmationBox);
    }
    std::vector<std::string> TextosDeErro() const {
        std::vector<std::string> texts;
        for (const auto& box : caixas.Of(TMessageBoxKind::ErrorBox))
            texts.push_back(box.text);
        return texts;
    }

    // Runs the batch; gives the message of the failure that left it, if any.
    std::optional<std::string> Executar() {
        try {
            GerarLote(janela);
            return std::nullopt;
        } catch (const vcl::Exception& error) {
            return error.Message();
        }
    }

    std::string MensagemDoArquivo(const std::string& path, DWORD error) const {
        return vcl::Format("Cannot create file \"%s\". %s", path.c_str(),
                           vcl::SysErrorMessageTrimmed(error).c_str());
    }

    TTempFolder pastaDoPrograma;
    TRecordingMessageBoxes caixas;
    TRecordingShellOpener shell;
    std::vector<std::string>& abertas = shell.opened;
    TJanelaDeTeste janela;
};

// Reads a written image's header: "BM", 24 bits, a size that matches.
void EsperarImagemBmp(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 54u) << path;
    EXPECT_EQ(bytes[0], 'B') << path;
    EXPECT_EQ(bytes[1], 'M') << path;
    EXPECT_EQ(bytes[28], 24) << path;
    EXPECT_EQ(LittleEndian(bytes, 2, 4), bytes.size()) << path;
}

// ---------------------------------------------------------------- the main path

TEST_F(TesteDoLote, WritesOneImagePerNumberAndOpensTheFolder) {
    janela.atIni = "3";
    janela.atFim = "5";
    ASSERT_EQ(Executar(), std::nullopt);

    EXPECT_THAT(Listing(Saida()),
                ElementsAre("abc_U0000002A0000003.bmp", "abc_U0000002A0000004.bmp",
                            "abc_U0000002A0000005.bmp"));
    for (const auto& name : Listing(Saida()))
        EsperarImagemBmp(Arquivo(name));

    ASSERT_EQ(Confirmacoes().size(), 1u);
    EXPECT_EQ(Confirmacoes()[0].text, kPergunta);
    EXPECT_EQ(Confirmacoes()[0].caption, "Confirm");
    EXPECT_THAT(TextosDeErro(), IsEmpty());
    EXPECT_THAT(abertas, ElementsAre(Saida()));

    const std::string last = "http://abc:81/mesavia.html?und=2&atd=5";
    EXPECT_EQ(janela.memTexto, last);
    EXPECT_EQ(janela.Barcode().Data(), vcl::AnsiToWide(last));
    EXPECT_EQ(janela.Barcode().BarcodeType(), TZBType::tBARCODE_QRCODE);
    EXPECT_EQ(janela.eventosDeMudanca, 3);
    EXPECT_EQ(janela.repinturas, 3);
    EXPECT_EQ(janela.atualizacoes, 3);
    EXPECT_EQ(janela.processamentos, 3);
}

TEST_F(TesteDoLote, CreatesTheFolderAndAsksOnEveryRun) {
    ASSERT_FALSE(Exists(Saida()));
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_TRUE(IsFolder(Saida()));
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_EQ(Confirmacoes().size(), 2u);
    EXPECT_EQ(abertas.size(), 2u);
}

TEST_F(TesteDoLote, YesClearsTheFolderFirst) {
    MakeFolder(Saida());
    MakeFolder(Saida() + "sub");
    MakeFolder(Saida() + "sub\\deeper");
    MakeFolder(Saida() + "empty");
    WriteFileText(Saida() + "old.bmp", "old");
    WriteFileText(Saida() + "noextension", "x");
    WriteFileText(Saida() + "sub\\deeper\\file.txt", "x");
    WriteFileText(Saida() + "hidden.txt", "x");
    SetFileAttributesA((Saida() + "hidden.txt").c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA((Saida() + "sub").c_str(), FILE_ATTRIBUTE_HIDDEN);
    caixas.confirmationAnswer = TModalResult::mrYes;

    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(Listing(Saida()), ElementsAre("abc_U0000002A0000001.bmp"));
    EXPECT_THAT(abertas, ElementsAre(Saida()));
}

// A folder made by hand under other letters is the same folder to the system.
TEST_F(TesteDoLote, YesClearsTheFolderAlsoUnderOtherLetters) {
    MakeFolder(pastaDoPrograma.Path() + "qrcodes\\");
    WriteFileText(pastaDoPrograma.Path() + "qrcodes\\old.bmp", "old");
    caixas.confirmationAnswer = TModalResult::mrYes;

    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(Listing(Saida()), ElementsAre("abc_U0000002A0000001.bmp"));
}

TEST_F(TesteDoLote, NoKeepsOtherFilesAndReplacesImagesOfTheSameName) {
    MakeFolder(Saida());
    WriteFileText(Arquivo("other.txt"), "keep me");
    WriteFileText(Arquivo("abc_U0000002A0000001.bmp"), "stale");

    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(Listing(Saida()), ElementsAre("abc_U0000002A0000001.bmp", "other.txt"));
    EXPECT_EQ(ReadFileText(Arquivo("other.txt")), "keep me");
    EsperarImagemBmp(Arquivo("abc_U0000002A0000001.bmp"));
}

// Closing the box without a choice is not Yes.
TEST_F(TesteDoLote, NoAnswerKeepsTheFolder) {
    MakeFolder(Saida());
    WriteFileText(Arquivo("other.txt"), "keep me");
    caixas.confirmationAnswer = TModalResult::mrNone;
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_TRUE(Exists(Arquivo("other.txt")));
}

TEST_F(TesteDoLote, EmptyRangeStillPreparesAsksClearsAndOpens) {
    MakeFolder(Saida());
    WriteFileText(Arquivo("old.bmp"), "old");
    janela.atIni = "5";
    janela.atFim = "4";
    caixas.confirmationAnswer = TModalResult::mrYes;

    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_TRUE(IsFolder(Saida()));
    EXPECT_THAT(Listing(Saida()), IsEmpty());
    EXPECT_EQ(Confirmacoes().size(), 1u);
    EXPECT_THAT(abertas, ElementsAre(Saida()));
    // Only while the one old file was cleared: no image was made.
    EXPECT_EQ(janela.processamentos, 1);
    EXPECT_EQ(janela.memTexto, "");
}

// How the window's fields reach the image's name and the text box.
struct TCasoDosCampos {
    const char* name;
    const char* dominio;
    const char* porta;
    const char* unidade;
    const char* atIni;
    const char* atFim;
    const char* arquivo;
    const char* url;
};

class CamposDoLote : public TesteDoLote, public testing::WithParamInterface<TCasoDosCampos> {};

TEST_P(CamposDoLote, ReachTheImageNameAndTheTextBox) {
    const TCasoDosCampos& c = GetParam();
    janela.dominio = c.dominio;
    janela.porta = c.porta;
    janela.unidade = c.unidade;
    janela.atIni = c.atIni;
    janela.atFim = c.atFim;
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(Listing(Saida()), ElementsAre(c.arquivo));
    EXPECT_EQ(janela.memTexto, c.url);
}

const TCasoDosCampos casosDosCampos[] = {
    {"NotNumbersGiveTheirMinimum", "abc", "81", "x", "abc", "", "abc_U0000000A0000001.bmp",
     "http://abc:81/mesavia.html?und=0&atd=1"},
    {"EmptyDomainPutsTheImageInsideTheFolder", "", "", "2", "1", "1", "_U0000002A0000001.bmp",
     "http:///mesavia.html?und=2&atd=1"},
    {"ColonInTheDomainBecomesADashInTheFileNameOnly", "abc:81", "", "2", "1", "1",
     "abc-81_U0000002A0000001.bmp", "http://abc:81/mesavia.html?und=2&atd=1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CamposDoLote, testing::ValuesIn(casosDosCampos),
                         [](const auto& info) { return std::string(info.param.name); });

// A repeated run finds its URL already in the text box: no change event, and
// the second AtualizarCodigo still gives the symbol object that URL.
TEST_F(TesteDoLote, RepeatedOneImageRunStillEncodesTheUrl) {
    ASSERT_EQ(Executar(), std::nullopt);
    ASSERT_EQ(janela.eventosDeMudanca, 1);
    janela.Barcode().SetData(L"something else");
    janela.Barcode().SetBarcodeType(TZBType::tBARCODE_AZTEC);
    const std::string before = ReadFileText(Arquivo("abc_U0000002A0000001.bmp"));
    DeleteFileA(Arquivo("abc_U0000002A0000001.bmp").c_str());

    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_EQ(janela.eventosDeMudanca, 1);
    EXPECT_EQ(janela.Barcode().Data(), L"http://abc:81/mesavia.html?und=2&atd=1");
    EXPECT_EQ(janela.Barcode().BarcodeType(), TZBType::tBARCODE_QRCODE);
    EXPECT_EQ(ReadFileText(Arquivo("abc_U0000002A0000001.bmp")), before);
}

// ---------------------------------------------------------------- names and URLs

struct TCasoDoNome {
    const char* name;
    const char* dominio;
    const char* porta;
    std::int32_t unidade;
    std::int32_t atendimento;
    const char* url;
    const char* arquivo;
};

class NomesDoLote : public testing::TestWithParam<TCasoDoNome> {};

TEST_P(NomesDoLote, UrlAndFileName) {
    const TCasoDoNome& c = GetParam();
    EXPECT_EQ(UrlDoAtendimento(c.dominio, c.porta, c.unidade, c.atendimento), c.url);
    EXPECT_EQ(ArquivoDoAtendimento("C:\\Apps\\QRCodes\\", c.dominio, c.unidade, c.atendimento),
              std::string("C:\\Apps\\QRCodes\\") + c.arquivo);
}

const TCasoDoNome casosDosNomes[] = {
    {"Example", "abc", "81", 2, 15, "http://abc:81/mesavia.html?und=2&atd=15",
     "abc_U0000002A0000015.bmp"},
    {"UnitZero", "abc", "", 0, 1, "http://abc/mesavia.html?und=0&atd=1",
     "abc_U0000000A0000001.bmp"},
    {"NegativeUnit", "abc", "", -5, 1, "http://abc/mesavia.html?und=-5&atd=1",
     "abc_U-0000005A0000001.bmp"},
    {"EightDigitUnit", "abc", "", 12345678, 1, "http://abc/mesavia.html?und=12345678&atd=1",
     "abc_U12345678A0000001.bmp"},
    {"LowestUnit", "abc", "", INT32_MIN, 1, "http://abc/mesavia.html?und=-2147483648&atd=1",
     "abc_U-2147483648A0000001.bmp"},
    {"AttendanceOfAMillion", "abc", "", 1, 1000000, "http://abc/mesavia.html?und=1&atd=1000000",
     "abc_U0000001A1000000.bmp"},
    {"PortOfBlanksOnly", "abc", " \t ", 1, 1, "http://abc/mesavia.html?und=1&atd=1",
     "abc_U0000001A0000001.bmp"},
    {"PortWithLeadingBlankKeptAsTyped", "abc", " 81", 1, 1,
     "http://abc: 81/mesavia.html?und=1&atd=1", "abc_U0000001A0000001.bmp"},
    {"DomainWithColon", "abc:81", "", 1, 1, "http://abc:81/mesavia.html?und=1&atd=1",
     "abc-81_U0000001A0000001.bmp"},
    {"EmptyDomain", "", "", 1, 1, "http:///mesavia.html?und=1&atd=1", "_U0000001A0000001.bmp"},
    {"EmptyDomainWithPort", "", "81", 1, 1, "http://:81/mesavia.html?und=1&atd=1",
     "_U0000001A0000001.bmp"},
    {"DomainNotTrimmed", " abc ", "", 1, 1, "http:// abc /mesavia.html?und=1&atd=1",
     " abc _U0000001A0000001.bmp"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NomesDoLote, testing::ValuesIn(casosDosNomes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- files that cannot be made

class CaractereProibido : public TesteDoLote, public testing::WithParamInterface<const char*> {};

// Wine and Windows refuse these in a file name: the first image fails.
TEST_P(CaractereProibido, EndsWithTheFileMessageBeforeAnyImage) {
    janela.dominio = std::string("a") + GetParam() + "b";
    janela.atFim = "3";
    const std::optional<std::string> failure = Executar();
    ASSERT_TRUE(failure.has_value());
    const std::string path = Arquivo(janela.dominio + "_U0000002A0000001.bmp");
    EXPECT_THAT(*failure, testing::StartsWith("Cannot create file \"" + path + "\". "));
    EXPECT_THAT(Listing(Saida()), IsEmpty());
    EXPECT_THAT(abertas, IsEmpty());
    EXPECT_EQ(janela.memTexto,
              "http://a" + std::string(GetParam()) + "b:81/mesavia.html?und=2&atd=1");
}

INSTANTIATE_TEST_SUITE_P(Characters, CaractereProibido,
                         testing::Values("*", "?", "\"", "<", ">", "|"));

class SeparadorNoDominio : public TesteDoLote, public testing::WithParamInterface<const char*> {};

// A separator would put the image outside the output folder (or into a
// folder below it): such a name cannot be created, like a forbidden one.
TEST_P(SeparadorNoDominio, EndsWithTheFileMessageAndWritesNothing) {
    janela.dominio = GetParam();
    MakeFolder(Saida());
    MakeFolder(Saida() + "sub");
    janela.atFim = "2";
    const std::optional<std::string> failure = Executar();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, MensagemDoArquivo(Arquivo(janela.dominio + "_U0000002A0000001.bmp"),
                                          ERROR_INVALID_NAME));
    EXPECT_THAT(Listing(Saida()), ElementsAre("sub"));
    EXPECT_THAT(Listing(Saida() + "sub\\"), IsEmpty());
    EXPECT_THAT(Listing(pastaDoPrograma.Path()), ElementsAre("QRCodes"));
    EXPECT_THAT(abertas, IsEmpty());
    EXPECT_EQ(janela.memTexto, "http://" + janela.dominio + ":81/mesavia.html?und=2&atd=1");
}

INSTANTIATE_TEST_SUITE_P(Separators, SeparadorNoDominio,
                         testing::Values("..\\x", "../x", "sub\\x", "sub/x", "a\\", "/"));

// Another program holds the file open without sharing: clearing leaves it,
// and the image of its name cannot replace it. (Under Wine run as root a
// read-only file is not enough: it cannot be deleted, but it can be replaced.)
TEST_F(TesteDoLote, FileThatCannotBeDeletedStaysAndTheImageOfItsNameFails) {
    MakeFolder(Saida());
    const std::string image = Arquivo("abc_U0000002A0000001.bmp");
    WriteFileText(image, "locked");
    WriteFileText(Arquivo("other.txt"), "x");
    vcl::TScopedKernelHandle held(CreateFileA(image.c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    caixas.confirmationAnswer = TModalResult::mrYes;

    const std::optional<std::string> failure = Executar();
    held.Reset();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, MensagemDoArquivo(image, ERROR_SHARING_VIOLATION));
    EXPECT_THAT(TextosDeErro(), IsEmpty());
    EXPECT_THAT(Listing(Saida()), ElementsAre("abc_U0000002A0000001.bmp"));
    EXPECT_EQ(ReadFileText(image), "locked");
    EXPECT_THAT(abertas, IsEmpty());
}

// An image's name taken by what the image may not replace: the run ends with
// the file box naming the image, what was there stays as it was, and no
// temporary file stays behind.
enum class TNomeTomadoPor { AbertoSemCompartilhar, SoDeLeitura, Pasta };

struct TCasoDoNomeTomado {
    const char* name;
    TNomeTomadoPor by;
    DWORD error;
};

class NomeDaImagemTomado : public TesteDoLote,
                           public testing::WithParamInterface<TCasoDoNomeTomado> {};

TEST_P(NomeDaImagemTomado, EndsWithTheFileBoxAndKeepsWhatWasThere) {
    MakeFolder(Saida());
    const std::string image = Arquivo("abc_U0000002A0000001.bmp");
    const TNomeTomadoPor by = GetParam().by;
    if (by == TNomeTomadoPor::Pasta) {
        MakeFolder(image + "\\");
    } else {
        WriteFileText(image, "the operator's");
    }
    if (by == TNomeTomadoPor::SoDeLeitura)
        SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_READONLY);
    vcl::TScopedKernelHandle held(by == TNomeTomadoPor::AbertoSemCompartilhar
                                      ? CreateFileA(image.c_str(), GENERIC_READ, 0, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                      : nullptr);
    janela.atFim = "2";

    const std::optional<std::string> failure = Executar();
    held.Reset();
    EXPECT_EQ(failure, MensagemDoArquivo(image, GetParam().error));
    EXPECT_THAT(Listing(Saida()), ElementsAre("abc_U0000002A0000001.bmp"));
    if (by == TNomeTomadoPor::Pasta) {
        EXPECT_TRUE(IsFolder(image));
    } else {
        EXPECT_EQ(ReadFileText(image), "the operator's");
    }
    EXPECT_THAT(abertas, IsEmpty());
    SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NomeDaImagemTomado,
    testing::Values(
        TCasoDoNomeTomado{"HeldOpenWithoutSharing", TNomeTomadoPor::AbertoSemCompartilhar,
                          ERROR_SHARING_VIOLATION},
        TCasoDoNomeTomado{"ReadOnlyFile", TNomeTomadoPor::SoDeLeitura, ERROR_ACCESS_DENIED},
        TCasoDoNomeTomado{"Folder", TNomeTomadoPor::Pasta, ERROR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

// The run ends at the first URL the symbol cannot hold, with the library's
// text; the images before it stay. The length goes into the port text, which
// is not part of the file name (a domain that long would make the file name
// too long first).
TEST_F(TesteDoLote, UrlTooLongForTheSymbolEndsTheRunKeepingEarlierImages) {
    TBitmap scratch;
    // The library's text for the URL of number n with the port text, or an
    // empty text when the symbol holds it.
    const auto encodingFailure = [&](const std::string& porta, std::int32_t n) {
        TZintBarcode probe;
        ConfigurarComoAJanela(probe);
        probe.SetData(vcl::AnsiToWide(UrlDoAtendimento("abc", porta, 2, n)));
        try {
            probe.RenderToBitmap(scratch);
            return std::string();
        } catch (const vcl::Exception& error) {
            return error.Message();
        }
    };
    const auto portOf = [](std::size_t length) { return "8" + std::string(length, 'p'); };
    // The longest port text whose URL for number 9 still fits.
    std::size_t low = 1, high = 8000;
    ASSERT_EQ(encodingFailure(portOf(low), 9), "");
    ASSERT_NE(encodingFailure(portOf(high), 9), "");
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (encodingFailure(portOf(middle), 9).empty() ? low : high) = middle;
    }
    janela.porta = portOf(low);
    const std::string libraryText = encodingFailure(janela.porta, 10);
    ASSERT_NE(libraryText, "");

    janela.atIni = "8";
    janela.atFim = "11";
    EXPECT_EQ(Executar(), libraryText);
    EXPECT_THAT(Listing(Saida()),
                ElementsAre("abc_U0000002A0000008.bmp", "abc_U0000002A0000009.bmp"));
    EXPECT_EQ(janela.memTexto, UrlDoAtendimento("abc", janela.porta, 2, 10));
    EXPECT_EQ(janela.Barcode().Data(),
              vcl::AnsiToWide(UrlDoAtendimento("abc", janela.porta, 2, 9)));
    EXPECT_THAT(abertas, IsEmpty());
}

// ---------------------------------------------------------------- folder and clearing failures

TEST_F(TesteDoLote, FileNamedLikeTheFolderGivesTheFolderMessage) {
    WriteFileText(pastaDoPrograma.Path() + "QRCodes", "a file");
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(TextosDeErro(),
                ElementsAre("Veja as permissões da pasta \"" + pastaDoPrograma.Path() +
                            "\" pois não foi possível criar nela a pasta \"QRCodes\"."));
    EXPECT_THAT(Confirmacoes(), IsEmpty());
    EXPECT_THAT(abertas, IsEmpty());
    EXPECT_EQ(ReadFileText(pastaDoPrograma.Path() + "QRCodes"), "a file");
    EXPECT_EQ(janela.processamentos, 0);
}

// While the question is shown, the folder turns into a file: clearing cannot
// remove it, and making the folder again fails.
TEST_F(TesteDoLote, FolderThatCannotBeMadeAgainAfterClearingGivesTheFolderMessage) {
    caixas.confirmationAnswer = TModalResult::mrYes;
    caixas.onShow = [this](const vcl::TMessageBox&) {
        RemoveDirectoryA(Saida().c_str());
        WriteFileText(pastaDoPrograma.Path() + "QRCodes", "a file");
    };
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(TextosDeErro(),
                ElementsAre("Veja as permissões da pasta \"" + pastaDoPrograma.Path() +
                            "\" pois não foi possível criar nela a pasta \"QRCodes\"."));
    EXPECT_THAT(abertas, IsEmpty());
    EXPECT_EQ(janela.processamentos, 0);
}

TEST_F(TesteDoLote, FailureWhileAskingGivesTheClearingMessage) {
    caixas.onShow = [](const vcl::TMessageBox& box) {
        if (box.kind == TMessageBoxKind::ConfirmationBox)
            vcl::RaiseOutOfResources();
    };
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(TextosDeErro(), ElementsAre("Erro ao tentar limpar o diretório \"" + Saida() +
                                            "\".\"\r\nOut of system resources"));
    EXPECT_THAT(Listing(Saida()), IsEmpty());
    EXPECT_THAT(abertas, IsEmpty());
    EXPECT_EQ(janela.processamentos, 0);
}

// ---------------------------------------------------------------- the maximum per batch

struct TCasoDoMaximo {
    const char* name;
    const char* atIni;
    const char* atFim;
    const char* qtdMax;
    const char* refusal; // null: the run goes on
};

class MaximoDoLote : public TesteDoLote, public testing::WithParamInterface<TCasoDoMaximo> {};

TEST_P(MaximoDoLote, RangeAboveTheMaximumIsRefusedBeforeTheFolder) {
    const TCasoDoMaximo& c = GetParam();
    janela.atIni = c.atIni;
    janela.atFim = c.atFim;
    janela.qtdMax = c.qtdMax;
    ASSERT_EQ(Executar(), std::nullopt);
    if (c.refusal != nullptr) {
        EXPECT_THAT(TextosDeErro(), ElementsAre(c.refusal));
        EXPECT_FALSE(Exists(Saida()));
        EXPECT_THAT(Confirmacoes(), IsEmpty());
        EXPECT_THAT(abertas, IsEmpty());
        EXPECT_EQ(janela.processamentos, 0);
    } else {
        EXPECT_THAT(TextosDeErro(), IsEmpty());
        EXPECT_EQ(static_cast<int>(Listing(Saida()).size()), janela.processamentos);
        EXPECT_THAT(abertas, ElementsAre(Saida()));
    }
}

const TCasoDoMaximo casosDoMaximo[] = {
    {"OneAbove", "1", "6", "5",
     "O lote teria 6 QRCodes, mais que a quantidade máxima por lote (5)."},
    {"Equal", "1", "5", "5", nullptr},
    {"EmptyRange", "5", "1", "1", nullptr},
    {"EmptyRangeWithMaximumBelowZero", "5", "1", "-5", nullptr},
    {"MaximumNotANumberReadsOne", "1", "2", "abc",
     "O lote teria 2 QRCodes, mais que a quantidade máxima por lote (1)."},
    {"SingleWithMaximumOne", "7", "7", "1", nullptr},
    {"WholeIntegerRange", "-2147483648", "2147483647", "10000",
     "O lote teria 4294967296 QRCodes, mais que a quantidade máxima por lote (10000)."},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaximoDoLote, testing::ValuesIn(casosDoMaximo),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a second press

TEST_F(TesteDoLote, SecondPressDuringARunIsIgnored) {
    janela.atFim = "3";
    int nested = 0;
    janela.aoProcessarMensagens = [&] {
        ++nested;
        GerarLote(janela);
        // The nested press left this image's URL in the symbol object.
        EXPECT_EQ(janela.Barcode().Data(), vcl::AnsiToWide(janela.memTexto));
    };
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_EQ(nested, 3);
    EXPECT_EQ(Confirmacoes().size(), 1u);
    EXPECT_EQ(Listing(Saida()).size(), 3u);
    EXPECT_EQ(abertas.size(), 1u);
    EXPECT_EQ(janela.processamentos, 3);

    // The guard is released after the run, and also after a failing one.
    janela.aoProcessarMensagens = nullptr;
    janela.dominio = "a*b";
    ASSERT_TRUE(Executar().has_value());
    janela.dominio = "abc";
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_EQ(Confirmacoes().size(), 3u);
    EXPECT_EQ(abertas.size(), 2u);
}

// ---------------------------------------------------------------- AtualizarCodigo

struct TCasoDoTipo {
    const char* name;
    int index;
    TZBType type;
};

class TipoNoAtualizarCodigo : public TesteDoLote,
                              public testing::WithParamInterface<TCasoDoTipo> {};

// The type is set before the data: the first notification already has the
// new type with the old data.
TEST_P(TipoNoAtualizarCodigo, SetsTheTypeThenTheData) {
    janela.Barcode().SetBarcodeType(TZBType::tBARCODE_CODE128);
    janela.Barcode().SetData(L"old");
    janela.notificacoes.clear();
    janela.tipo = GetParam().index;
    janela.memTexto = "texto";
    janela.AtualizarCodigo();
    ASSERT_EQ(janela.notificacoes.size(), 2u);
    EXPECT_EQ(janela.notificacoes[0].type, GetParam().type);
    EXPECT_EQ(janela.notificacoes[0].data, L"old");
    EXPECT_EQ(janela.notificacoes[1].type, GetParam().type);
    EXPECT_EQ(janela.notificacoes[1].data, L"texto");
}

INSTANTIATE_TEST_SUITE_P(Types, TipoNoAtualizarCodigo,
                         testing::Values(TCasoDoTipo{"Aztec", 0, TZBType::tBARCODE_AZTEC},
                                         TCasoDoTipo{"QrCode", 1, TZBType::tBARCODE_QRCODE},
                                         TCasoDoTipo{"NothingSelected", -1,
                                                     TZBType::tBARCODE_QRCODE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesteDoLote, AtualizarCodigoConvertsTheTextFromTheAnsiCodePage) {
    janela.memTexto = "ação";
    janela.AtualizarCodigo();
    EXPECT_EQ(janela.Barcode().Data(), L"a\u00e7\u00e3o");
}

TEST_F(TesteDoLote, AtualizarCodigoWithEmptyTextAsksForTextAndLeavesTheSymbolAlone) {
    vcl::SetApplicationTitle("Mesavia");
    janela.memTexto = "";
    janela.AtualizarCodigo();
    ASSERT_EQ(caixas.boxes.size(), 1u);
    EXPECT_EQ(caixas.boxes[0].kind, TMessageBoxKind::PlainMessageBox);
    EXPECT_EQ(caixas.boxes[0].caption, "Mesavia");
    EXPECT_EQ(caixas.boxes[0].text, "Entre com o texto do QRCode");
    EXPECT_EQ(janela.movimentosDoFoco, 1);
    EXPECT_THAT(janela.notificacoes, IsEmpty());

    janela.focoFalha = true;
    EXPECT_THROW(janela.AtualizarCodigo(), vcl::EInvalidOperation);
    vcl::SetApplicationTitle("");
}

TEST_F(TesteDoLote, AtualizarCodigoPassesTheSymbolsFailureOn) {
    janela.tipo = 1;
    const std::wstring before = janela.Barcode().Data();
    janela.memTexto = std::string(8000, 'a');
    EXPECT_THROW(janela.AtualizarCodigo(), vcl::Exception);
    EXPECT_EQ(janela.Barcode().Data(), before);
}

// ---------------------------------------------------------------- links

// What the host-side step put outside the cleared folders, as it made it.
void EsperarForaIntacto(const std::string& base) {
    EXPECT_EQ(ReadFileText(base + "outside\\precious.txt"), "precious\n");
    EXPECT_TRUE(IsFolder(base + "outside\\empty"));
    EXPECT_THAT(Listing(base + "outside\\empty\\"), IsEmpty());
    EXPECT_EQ(ReadFileText(base + "outside\\full\\keep.txt"), "keep\n");
    EXPECT_EQ(ReadFileText(base + "outside\\photos\\photo.jpg"), "photo\n");
}

struct TCasoDaLigacao {
    const char* name;
    const char* programa; // the fixture's program folder for the case
    const char* apagado;  // a plain file in QRCodes that the clearing deletes; "" none
};

class LimpezaComLigacao : public TesteDoLote, public testing::WithParamInterface<TCasoDaLigacao> {};

// Yes clears the output folder without ever deleting what a link in it (or
// the folder itself, when it is a link) points to; the image is written.
TEST_P(LimpezaComLigacao, YesNeverTouchesWhatALinkPointsTo) {
    const std::optional<std::string> base = EnvironmentFolder("MESAVIA_LINK_DIR");
    if (!base) {
        GTEST_SKIP() << "MESAVIA_LINK_DIR is not set";
    }
    const TCasoDaLigacao& c = GetParam();
    janela.programFolder = *base + c.programa + "\\";
    const std::string saida = janela.programFolder + "QRCodes\\";
    if (*c.apagado != '\0') {
        ASSERT_TRUE(Exists(saida + c.apagado)) << "the fixture is made once per test run";
    }
    caixas.confirmationAnswer = TModalResult::mrYes;

    ASSERT_EQ(Executar(), std::nullopt);
    EsperarForaIntacto(*base);
    if (*c.apagado != '\0') {
        EXPECT_FALSE(Exists(saida + c.apagado));
    }
    EsperarImagemBmp(saida + "abc_U0000002A0000001.bmp");
    EXPECT_THAT(TextosDeErro(), IsEmpty());
    EXPECT_THAT(abertas, ElementsAre(saida));
}

INSTANTIATE_TEST_SUITE_P(Cases, LimpezaComLigacao,
                         testing::Values(TCasoDaLigacao{"LinkToAFile", "file", "old.bmp"},
                                         TCasoDaLigacao{"LinkToAnEmptyFolder", "empty", "old.bmp"},
                                         TCasoDaLigacao{"LinkToAFolderWithFiles", "full",
                                                        "old.bmp"},
                                         TCasoDaLigacao{"LinkInASubfolder", "deep", "sub\\old.bmp"},
                                         TCasoDaLigacao{"OutputFolderIsALink", "folder", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link under an image's name (answered No, so nothing is cleared) is
// replaced by the image; the file it pointed to is not written through it.
TEST_F(TesteDoLote, ImageNameThatIsALinkIsReplacedNotWrittenThrough) {
    const std::optional<std::string> base = EnvironmentFolder("MESAVIA_LINK_DIR");
    if (!base) {
        GTEST_SKIP() << "MESAVIA_LINK_DIR is not set";
    }
    janela.programFolder = *base + "named\\";
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_EQ(ReadFileText(*base + "outside\\named.txt"), "precious\n");
    EsperarImagemBmp(janela.programFolder + "QRCodes\\abc_U0000002A0000001.bmp");
}

// Whatever stands at a temporary name before the run (a link to a file
// outside, to a read-only one, a dangling link, a folder, also at the name
// the first image's temporary file once had) is never opened, written,
// followed or deleted: the images are written whole beside it. The run's
// folder and each image's temporary file meet the planted names first.
TEST_F(TesteDoLote, EntriesPlantedAtTemporaryNamesAreLeftAlone) {
    const std::optional<std::string> base = EnvironmentFolder("MESAVIA_LINK_DIR");
    if (!base) {
        GTEST_SKIP() << "MESAVIA_LINK_DIR is not set";
    }
    janela.programFolder = *base + "planted\\";
    const std::string saida = janela.programFolder + "QRCodes\\";
    std::vector<std::string> guesses;
    for (const char* name :
         {"guess-read-only", "guess-dangling", "guess-folder", "~abc_U0000002A0000001.bmp.tmp"})
        guesses.push_back(saida + name);
    {
        TBitmap bitmap;
        vcl::TWholeFileFolder pasta(saida, PlantedFirst(guesses));
        for (const std::int32_t atendimento : {1, 2})
            GerarImagem(janela, bitmap, pasta, janela.Unidade(), atendimento);
    }

    EXPECT_EQ(ReadFileText(*base + "outside\\planted.txt"), "precious\n");
    EXPECT_EQ(ReadFileText(*base + "outside\\read-only.txt"), "precious\n");
    // Written through, the dangling link would have made its target.
    EXPECT_FALSE(Exists(*base + "outside\\missing.txt"));
    EXPECT_TRUE(IsFolder(saida + "guess-folder"));
    // Wine lists no dangling link: the other three stand, and nothing else.
    EXPECT_THAT(Listing(saida),
                ElementsAre("abc_U0000002A0000001.bmp", "abc_U0000002A0000002.bmp", "guess-folder",
                            "guess-read-only", "~abc_U0000002A0000001.bmp.tmp"));
    EsperarImagemBmp(saida + "abc_U0000002A0000001.bmp");
    EsperarImagemBmp(saida + "abc_U0000002A0000002.bmp");
}

// ---------------------------------------------------------------- device names

class DominioDeDispositivo : public TesteDoLote, public testing::WithParamInterface<const char*> {};

// A domain that makes the image's name a device's is refused as a name that
// cannot be created: nothing is written, nothing reaches the device.
TEST_P(DominioDeDispositivo, EndsWithTheFileMessageBeforeAnythingIsOpened) {
    janela.dominio = GetParam();
    janela.atFim = "2";
    EXPECT_EQ(Executar(), MensagemDoArquivo(Arquivo(janela.dominio + "_U0000002A0000001.bmp"),
                                            ERROR_INVALID_NAME));
    EXPECT_THAT(Listing(Saida()), IsEmpty());
    EXPECT_THAT(abertas, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Domains, DominioDeDispositivo,
                         testing::Values("nul.com.br", "aux.net", "com1.org", "con.com.br",
                                         "LPT9.x", "Nul .x", "prn.example"));

TEST_F(TesteDoLote, DomainsThatOnlyBeginLikeADeviceAreImages) {
    for (const char* dominio : {"console.com", "nulx.com", "com10.org"}) {
        janela.dominio = dominio;
        ASSERT_EQ(Executar(), std::nullopt) << dominio;
        EsperarImagemBmp(Arquivo(std::string(dominio) + "_U0000002A0000001.bmp"));
    }
}

// ---------------------------------------------------------------- whole images only

// The disk fills up during the second image: the run ends with the write
// error, the first image is whole, and the second name keeps what it held.
// The disk is a real one, a small file system that a host-side step mounted
// (MESAVIA_FULL_DISK_DIR), filled up but for one image and a half.
TEST_F(TesteDoLote, DiskFullEndsTheRunWithoutACutImage) {
    const std::optional<std::string> disk = EnvironmentFolder("MESAVIA_FULL_DISK_DIR");
    if (!disk) {
        GTEST_SKIP() << "MESAVIA_FULL_DISK_DIR is not set";
    }
    // The disk is left empty again for the next case, whatever happens here.
    struct TEmptied {
        std::string disk;
        ~TEmptied() {
            RemoveTree(disk + "half\\");
            DeleteFileA((disk + "filler.bin").c_str());
        }
    } emptied{*disk};
    ASSERT_EQ(Executar(), std::nullopt);
    const std::int64_t imageSize =
        static_cast<std::int64_t>(ReadFileText(Arquivo("abc_U0000002A0000001.bmp")).size());
    janela.programFolder = *disk + "half\\";
    const std::string saida = janela.programFolder + "QRCodes\\";
    ASSERT_TRUE(CreateDirectoryA(janela.programFolder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(saida.c_str(), nullptr));
    WriteFileText(saida + "abc_U0000002A0000002.bmp", "an older image");
    // Room for the first image's whole pages and half of the second.
    constexpr std::int64_t kPage = 4096;
    FillDiskLeaving(*disk, (imageSize + kPage - 1) / kPage * kPage + imageSize / 2);
    abertas.clear();
    janela.atFim = "3";

    EXPECT_EQ(Executar(), "Stream write error");
    EXPECT_THAT(Listing(saida),
                ElementsAre("abc_U0000002A0000001.bmp", "abc_U0000002A0000002.bmp"));
    EsperarImagemBmp(saida + "abc_U0000002A0000001.bmp");
    EXPECT_EQ(ReadFileText(saida + "abc_U0000002A0000002.bmp"), "an older image");
    EXPECT_THAT(abertas, IsEmpty());
}

// A real full disk: a small file system that a host-side step mounted
// (MESAVIA_FULL_DISK_DIR) holds the program folder.
TEST_F(TesteDoLote, RealFullDiskLeavesOnlyWholeImages) {
    const std::optional<std::string> disk = EnvironmentFolder("MESAVIA_FULL_DISK_DIR");
    if (!disk) {
        GTEST_SKIP() << "MESAVIA_FULL_DISK_DIR is not set";
    }
    janela.programFolder = *disk;
    janela.atFim = "50";
    caixas.confirmationAnswer = TModalResult::mrYes;
    EXPECT_EQ(Executar(), "Stream write error");
    const std::vector<std::string> names = Listing(*disk + "QRCodes\\");
    EXPECT_FALSE(names.empty()) << "the disk is meant to take a few images first";
    for (const std::string& name : names) {
        EXPECT_THAT(name, testing::EndsWith(".bmp"));
        EsperarImagemBmp(*disk + "QRCodes\\" + name);
    }
    EXPECT_THAT(abertas, IsEmpty());
    ApagarPasta(*disk + "QRCodes\\");
}

// A run stopped (a power cut, the task ended) between the complete temporary
// file and the move leaves no file under the image's name, only the
// temporary, which the next clearing removes. The stop is a real one: a
// process of this program that writes the first image as the batch does
// (its bitmap into the run's folder of whole files) and ends itself once the
// image's bytes are complete, before the move.
TEST(RodadaInterrompida, LeavesOnlyATemporaryThatTheNextClearingRemoves) {
    // The stopped process runs this body again and takes this folder from the
    // environment it inherits.
    char inherited[MAX_PATH] = {};
    std::optional<TTempFolder> own;
    std::string programa;
    if (GetEnvironmentVariableA("MESAVIA_STOPPED_RUN_DIR", inherited, sizeof inherited) > 0) {
        programa = inherited;
    } else {
        programa = own.emplace().Path();
        SetEnvironmentVariableA("MESAVIA_STOPPED_RUN_DIR", programa.c_str());
    }
    const std::string saida = programa + "QRCodes\\";
    const std::string imagem = "abc_U0000002A0000001.bmp";
    const auto run = [&](TModalResult answer) {
        TRecordingMessageBoxes caixas;
        caixas.confirmationAnswer = answer;
        TRecordingShellOpener shell;
        TJanelaDeTeste janela;
        janela.programFolder = programa;
        GerarLote(janela);
    };

    EXPECT_EXIT(
        {
            CreateDirectoryA(saida.c_str(), nullptr);
            TJanelaDeTeste janela;
            janela.DefinirMemTexto(
                UrlDoAtendimento(janela.Dominio(), janela.Porta(), janela.Unidade(), 1));
            TBitmap bitmap;
            janela.Barcode().RenderToBitmap(bitmap);
            vcl::TWholeFileFolder pasta(saida);
            pasta.WriteWholeFile(saida + imagem, [&](vcl::TStream& stream) {
                vcl::WriteBmp(bitmap, stream);
                TerminateProcess(GetCurrentProcess(), 7);
            });
        },
        testing::ExitedWithCode(7), "");
    SetEnvironmentVariableA("MESAVIA_STOPPED_RUN_DIR", nullptr);
    // The run's folder for temporary files, with the one it was writing.
    const std::vector<std::string> left = Listing(saida);
    ASSERT_THAT(left,
                ElementsAre(testing::AllOf(testing::StartsWith("~"), testing::EndsWith(".tmp"))));
    ASSERT_TRUE(IsFolder(saida + left[0]));
    const std::string temporarios = saida + left[0] + "\\";
    const std::vector<std::string> inside = Listing(temporarios);
    ASSERT_THAT(inside, ElementsAre(testing::AllOf(testing::StartsWith("~" + imagem + "."),
                                                   testing::EndsWith(".tmp"))));
    EsperarImagemBmp(temporarios + inside[0]);

    run(TModalResult::mrYes);
    EXPECT_THAT(Listing(saida), ElementsAre(imagem));
    EsperarImagemBmp(saida + imagem);
}

// ---------------------------------------------------------------- images read back

// Writes batches into MESAVIA_DECODE_DIR with the URL each image must decode
// to; a decoder on the host reads them back.
TEST_F(TesteDoLote, ImagesForTheDecoder) {
    struct TLoteLido {
        const char* dominio;
        const char* porta;
        const char* unidade;
        int tipo;
        int primeiro, ultimo;
    };
    const TLoteLido batches[] = {
        {"abc.com.br", "8682", "2", 1, 1, 3},
        {"abc:81", "", "-5", 1, 999999, 1000000},
        {"", " 81", "12345678", 1, 7, 7},
        {"aztec.example", "8080", "0", 0, 40, 41},
    };

    std::vector<std::pair<std::string, std::string>> expected; // file, URL
    const std::optional<std::string> decodeDir = EnvironmentFolder("MESAVIA_DECODE_DIR");
    if (decodeDir) {
        RemoveTree(*decodeDir);
        MakeFolder(*decodeDir);
    }
    for (const TLoteLido& batch : batches) {
        janela.dominio = batch.dominio;
        janela.porta = batch.porta;
        janela.unidade = batch.unidade;
        janela.tipo = batch.tipo;
        janela.atIni = std::to_string(batch.primeiro);
        janela.atFim = std::to_string(batch.ultimo);
        caixas.confirmationAnswer = TModalResult::mrYes;
        ASSERT_EQ(Executar(), std::nullopt);
        const std::int32_t unidade = vcl::StrToInt(batch.unidade);
        ASSERT_EQ(Listing(Saida()).size(),
                  static_cast<std::size_t>(batch.ultimo - batch.primeiro + 1));
        for (int n = batch.primeiro; n <= batch.ultimo; ++n) {
            const std::string file = ArquivoDoAtendimento(Saida(), batch.dominio, unidade, n);
            EsperarImagemBmp(file);
            const std::string copy = std::to_string(expected.size()) + ".bmp";
            expected.emplace_back(copy, UrlDoAtendimento(batch.dominio, batch.porta, unidade, n));
            if (decodeDir) {
                ASSERT_TRUE(CopyFileA(file.c_str(), (*decodeDir + copy).c_str(), FALSE));
            }
        }
    }
    if (!decodeDir) {
        GTEST_SKIP() << "MESAVIA_DECODE_DIR is not set; images not handed to the decoder";
    }
    std::ostringstream manifest;
    for (const auto& [file, url] : expected)
        manifest << file << '\t' << url << '\n';
    WriteFileText(*decodeDir + "expected.tsv", manifest.str());
}

// ---------------------------------------------------------------- progress of a run

class AndamentoDoLote : public TesteDoLote {
protected:
    AndamentoDoLote() {
        janela.progresso.observar = [this] {
            const std::vector<std::string> entries = Listing(Saida());
            const auto images = std::count_if(entries.begin(), entries.end(),
                                              [](auto& name) { return name.ends_with(".bmp"); });
            return std::to_string(images) + (abertas.empty() ? "" : " opened");
        };
    }
};

TEST_F(AndamentoDoLote, StartsBeforeTheFirstImageStepsAfterEachFileAndFinishesBeforeOpening) {
    janela.atIni = "7";
    janela.atFim = "9";
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(janela.progresso.chamadas,
                ElementsAre("Start 3 0", "Step 1 1", "Step 2 2", "Step 3 3", "Finish 3"));
    EXPECT_THAT(abertas, ElementsAre(Saida()));
}

// The clearing is the first part of the run's progress: one step for each
// entry of the folder (a subfolder with what it holds is one), and the window
// answers after each.
TEST_F(AndamentoDoLote, StartsWithTheClearingWhoseEntriesAreTheFirstSteps) {
    MakeFolder(Saida());
    WriteFileText(Arquivo("old.bmp"), "old");
    MakeFolder(Arquivo("sub"));
    WriteFileText(Arquivo("sub\\inner.bmp"), "old");
    janela.atFim = "2";
    caixas.confirmationAnswer = TModalResult::mrYes;
    janela.progresso.observar = [&] { return std::to_string(janela.processamentos); };

    ASSERT_EQ(Executar(), std::nullopt);
    // Observed: the messages processed so far. Each entry cleared is
    // followed by them; each image processes them before its file.
    EXPECT_THAT(janela.progresso.chamadas, ElementsAre("Start 4 0", "Step 1 0", "Step 2 1",
                                                       "Step 3 3", "Step 4 4", "Finish 4"));
    EXPECT_THAT(Listing(Saida()),
                ElementsAre("abc_U0000002A0000001.bmp", "abc_U0000002A0000002.bmp"));
}

TEST_F(AndamentoDoLote, FinishesAlsoWhenAnImageFails) {
    janela.atFim = "3";
    janela.dominio = "a*b";
    ASSERT_NE(Executar(), std::nullopt);
    EXPECT_THAT(janela.progresso.chamadas, ElementsAre("Start 3 0", "Finish 0"));
}

TEST_F(AndamentoDoLote, RunThatEndsBeforeItsImagesShowsNoProgress) {
    caixas.confirmationAnswer = TModalResult::mrYes;
    janela.programFolder = pastaDoPrograma.Path() + "missing\\";
    ASSERT_EQ(Executar(), std::nullopt);
    EXPECT_THAT(janela.progresso.chamadas, IsEmpty());
}

} // namespace
