#include "folha/Folha.h"

#include "app/Lote.h"
#include "app/NomeDoAtendimento.h"
#include "folha/EnderecoDoCartao.h"
#include "folha/GradeDeModulos.h"
#include "folha/LayoutDaFolha.h"
#include "funcoes2/funcoes2.h"
#include "tests/support/TLoteDeTeste.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing_files::Exists;
using testing_files::ReadFileBytes;
using testing_files::TTempFolder;
using testing_files::WriteFileText;

std::string TextoDe(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The shell call of the sheet program, recorded and answered.
class TShellGravado {
public:
    struct TChamada {
        std::string operacao, arquivo;
    };
    std::vector<TChamada> chamadas;
    INT_PTR resposta = 42; // above 32: opened

private:
    TScopedShellOpener scope_{[this](HWND, LPCSTR operacao, LPCSTR arquivo, LPCSTR, LPCSTR, INT) {
        chamadas.push_back({operacao ? operacao : "", arquivo});
        return reinterpret_cast<HINSTANCE>(resposta);
    }};
};

// Members are public: the table of refused runs prepares its cases through them.
class FolhaTest : public testing::Test {
public:
    std::string Programa() const { return programa_.Path(); }
    std::string Imagens() const { return Programa() + "QRCodes"; }
    std::string Pdf() const { return Programa() + "QRCodes.pdf"; }
    std::string Lista() const { return Programa() + "QRCodes.csv"; }
    std::string Imagem(std::int32_t unidade, std::int32_t atendimento) const {
        return Imagens() + "\\" + NomeDoAtendimento(lote_.dominio, unidade, atendimento);
    }

    void Lote(std::int32_t unidade, std::int32_t primeiro, std::int32_t ultimo, int tipo = 1) {
        lote_.tipo = tipo;
        lote_.Gerar(unidade, primeiro, ultimo);
    }
    int Executar(const std::vector<std::string>& argumentos = {}) {
        return ExecutarFolha(argumentos, Programa());
    }
    std::vector<vcl::TMessageBox> Caixas(vcl::TMessageBoxKind tipo) const {
        return caixas_.Of(tipo);
    }

    const TTempFolder programa_{"folha"};
    TLoteDeTeste lote_{programa_.Path()};
    TRecordingMessageBoxes caixas_;
    TShellGravado shell_;
};

TEST_F(FolhaTest, WritesTheSheetOpensItAndTellsWhere) {
    Lote(2, 1, 3);
    Lote(1, 9, 9);
    WriteFileText(Imagens() + "\\notas.txt", "x");
    CreateDirectoryA((Imagens() + "\\antigas").c_str(), nullptr);

    ASSERT_EQ(Executar(), kFolhaPronta);

    const std::string pdf = TextoDe(ReadFileBytes(Pdf()));
    EXPECT_THAT(pdf, StartsWith("%PDF-"));
    EXPECT_THAT(pdf, HasSubstr("/PrintScaling /None"));
    ASSERT_EQ(shell_.chamadas.size(), 1u);
    EXPECT_EQ(shell_.chamadas[0].operacao, "open");
    EXPECT_EQ(shell_.chamadas[0].arquivo, Pdf());
    EXPECT_TRUE(Caixas(vcl::TMessageBoxKind::ErrorBox).empty());
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text, "Folha pronta: 4 cartões em 1 página.\r\n4 cartões conferidos; o "
                             "primeiro leva a http://www.example.com:8682/mesavia.html?und=1&atd=9"
                             "\r\nArquivo: " +
                                 Pdf() + "\r\nLista dos cartões: " + Lista() +
                                 "\r\n1 arquivo ignorado.");
    EXPECT_TRUE(Exists(Lista()));
}

TEST_F(FolhaTest, ADroppedFolderGivesAPdfBesideItNamedAfterIt) {
    Lote(5, 7, 7);
    const std::string janeiro = Programa() + "Janeiro";
    ASSERT_TRUE(MoveFileA(Imagens().c_str(), janeiro.c_str()));

    ASSERT_EQ(Executar({janeiro + "\\"}), kFolhaPronta);

    EXPECT_TRUE(Exists(Programa() + "Janeiro.pdf"));
    EXPECT_FALSE(Exists(Pdf()));
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text, "Folha pronta: 1 cartão em 1 página.\r\n1 cartão conferido; o "
                             "primeiro leva a http://www.example.com:8682/mesavia.html?und=5&atd=7"
                             "\r\nArquivo: " +
                                 Programa() + "Janeiro.pdf\r\nLista dos cartões: " + Programa() +
                                 "Janeiro.csv\r\n0 arquivos ignorados.");
}

TEST_F(FolhaTest, AViewerThatCannotOpenIsToldAndThePdfStays) {
    Lote(1, 1, 1);
    for (const auto& [resposta, motivo] :
         {std::pair<INT_PTR, std::string>{SE_ERR_NOASSOC, "A existe associação."},
          std::pair<INT_PTR, std::string>{0, "O sistema respondeu 0."}}) {
        SCOPED_TRACE(resposta);
        caixas_.boxes.clear();
        shell_.resposta = resposta;
        ASSERT_EQ(Executar(), kFolhaPronta);
        EXPECT_TRUE(Exists(Pdf()));
        const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_EQ(erros[0].text, "A folha foi gravada em \"" + Pdf() +
                                     "\", mas não foi possível abri-la.\r\n" + motivo);
        EXPECT_EQ(Caixas(vcl::TMessageBoxKind::PlainMessageBox).size(), 1u);
    }
}

TEST_F(FolhaTest, CalibrationNeedsNoImages) {
    ASSERT_EQ(Executar({"--calibracao"}), kFolhaPronta);
    const std::string arquivo = Programa() + "QRCodes-calibracao.pdf";
    EXPECT_THAT(TextoDe(ReadFileBytes(arquivo)), HasSubstr("/PrintScaling /None"));
    ASSERT_EQ(shell_.chamadas.size(), 1u);
    EXPECT_EQ(shell_.chamadas[0].arquivo, arquivo);
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text, "Folha de calibração pronta: 1 página.\r\nArquivo: " + arquivo);
    EXPECT_FALSE(Exists(Lista()));
    EXPECT_FALSE(Exists(Programa() + "QRCodes-calibracao.csv"));
}

// A spreadsheet holds the list of the previous sheet: neither file is written.
TEST_F(FolhaTest, AListHeldOpenStopsTheRunBeforeTheSheetIsWritten) {
    Lote(1, 1, 1);
    WriteFileText(Lista(), "the previous list");
    HANDLE planilha = CreateFileA(Lista().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(planilha, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    CloseHandle(planilha);
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "O arquivo \"" + Lista() +
                                 "\" está aberto em outro programa, talvez uma planilha. Feche-o "
                                 "e tente de novo; nenhuma folha foi gravada.");
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_EQ(TextoDe(ReadFileBytes(Lista())), "the previous list");
}

TEST(SheetName, BesideTheFolderAndNamedAfterIt) {
    for (const auto& [pasta, folha, calibracao] :
         {std::tuple<std::string, std::string, std::string>{
              "C:\\Lotes\\QRCodes", "C:\\Lotes\\QRCodes.pdf", "C:\\Lotes\\QRCodes-calibracao.pdf"},
          {"D:\\Janeiro", "D:\\Janeiro.pdf", "D:\\Janeiro-calibracao.pdf"},
          {"E:\\", "E:\\QRCodes.pdf", "E:\\QRCodes-calibracao.pdf"}}) {
        EXPECT_EQ(ArquivoDaFolha(pasta), folha);
        EXPECT_EQ(ArquivoDaCalibracao(pasta), calibracao);
    }
}

// ------------------------------------------------------------ refused runs

struct BadInput {
    const char* name;
    std::function<void(FolhaTest&)> prepare;
    std::vector<std::string> argumentos;
    std::function<std::string(FolhaTest&)> message; // the error box's text
    int codigo = kFolhaNaoGravada;
    // The reason the system gives after the message's start is its own.
    bool inicio = false;
    // Where a viewer holds the previous sheet open: the sharing it allows.
    std::optional<DWORD> visualizador = std::nullopt;
};

class FolhaRefuses : public FolhaTest, public testing::WithParamInterface<BadInput> {};

// Every refused run shows one error box, writes no sheet (a previous one
// stays as it was), opens nothing and shows no final box.
TEST_P(FolhaRefuses, WithOneBoxAndNothingWritten) {
    WriteFileText(Pdf(), "the previous sheet");
    GetParam().prepare(*this);
    const bool pdfEmPe = Exists(Pdf()) && !vcl::DirectoryExists(Pdf());
    {
        HANDLE visualizador =
            GetParam().visualizador
                ? CreateFileA(Pdf().c_str(), GENERIC_READ, *GetParam().visualizador, nullptr,
                              OPEN_EXISTING, 0, nullptr)
                : INVALID_HANDLE_VALUE;
        EXPECT_EQ(Executar(GetParam().argumentos), GetParam().codigo);
        if (visualizador != INVALID_HANDLE_VALUE)
            CloseHandle(visualizador);
    }
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    if (GetParam().inicio) {
        EXPECT_THAT(erros[0].text, StartsWith(GetParam().message(*this)));
    } else {
        EXPECT_EQ(erros[0].text, GetParam().message(*this));
    }
    EXPECT_TRUE(Caixas(vcl::TMessageBoxKind::PlainMessageBox).empty());
    EXPECT_TRUE(shell_.chamadas.empty());
    if (pdfEmPe) {
        EXPECT_EQ(TextoDe(ReadFileBytes(Pdf())), "the previous sheet");
    }
    EXPECT_FALSE(Exists(Programa() + "~QRCodes.pdf.tmp"));
    EXPECT_FALSE(Exists(Lista()));
}

std::string HeldOpenMessage(FolhaTest& f) {
    return "O arquivo \"" + f.Pdf() +
           "\" está aberto em outro programa, talvez um visualizador de PDF. Feche-o e tente de "
           "novo; o arquivo ficou como estava.";
}

std::string NaoEQrCode(const std::string& arquivo, const std::string& motivo) {
    return "O arquivo \"" + arquivo + "\" tem o nome de uma imagem do lote, mas não é " + motivo +
           ".\r\nNenhuma folha foi gravada.";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FolhaRefuses,
    testing::Values(
        BadInput{"EmptyFolder",
                 [](FolhaTest& f) {
                     CreateDirectoryA(f.Imagens().c_str(), nullptr);
                     WriteFileText(f.Imagens() + "\\leia-me.txt", "x");
                 },
                 {},
                 [](FolhaTest& f) {
                     return "A pasta \"" + f.Imagens() +
                            "\" não tem nenhuma imagem do lote (1 arquivo ignorado).\r\nNenhuma "
                            "folha foi gravada.";
                 }},
        BadInput{"NoFolder",
                 [](FolhaTest&) {},
                 {},
                 [](FolhaTest& f) {
                     return "A pasta \"" + f.Imagens() +
                            "\" não existe.\r\nNenhuma folha foi gravada.";
                 }},
        BadInput{"AnAztecImageOfTheBatch",
                 [](FolhaTest& f) {
                     f.Lote(1, 1, 2);
                     f.Lote(1, 3, 3, 0);
                 },
                 {},
                 [](FolhaTest& f) {
                     return NaoEQrCode(f.Imagem(1, 3),
                                       "um QR Code do lote: o canto superior esquerdo não é um "
                                       "padrão de localização");
                 }},
        BadInput{"ATextFileWithOurName",
                 [](FolhaTest& f) {
                     f.Lote(1, 1, 1);
                     WriteFileText(f.Imagem(1, 2), "not an image");
                 },
                 {},
                 [](FolhaTest& f) {
                     return NaoEQrCode(f.Imagem(1, 2), "uma imagem BMP de 24 bits inteira");
                 }},
        BadInput{"ATruncatedImage",
                 [](FolhaTest& f) {
                     f.Lote(1, 1, 2);
                     const auto bytes = ReadFileBytes(f.Imagem(1, 2));
                     WriteFileText(f.Imagem(1, 2),
                                   std::string(bytes.begin(), bytes.begin() + bytes.size() / 2));
                 },
                 {},
                 [](FolhaTest& f) {
                     return NaoEQrCode(f.Imagem(1, 2), "uma imagem BMP de 24 bits inteira");
                 }},
        BadInput{
            "AnUnwritableDestination",
            [](FolhaTest& f) {
                f.Lote(1, 1, 1);
                DeleteFileA(f.Pdf().c_str());
                CreateDirectoryA(f.Pdf().c_str(), nullptr); // a folder in the sheet's place
            },
            {},
            [](FolhaTest& f) { return "Não foi possível gravar a folha \"" + f.Pdf() + "\".\r\n"; },
            kFolhaNaoGravada,
            true},
        BadInput{"HeldOpenByAViewer",
                 [](FolhaTest& f) { f.Lote(1, 1, 1); },
                 {},
                 HeldOpenMessage,
                 kFolhaNaoGravada,
                 false,
                 FILE_SHARE_READ},
        // Shared for reading and writing, but not for the move over it.
        BadInput{"HeldOpenByAViewerThatSharesAllButDeletion",
                 [](FolhaTest& f) { f.Lote(1, 1, 1); },
                 {},
                 HeldOpenMessage,
                 kFolhaNaoGravada,
                 false,
                 FILE_SHARE_READ | FILE_SHARE_WRITE},
        BadInput{"ABadOption",
                 [](FolhaTest& f) { f.Lote(1, 1, 1); },
                 {"--simbolo=10"},
                 [](FolhaTest&) {
                     return std::string("Opção inválida: \"--simbolo=10\". --simbolo aceita o lado "
                                        "do QR Code com a sua zona de silêncio, em milímetros, de "
                                        "15 a 180 (ex.: --simbolo=30).");
                 },
                 kOpcaoInvalida,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolhaTest, ABadOptionWritesNoCalibrationEither) {
    EXPECT_EQ(Executar({"--calibracao", "--pagina=A5"}), kOpcaoInvalida);
    EXPECT_FALSE(Exists(Programa() + "QRCodes-calibracao.pdf"));
    EXPECT_TRUE(shell_.chamadas.empty());
}

// ------------------------------------------------------- the real program

// Runs mesavia-folha.exe (beside this test program) with its standard error
// read, answering every box it shows with OK and keeping the boxes' texts.
struct TExecucaoReal {
    DWORD codigo = 0;
    std::string erros;
    std::vector<std::string> caixas;
};

BOOL CALLBACK ResponderCaixa(HWND janela, LPARAM dados) {
    auto* contexto = reinterpret_cast<std::pair<DWORD, std::vector<std::string>*>*>(dados);
    DWORD processo = 0;
    GetWindowThreadProcessId(janela, &processo);
    char classe[16] = {};
    GetClassNameA(janela, classe, sizeof classe);
    if (processo == contexto->first && IsWindowVisible(janela) && std::string(classe) == "#32770") {
        char texto[1024] = {};
        GetDlgItemTextA(janela, 0xFFFF, texto, sizeof texto); // MessageBoxA's text
        contexto->second->push_back(texto);
        PostMessageA(janela, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

TExecucaoReal ExecutarProgramaReal(const std::string& argumentos) {
    SECURITY_ATTRIBUTES herdavel{sizeof herdavel, nullptr, TRUE};
    HANDLE leitura = nullptr, escrita = nullptr;
    EXPECT_TRUE(CreatePipe(&leitura, &escrita, &herdavel, 0));
    SetHandleInformation(leitura, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdError = escrita;
    const std::string programa = vcl::ExtractFilePath(vcl::ProgramFileName()) + "mesavia-folha.exe";
    std::string linha = "\"" + programa + "\" " + argumentos;
    PROCESS_INFORMATION processo{};
    TExecucaoReal execucao;
    if (!CreateProcessA(programa.c_str(), linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &inicio, &processo)) {
        ADD_FAILURE() << "cannot start " << programa;
        CloseHandle(escrita);
        CloseHandle(leitura);
        return execucao;
    }
    CloseHandle(escrita);
    std::thread leitor([&] {
        char bloco[256];
        DWORD lidos = 0;
        while (ReadFile(leitura, bloco, sizeof bloco, &lidos, nullptr) && lidos > 0)
            execucao.erros.append(bloco, lidos);
    });
    std::pair<DWORD, std::vector<std::string>*> contexto{processo.dwProcessId, &execucao.caixas};
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitForSingleObject(processo.hProcess, 100) == WAIT_TIMEOUT) {
        EnumWindows(ResponderCaixa, reinterpret_cast<LPARAM>(&contexto));
        if (std::chrono::steady_clock::now() > limite) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(processo.hProcess, 99);
        }
    }
    GetExitCodeProcess(processo.hProcess, &execucao.codigo);
    leitor.join();
    CloseHandle(leitura);
    CloseHandle(processo.hThread);
    CloseHandle(processo.hProcess);
    return execucao;
}

TEST(RealProgram, ABadOptionGoesToTheBoxAndStandardErrorWithExitCodeTwo) {
    const TExecucaoReal execucao = ExecutarProgramaReal("--marcas=talvez");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kOpcaoInvalida));
    const std::string mensagem =
        "Opção inválida: \"--marcas=talvez\". --marcas aceita sim ou nao (ex.: --marcas=nao).";
    EXPECT_EQ(execucao.erros, "mesavia-folha: " + mensagem + "\r\n");
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0], mensagem);
}

TEST(RealProgram, AFolderGivenOnTheCommandLineIsTheOneRead) {
    const TTempFolder pasta("folha");
    const TExecucaoReal execucao = ExecutarProgramaReal("\"" + pasta.Path() + "Vazia\"");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kFolhaNaoGravada));
    EXPECT_EQ(execucao.erros, "");
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0],
              "A pasta \"" + pasta.Path() + "Vazia\" não existe.\r\nNenhuma folha foi gravada.");
}

// ------------------------------------------- sheets for the host's checker

std::optional<std::string> PastaDoVerificador() {
    const char* pasta = std::getenv("MESAVIA_SHEET_DIR");
    if (pasta == nullptr || *pasta == '\0')
        return std::nullopt;
    return std::string(pasta) + "\\";
}

std::string Mm(double valor) {
    return vcl::Format("%.4f", valor);
}

std::string Utf8(const std::string& ansi) {
    return vcl::WideToUtf8(vcl::AnsiToWide(ansi));
}

struct TLoteDaFolha {
    std::int32_t unidade, primeiro, ultimo;
};

// The domain and port of a sheet's batches.
struct TEnderecoDaFolha {
    std::string dominio = "www.example.com";
    std::string porta = "8682";
};

// Writes the batches into a program folder's QRCodes, and into DIR the sheet
// made of them (<nome>.pdf), its list of cards (<nome>.csv) and <nome>.tsv: a
// line for the sheet, then one for every card in the sheet's order, with its
// place and the URL it must decode to.
void FolhaParaOVerificador(const std::string& dir, const std::string& nome,
                           const std::vector<TLoteDaFolha>& lotes,
                           const std::vector<std::string>& argumentos,
                           const std::vector<std::pair<std::int32_t, std::int32_t>>& ordem,
                           const TEnderecoDaFolha& enderecoDaFolha = {}) {
    const TTempFolder programa("folha");
    TLoteDeTeste lote(programa.Path());
    lote.dominio = enderecoDaFolha.dominio;
    lote.porta = enderecoDaFolha.porta;
    for (const TLoteDaFolha& l : lotes)
        lote.Gerar(l.unidade, l.primeiro, l.ultimo);
    TRecordingMessageBoxes caixas;
    TShellGravado shell;
    ASSERT_EQ(ExecutarFolha(argumentos, programa.Path()), kFolhaPronta);

    const TOpcoesDaFolha opcoes = LerOpcoes(argumentos);
    const TLayoutDaFolha layout(opcoes);
    std::ostringstream tsv;
    tsv << "sheet\tQRCodes.pdf\t" << Mm(layout.LarguraDaPaginaMm()) << '\t'
        << Mm(layout.AlturaDaPaginaMm()) << '\t' << layout.Paginas(static_cast<int>(ordem.size()))
        << '\t' << layout.CartoesPorPagina() << '\t' << (opcoes.marcasDeCorte ? 1 : 0) << '\n';
    for (std::size_t i = 0; i < ordem.size(); ++i) {
        const auto [unidade, atendimento] = ordem[i];
        const std::string arquivo =
            programa.Path() + "QRCodes\\" + NomeDoAtendimento(lote.dominio, unidade, atendimento);
        vcl::TFileStream stream(arquivo, vcl::TFileMode::fmOpenRead);
        const int modulos = LerGradeDeModulos(vcl::ReadBmp(stream)).Lado();
        const TLugarDoCartao lugar = layout.Lugar(static_cast<int>(i));
        const TEnderecoDoCartao endereco =
            EnderecoDoCartao(lote.dominio, lote.porta, unidade, atendimento);
        tsv << lugar.pagina << '\t' << Mm(lugar.cartao.x) << '\t' << Mm(lugar.cartao.y) << '\t'
            << Mm(lugar.cartao.largura) << '\t' << Mm(lugar.cartao.altura) << '\t'
            << Mm(lugar.quadrado.x) << '\t' << Mm(lugar.quadrado.y) << '\t'
            << Mm(lugar.quadrado.largura) << '\t' << modulos << '\t'
            << Utf8(Legenda(opcoes.legenda, endereco)) << '\t' << endereco.texto << '\n';
    }
    WriteFileText(dir + nome + ".tsv", tsv.str());
    // The sheet goes beside the folder the checker reads; the program folder goes.
    ASSERT_TRUE(
        CopyFileA((programa.Path() + "QRCodes.pdf").c_str(), (dir + nome + ".pdf").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileA((programa.Path() + "QRCodes.csv").c_str(), (dir + nome + ".csv").c_str(), FALSE));
}

TEST(SheetForTheDecoder, DefaultsOnTwoPagesInTheOrderOfUnitThenNumber) {
    const auto dir = PastaDoVerificador();
    if (!dir)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    std::vector<std::pair<std::int32_t, std::int32_t>> ordem;
    for (int n = 40; n <= 45; ++n)
        ordem.push_back({1, n});
    for (int n = 1; n <= 37; ++n)
        ordem.push_back({2, n});
    // Unit 2 written first: the order is the names', not the writing's.
    FolhaParaOVerificador(*dir, "padrao", {{2, 1, 37}, {1, 40, 45}}, {}, ordem);
}

TEST(SheetForTheDecoder, LetterMovedSmallerWithItsOwnCaptionAndNoMarks) {
    const auto dir = PastaDoVerificador();
    if (!dir)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    std::vector<std::pair<std::int32_t, std::int32_t>> ordem;
    for (int n = 100; n <= 111; ++n)
        ordem.push_back({7, n});
    FolhaParaOVerificador(*dir, "carta", {{7, 100, 111}},
                          {"--pagina=Carta", "--simbolo=22", "--deslocamento-x=3",
                           "--deslocamento-y=-2,5", "--marcas=nao",
                           "--legenda={dominio} · mesa {atendimento}"},
                          ordem);
}

// The caption's fields from the address read: the domain typed with its ":"
// keeps it, though the images' names hold "-".
TEST(SheetForTheDecoder, CaptionOfTheAddressReadWithADomainTypedWithItsColon) {
    const auto dir = PastaDoVerificador();
    if (!dir)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    FolhaParaOVerificador(*dir, "campos", {{3, 1, 4}}, {"--legenda={dominio}|{porta}|{endereco}"},
                          {{3, 1}, {3, 2}, {3, 3}, {3, 4}}, {"abc:81", "9"});
}

TEST(SheetForTheDecoder, CalibrationPage) {
    const auto dir = PastaDoVerificador();
    if (!dir)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    const TTempFolder programa("folha");
    TRecordingMessageBoxes caixas;
    TShellGravado shell;
    ASSERT_EQ(
        ExecutarFolha({"--calibracao", "--pagina=Carta", "--deslocamento-x=2"}, programa.Path()),
        kFolhaPronta);
    ASSERT_TRUE(CopyFileA((programa.Path() + "QRCodes-calibracao.pdf").c_str(),
                          (*dir + "calibracao.pdf").c_str(), FALSE));
}

} // namespace
