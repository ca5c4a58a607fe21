#include "folha/Folha.h"

#include "app/Lote.h"
#include "atendimento/Atendimento.h"
#include "atendimento/SimboloDaJanela.h"
#include "folha/GradeDeModulos.h"
#include "folha/ImpressaoDaFolha.h"
#include "folha/LayoutDaFolha.h"
#include "folha/LogotipoDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "funcoes2/funcoes2.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PrintQueues.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WholeFiles.h"
#include "vcl/core/AppState.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/FileSearch.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"
#include "vcl/window/MessageDialogs.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using testing_files::EnvironmentFolder;
using testing_files::Exists;
using testing_files::IsFolder;
using testing_files::Listing;
using testing_files::MakeFolder;
using testing_files::PrintedJob;
using testing_files::ReadFileBytes;
using testing_files::ReadFileText;
using testing_files::TestPrintQueue;
using testing_files::TTempFolder;
using testing_files::WriteFileText;

// Lets the text matchers work on a PDF. Built from iterators, so a zero byte among the bytes does
// not end the text.
std::string TextoDe(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The shell call of the sheet program, recorded (in UTF-8) and answered.
class TShellGravado {
public:
    struct TChamada {
        std::string operacao, arquivo;
    };
    std::vector<TChamada> chamadas;
    // Read at the moment of the call, so a test may change it between two runs.
    INT_PTR resposta = 42; // above 32: opened

private:
    // Declared last, so it is built after the members its lambda uses and destroyed before them.
    // The lambda holds this, so the object must stay where it was built for as long as the
    // replacement is in force.
    TTrocaDoAbridorDoShell troca_{[this](HWND, LPCWSTR operacao, LPCWSTR arquivo, LPCWSTR, LPCWSTR,
                                         INT) {
        // The shell call allows a null operation, which is recorded as an empty text; the file's
        // path is expected to be there.
        chamadas.push_back({vcl::WideToUtf8(operacao ? operacao : L""), vcl::WideToUtf8(arquivo)});
        // ShellExecuteW also gives a plain number dressed as an HINSTANCE; Abrir turns it back and
        // compares it with 32.
        return reinterpret_cast<HINSTANCE>(resposta);
    }};
};

// Members are public: the table of refused runs prepares its cases through them.
class TesteDaFolha : public testing::Test {
public:
    // Ends in a separator, as ExecutarFolha asks, so the names below are appended directly.
    std::string Programa() const { return programa_.Path(); }
    std::string Imagens() const { return Programa() + "QRCodes"; }
    std::string Pdf() const { return Programa() + "QRCodes.pdf"; }
    std::string Lista() const { return Programa() + "QRCodes.csv"; }
    // Built from the domain the batch window holds now, so it names a written image only while
    // that domain is unchanged since the batch ran.
    std::string Imagem(std::int32_t unidade, std::int32_t atendimento) const {
        return Imagens() + "\\" + NomeDoAtendimento(lote_.dominio, unidade, atendimento);
    }

    // Type 1 gives the QR Codes that the sheet takes; the refused run with an Aztec image passes
    // 0. The type is set on every call, so that of an earlier batch does not linger.
    void Lote(std::int32_t unidade, std::int32_t primeiro, std::int32_t ultimo, int tipo = 1) {
        lote_.tipo = tipo;
        lote_.RunBatch(unidade, primeiro, ultimo);
    }
    int Executar(const std::vector<std::string>& argumentos = {}) {
        return ExecutarFolha(argumentos, Programa());
    }
    std::vector<vcl::TMessageBox> Caixas(vcl::TMessageBoxKind tipo) const {
        return caixas_.Of(tipo);
    }

    // A file another program holds without sharing, until the test ends.
    void Reter(const std::string& arquivo) {
        // A share mode of 0 makes any later open of the file fail with a sharing violation, even
        // in this same process. The handle goes to a member because it must outlive the function
        // that prepares the run.
        retido_.Reset(
            CreateFileA(arquivo.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(retido_);
    }

    // The order of the members matters: the folder is built first, since the batch window needs
    // its path, and removed last, after retido_ has let go of a file inside it that could not be
    // deleted while held.
    const TTempFolder programa_{"folha"};
    vcl::TScopedKernelHandle retido_;
    TInMemoryWindow lote_{programa_.Path()};
    TRecordingMessageBoxes caixas_;
    TShellGravado shell_;
};

TEST_F(TesteDaFolha, WritesTheSheetOpensItAndTellsWhere) {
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
    EXPECT_EQ(final[0].text,
              "Folha pronta: 4 cartões em 1 página.\r\nUnidade 1: atendimento 9\r\nUnidade 2: "
              "atendimentos 1 a 3\r\n4 cartões conferidos; o "
              "primeiro leva a http://www.example.com:8682/mesavia.html?und=1&atd=9"
              "\r\nArquivo: " +
                  Pdf() + "\r\nLista dos cartões: " + Lista() + "\r\n1 arquivo ignorado.");
    EXPECT_EQ(final[0].caption, vcl::ApplicationTitle());
    EXPECT_TRUE(final[0].utf8);
    EXPECT_TRUE(Exists(Lista()));
}

TEST_F(TesteDaFolha, ALabelSheetFromItsSeventhLabelTellsTheCharactersTheFontLacks) {
    Lote(1, 1, 25);
    // The caption's font has no Japanese; é and · it has.
    ASSERT_EQ(
        Executar({"--modelo=PIMACO-6180", "--inicio=7", "--legenda=Mesa {atendimento} é · 日本"}),
        kFolhaPronta);
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text,
              "Folha pronta: 25 cartões em 2 páginas.\r\nUnidade 1: atendimentos 1 a 25\r\n25 "
              "cartões conferidos; o primeiro leva a "
              "http://www.example.com:8682/mesavia.html?und=1&atd=1\r\nArquivo: " +
                  Pdf() + "\r\nLista dos cartões: " + Lista() +
                  "\r\n0 arquivos ignorados.\r\n50 caracteres sem desenho na fonte.");
    // The list's places are the labels': the first card on label 7, the 24th
    // on the page's last (30), the 25th first on the second.
    const std::string lista = ReadFileText(Lista());
    EXPECT_THAT(lista, HasSubstr("A0000001.bmp;1;1;http://www.example.com:8682/"
                                 "mesavia.html?und=1&atd=1;1;7\r\n"));
    EXPECT_THAT(lista, HasSubstr("A0000024.bmp;1;24;http://www.example.com:8682/"
                                 "mesavia.html?und=1&atd=24;1;30\r\n"));
    EXPECT_THAT(lista, HasSubstr("A0000025.bmp;1;25;http://www.example.com:8682/"
                                 "mesavia.html?und=1&atd=25;2;1\r\n"));
}

TEST_F(TesteDaFolha, TheLayoutsAreListedWithTheirSizes) {
    // The list is shown before any folder is looked for, so no batch is needed.
    ASSERT_EQ(Executar({"--modelos"}), kFolhaPronta);
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    // Only the first three layouts are pinned; those after them may be changed or added to without
    // touching this test.
    EXPECT_THAT(final[0].text, StartsWith("Modelos (--modelo=):\r\nlivre-a4: Folha livre A4 (210 × "
                                          "297 mm)\r\nlivre-carta: Folha livre Carta (215,9 × "
                                          "279,4 mm)\r\npimaco-6180: Pimaco 6180 (Carta, 30 "
                                          "etiquetas de 66,7 × 25,4 mm)\r\n"));
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_TRUE(shell_.chamadas.empty());
}

TEST_F(TesteDaFolha, ADroppedFolderGivesAPdfBesideItNamedAfterIt) {
    Lote(5, 7, 7);
    const std::string janeiro = Programa() + "Janeiro";
    ASSERT_TRUE(MoveFileA(Imagens().c_str(), janeiro.c_str()));

    ASSERT_EQ(Executar({janeiro + "\\"}), kFolhaPronta);

    EXPECT_TRUE(Exists(Programa() + "Janeiro.pdf"));
    EXPECT_FALSE(Exists(Pdf()));
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text,
              "Folha pronta: 1 cartão em 1 página.\r\nUnidade 5: atendimento 7\r\n1 cartão "
              "conferido; o "
              "primeiro leva a http://www.example.com:8682/mesavia.html?und=5&atd=7"
              "\r\nArquivo: " +
                  Programa() + "Janeiro.pdf\r\nLista dos cartões: " + Programa() +
                  "Janeiro.csv\r\n0 arquivos ignorados.");
}

TEST_F(TesteDaFolha, AViewerThatCannotOpenIsToldAndThePdfStays) {
    Lote(1, 1, 1);
    // Both answers are at or under 32, so both mean that nothing was opened. The first has a
    // sentence of its own in MotivoDoShell; 0 has none and is told as a number.
    for (const auto& [resposta, motivo] :
         {std::pair<INT_PTR, std::string>{SE_ERR_NOASSOC,
                                          "Não há programa associado a arquivos PDF neste "
                                          "computador."},
          std::pair<INT_PTR, std::string>{0, "O sistema respondeu 0."}}) {
        SCOPED_TRACE(resposta);
        // Boxes from the round before would be counted with this one's. The recorded shell calls
        // are left, as this test does not look at them.
        caixas_.boxes.clear();
        shell_.resposta = resposta;
        // A viewer that fails to start does not change the exit code: the sheet was written before
        // it was opened, so the final box still follows the error box.
        ASSERT_EQ(Executar(), kFolhaPronta);
        EXPECT_TRUE(Exists(Pdf()));
        const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_EQ(erros[0].text, "A folha foi gravada em \"" + Pdf() +
                                     "\", mas não foi possível abri-la.\r\n" + motivo);
        EXPECT_EQ(Caixas(vcl::TMessageBoxKind::PlainMessageBox).size(), 1u);
    }
}

// The shell finds no file at a path longer than the viewers take (its
// answer here is the one it gives for one): the box says the sheet was
// written, and where.
TEST_F(TesteDaFolha, APathTooLongForTheViewerIsToldAsWrittenAndWhere) {
    Lote(1, 1, 1);
    const std::string fundo = Programa() + std::string(120, 'a') + "\\" + std::string(120, 'b');
    // Made through the system's long form of a path, which takes any length.
    const auto longo = [](const std::string& caminho) {
        return L"\\\\?\\" + vcl::Utf8ToWide(caminho);
    };
    ASSERT_TRUE(CreateDirectoryW(longo(Programa() + std::string(120, 'a')).c_str(), nullptr));
    // Moved back within reach of the tests' own folder helpers at the end.
    struct TEncurtar {
        std::wstring de, para;
        ~TEncurtar() { MoveFileW(de.c_str(), para.c_str()); }
    } encurtar{longo(Programa() + std::string(120, 'a')), longo(Programa() + "a")};
    ASSERT_TRUE(CreateDirectoryW(longo(fundo).c_str(), nullptr));
    ASSERT_TRUE(MoveFileW(longo(Imagens()).c_str(), longo(fundo + "\\QRCodes").c_str()));
    shell_.resposta = SE_ERR_FNF;
    ASSERT_EQ(Executar({fundo + "\\QRCodes"}), kFolhaPronta);
    const std::string pdf = fundo + "\\QRCodes.pdf";
    ASSERT_GE(pdf.size(), std::size_t{MAX_PATH});
    EXPECT_NE(GetFileAttributesW(longo(pdf).c_str()), INVALID_FILE_ATTRIBUTES);
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "A folha foi gravada em \"" + pdf +
                                 "\", mas o visualizador de PDF não a abre: o caminho tem " +
                                 std::to_string(pdf.size()) +
                                 " caracteres, e ele aceita até 259. Abra-a a partir da pasta, ou "
                                 "mova a pasta das imagens para um caminho mais curto.");
    EXPECT_EQ(Caixas(vcl::TMessageBoxKind::PlainMessageBox).size(), 1u);
}

// A batch still writing holds its run's own folder open (the batch's own
// whole-file folder, as it writes through it): the sheet refuses until it
// ends. A killed batch's folder, its temporary file left inside, holds up
// nothing.
TEST_F(TesteDaFolha, ABatchStillWritingIsWaitedForAndAKilledOnesFolderIsNot) {
    Lote(1, 1, 3);
    {
        const vcl::TWholeFileFolder gravando(Imagens());
        ASSERT_FALSE(gravando.TemporaryFolder().empty());
        EXPECT_EQ(Executar(), kFolhaNaoGravada);
    }
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "Um lote ainda está sendo gravado nesta pasta; espere o fim e tente "
                             "de novo.\r\nPasta: \"" +
                                 Imagens() + "\"\r\nNenhuma folha foi gravada.");
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_FALSE(Exists(Lista()));

    const std::string deixada = Imagens() + "\\~4242-7.tmp";
    ASSERT_TRUE(CreateDirectoryA(deixada.c_str(), nullptr));
    WriteFileText(deixada + "\\~" + NomeDoAtendimento(lote_.dominio, 1, 4) + ".4242-8.tmp", "BM");
    caixas_.boxes.clear();
    EXPECT_EQ(Executar(), kFolhaPronta);
    EXPECT_THAT(Caixas(vcl::TMessageBoxKind::PlainMessageBox).at(0).text,
                HasSubstr("\r\nUnidade 1: atendimentos 1 a 3\r\n"));
}

// What the end box and the window's note say of a folder's numbers.
TEST(NumerosDasUnidades, EachUnitsFirstAndLastWithTheGapsInside) {
    const auto cartoes = [](const std::vector<std::pair<std::int32_t, std::int32_t>>& numeros) {
        std::vector<TCartao> lista;
        for (const auto& [unidade, atendimento] : numeros)
            lista.push_back({{"abc", unidade, atendimento}, TGradeDeModulos(21, {}), "", {}});
        return lista;
    };
    EXPECT_EQ(NumerosDasUnidades(cartoes({{3, 1}, {3, 2}, {3, 3}})),
              "Unidade 3: atendimentos 1 a 3");
    EXPECT_EQ(NumerosDasUnidades(cartoes({{-2, 7}, {3, 1}, {3, 2}})),
              "Unidade -2: atendimento 7\r\nUnidade 3: atendimentos 1 a 2");
    // A partial batch: 890 of 3,000 written, and the last one.
    std::vector<std::pair<std::int32_t, std::int32_t>> parcial;
    for (std::int32_t n = 1; n <= 890; ++n)
        parcial.push_back({3, n});
    parcial.push_back({3, 3001});
    EXPECT_EQ(NumerosDasUnidades(cartoes(parcial)),
              "Unidade 3: atendimentos 1 a 3001; faltam 891 a 3000");
    // One number missing, and a number of two domains.
    EXPECT_EQ(NumerosDasUnidades(cartoes({{1, 4}, {1, 4}, {1, 6}})),
              "Unidade 1: atendimentos 4 a 6; falta 5");
    EXPECT_EQ(NumerosDasUnidades(cartoes({{1, 1}, {1, 3}, {1, 6}})),
              "Unidade 1: atendimentos 1 a 6; faltam 2 e 4 a 5");
    // Beyond five gaps the rest are counted.
    EXPECT_EQ(NumerosDasUnidades(
                  cartoes({{1, 1}, {1, 3}, {1, 5}, {1, 7}, {1, 9}, {1, 11}, {1, 13}, {1, 15}})),
              "Unidade 1: atendimentos 1 a 15; faltam 2, 4, 6, 8, 10 e mais 2 trechos");
    EXPECT_EQ(NumerosDasUnidades(cartoes({{1, INT_MIN}, {1, INT_MAX}})),
              "Unidade 1: atendimentos -2147483648 a 2147483647; faltam -2147483647 a 2147483646");
}

// ------------------------------------------------------------ the reading

// Read on several threads, a folder is still refused as a reading one by
// one refuses it: with its first bad image in the sheet's order, however
// many after it are bad too.
TEST_F(TesteDaFolha, TheFirstBadImageInTheSheetsOrderIsTheOneToldWhenLaterOnesAreBadToo) {
    Lote(1, 1, 300);
    for (std::int32_t n = 100; n <= 300; ++n)
        WriteFileText(Imagem(1, n), "not an image");
    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "O arquivo \"" + Imagem(1, 100) +
                                 "\" tem o nome de uma imagem do lote, mas não é uma imagem BMP "
                                 "de 24 bits inteira.\r\nNenhuma folha foi gravada.");
}

// Every card is told once as read and once as checked, whatever thread did it.
TEST_F(TesteDaFolha, EachCardIsToldOnceReadAndOnceChecked) {
    Lote(1, 1, 300);
    std::mutex guarda;
    std::map<TFaseDaLeitura, std::vector<int>> contados;
    TAcompanhamentoDaLeitura acompanhamento;
    acompanhamento.progresso = [&](TFaseDaLeitura fase, int feitos, int total) {
        const std::lock_guard<std::mutex> fechado(guarda);
        EXPECT_EQ(total, 300);
        contados[fase].push_back(feitos);
    };
    const TImagensDaPasta imagens = LerImagens(Imagens(), acompanhamento);
    ASSERT_EQ(imagens.cartoes.size(), 300u);
    for (std::size_t i = 0; i < imagens.cartoes.size(); ++i)
        EXPECT_EQ(imagens.cartoes[i].nome.atendimento, static_cast<std::int32_t>(i + 1));
    std::vector<int> umACada(300);
    std::iota(umACada.begin(), umACada.end(), 1);
    for (const TFaseDaLeitura fase : {TFaseDaLeitura::Lendo, TFaseDaLeitura::Conferindo}) {
        std::sort(contados[fase].begin(), contados[fase].end());
        EXPECT_EQ(contados[fase], umACada);
    }
}

// A stop asked for mid-reading ends it after the cards under way, and
// nothing of it runs once LerImagens has raised.
TEST_F(TesteDaFolha, AStopMidReadingEndsItPromptly) {
    Lote(1, 1, 300);
    std::stop_source parar;
    std::atomic<int> lidos = 0;
    TAcompanhamentoDaLeitura acompanhamento;
    acompanhamento.parar = parar.get_token();
    acompanhamento.progresso = [&](TFaseDaLeitura fase, int, int) {
        if (fase == TFaseDaLeitura::Lendo && ++lidos == 50)
            parar.request_stop();
    };
    EXPECT_THROW(LerImagens(Imagens(), acompanhamento), ELeituraInterrompida);
    const int noFim = lidos;
    // Only the cards other threads had under way as the stop came.
    EXPECT_GE(noFim, 50);
    EXPECT_LE(noFim, 50 + 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lidos, noFim);
}

TEST_F(TesteDaFolha, CalibrationNeedsNoImages) {
    // No batch has run, so the folder QRCodes does not even exist; the calibration takes only its
    // name and place.
    ASSERT_EQ(Executar({"--calibracao"}), kFolhaPronta);
    const std::string arquivo = Programa() + "QRCodes-calibracao.pdf";
    EXPECT_THAT(TextoDe(ReadFileBytes(arquivo)), HasSubstr("/PrintScaling /None"));
    ASSERT_EQ(shell_.chamadas.size(), 1u);
    EXPECT_EQ(shell_.chamadas[0].arquivo, arquivo);
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text, "Folha de calibração pronta: 1 página.\r\nArquivo: " + arquivo);
    // The calibration page has no cards, so no list is written, neither under the sheet's name nor
    // under the page's own.
    EXPECT_FALSE(Exists(Lista()));
    EXPECT_FALSE(Exists(Programa() + "QRCodes-calibracao.csv"));
}

// A spreadsheet holds the list of the previous sheet: neither file is written.
TEST_F(TesteDaFolha, AListHeldOpenStopsTheRunBeforeTheSheetIsWritten) {
    Lote(1, 1, 1);
    WriteFileText(Lista(), "the previous list");
    // Shared for reading only. RecusarListaAberta tries to open the list for writing and deletion,
    // meets a sharing violation and ends the run before Gravar is reached.
    vcl::TScopedKernelHandle planilha(CreateFileA(Lista().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                  nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(planilha);
    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    // Let go before the list is read back below and before the temporary folder is removed.
    planilha.Reset();
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "O arquivo \"" + Lista() +
                                 "\" está aberto em outro programa, talvez uma planilha. Feche-o "
                                 "e tente de novo; nenhuma folha foi gravada.");
    // The sheet must not be there: a new sheet beside the list of the previous one would no longer
    // match it.
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_EQ(TextoDe(ReadFileBytes(Lista())), "the previous list");
}

// A read-only list is not replaced: the sheet stands, and the box says what
// is in the list's way as it says it for the sheet.
TEST_F(TesteDaFolha, AReadOnlyListIsToldAfterTheSheet) {
    Lote(1, 1, 1);
    WriteFileText(Lista(), "the previous list");
    ASSERT_TRUE(SetFileAttributesA(Lista().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    SetFileAttributesA(Lista().c_str(), FILE_ATTRIBUTE_NORMAL);
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "A folha foi gravada em \"" + Pdf() +
                                 "\", mas não foi possível gravar a lista dos cartões \"" +
                                 Lista() +
                                 "\".\r\nO arquivo com esse nome é somente leitura, e a lista "
                                 "não o substitui. Tire dele o atributo somente leitura, ou "
                                 "mude-o de nome, e tente de novo.");
    EXPECT_TRUE(Exists(Pdf()));
    EXPECT_EQ(TextoDe(ReadFileBytes(Lista())), "the previous list");
}

// The disk fills up while the sheet is being written, a block of it already
// in the file: the box is the one of any sheet the disk does not take, the
// previous sheet stays as it was, and neither a temporary file nor a list is
// left. The disk is a real one, a small file system that a host-side step
// mounted (MESAVIA_FULL_DISK_DIR), filled up but for a part of the sheet.
TEST(FolhaEmDiscoCheio, AFullDiskHalfwayThroughTheSheetLeavesThePreviousOne) {
    const std::optional<std::string> disco = EnvironmentFolder("MESAVIA_FULL_DISK_DIR");
    if (!disco) {
        GTEST_SKIP() << "MESAVIA_FULL_DISK_DIR is not set";
    }
    const std::string programa = *disco + "folha\\";
    // The disk is left empty again for the next case, whatever happens here.
    struct TEsvaziado {
        std::string disco, programa;
        ~TEsvaziado() {
            testing_files::RemoveTree(programa);
            DeleteFileA((disco + "filler.bin").c_str());
        }
    } esvaziado{*disco, programa};
    ASSERT_TRUE(CreateDirectoryA(programa.c_str(), nullptr));
    TInMemoryWindow(programa).RunBatch(1, 1, 3);
    const std::string pdf = programa + "QRCodes.pdf";
    WriteFileText(pdf, "the previous sheet");
    // Room for more than the first block the sheet is written in, not for
    // the whole sheet (the fonts alone take twice as much).
    testing_files::FillDiskLeaving(*disco, 96 * 1024);
    TRecordingMessageBoxes caixas;
    TShellGravado shell;

    EXPECT_EQ(ExecutarFolha({}, programa), kFolhaNaoGravada);
    const auto erros = caixas.Of(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, "Não foi possível gravar a folha \"" + pdf +
                                 "\".\r\nO disco não aceitou todos os bytes.");
    EXPECT_TRUE(shell.chamadas.empty());
    EXPECT_EQ(TextoDe(ReadFileBytes(pdf)), "the previous sheet");
    for (const std::string& nome : Listing(programa))
        EXPECT_FALSE(nome.starts_with("~")) << nome;
    EXPECT_FALSE(Exists(programa + "QRCodes.csv"));
}

// A folder named with letters of no code page, made and removed through the
// wide calls (the tests' own folder helpers speak the code page), with the
// sheet beside it.
class TPastaLarga {
public:
    // The path comes without a separator at its end, since the destructor appends both "\" and the
    // endings of the sheet and the list to it. The check is an EXPECT because an ASSERT cannot be
    // used in a constructor.
    explicit TPastaLarga(std::string caminho) : caminho_(std::move(caminho)) {
        EXPECT_TRUE(CreateDirectoryW(vcl::Utf8ToWide(caminho_).c_str(), nullptr));
    }
    // The files go before the folder, as RemoveDirectoryW takes only an empty one. An object of
    // this class must be declared after the temporary folder that holds it, so that it is
    // destroyed first, while that folder still stands.
    ~TPastaLarga() {
        const std::wstring pasta = vcl::Utf8ToWide(caminho_) + L"\\";
        for (const WIN32_FIND_DATAW& entrada : vcl::TFileSearch(pasta + L"*"))
            DeleteFileW((pasta + entrada.cFileName).c_str());
        RemoveDirectoryW(pasta.c_str());
        DeleteFileW(vcl::Utf8ToWide(caminho_ + ".pdf").c_str());
        DeleteFileW(vcl::Utf8ToWide(caminho_ + ".csv").c_str());
    }
    // A copy would remove the folder at its own end while the first object was still using it.
    TPastaLarga(const TPastaLarga&) = delete;
    TPastaLarga& operator=(const TPastaLarga&) = delete;

    const std::string& Caminho() const { return caminho_; }

private:
    std::string caminho_;
};

bool ExisteLargo(const std::string& caminho) {
    return GetFileAttributesW(vcl::Utf8ToWide(caminho).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An image of the batch's kind whose code holds the URL given (UTF-8), for
// a domain that the batch, in the system's code page, cannot take.
void ImagemDoUrl(const std::string& arquivo, const std::string& url) {
    TZintBarcode codigo;
    ConfigurarComoAJanela(codigo);
    codigo.SetData(vcl::Utf8ToWide(url));
    TBitmap imagem;
    codigo.RenderToBitmap(imagem);
    vcl::WriteWholeFile(vcl::Utf8ToWide(arquivo),
                        [&](vcl::TStream& destino) { vcl::WriteBmp(imagem, destino); });
}

// Every folder a user can make is read, and an image's name may hold any
// letters: the sheet goes beside the folder, under its name.
TEST_F(TesteDaFolha, AFolderAndAnImageNamedWithLettersOfNoCodePage) {
    Lote(1, 1, 1);
    const TPastaLarga pasta(Programa() + "Cardápio 日本");
    EXPECT_TRUE(MoveFileW(
        vcl::Utf8ToWide(Imagem(1, 1)).c_str(),
        vcl::Utf8ToWide(pasta.Caminho() + "\\" + NomeDoAtendimento(lote_.dominio, 1, 1)).c_str()));
    ImagemDoUrl(pasta.Caminho() + "\\" + NomeDoAtendimento("mesa.日本.jp", 1, 2),
                UrlDoAtendimento("mesa.日本.jp", "", 1, 2));

    ASSERT_EQ(Executar({pasta.Caminho()}), kFolhaPronta);

    const std::string pdf = Programa() + "Cardápio 日本.pdf";
    ASSERT_TRUE(ExisteLargo(pdf));
    vcl::TFileStream folha(vcl::Utf8ToWide(pdf));
    std::string inicio(5, '\0');
    folha.ReadBuffer(inicio.data(), 5);
    EXPECT_EQ(inicio, "%PDF-");
    ASSERT_EQ(shell_.chamadas.size(), 1u);
    EXPECT_EQ(shell_.chamadas[0].arquivo, pdf);
    EXPECT_TRUE(Caixas(vcl::TMessageBoxKind::ErrorBox).empty());
    const auto final = Caixas(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0].text,
              "Folha pronta: 2 cartões em 1 página.\r\nUnidade 1: atendimentos 1 a 2\r\n2 "
              "cartões conferidos; o "
              "primeiro leva a http://www.example.com:8682/mesavia.html?und=1&atd=1"
              "\r\nArquivo: " +
                  pdf + "\r\nLista dos cartões: " + Programa() +
                  "Cardápio 日本.csv\r\n0 arquivos ignorados.");
    // The list names the image and its address in their own letters.
    vcl::TFileStream lista(vcl::Utf8ToWide(Programa() + "Cardápio 日本.csv"));
    std::string texto(static_cast<std::size_t>(lista.Size()), '\0');
    lista.ReadBuffer(texto.data(), static_cast<std::int32_t>(texto.size()));
    EXPECT_THAT(texto, HasSubstr("\r\nmesa.日本.jp_U0000001A0000002.bmp;1;2;"
                                 "http://mesa.日本.jp/mesavia.html?und=1&atd=2;1;2\r\n"));
}

TEST(NomeDaFolha, BesideTheFolderAndNamedAfterIt) {
    // Only texts are worked on; none of these folders need exist. In "C:\Lotes\QRCodes" the last
    // part starts at position 9, which gives "C:\Lotes\" and "QRCodes". In "E:\" it starts at 3,
    // the end of the text, so the name is empty and QRCodes takes its place.
    for (const auto& [pasta, folha, calibracao] :
         {std::tuple<std::string, std::string, std::string>{
              "C:\\Lotes\\QRCodes", "C:\\Lotes\\QRCodes.pdf", "C:\\Lotes\\QRCodes-calibracao.pdf"},
          {"D:\\Janeiro", "D:\\Janeiro.pdf", "D:\\Janeiro-calibracao.pdf"},
          {"E:\\", "E:\\QRCodes.pdf", "E:\\QRCodes-calibracao.pdf"},
          {"C:\\Lotes\\Cardápio 日本", "C:\\Lotes\\Cardápio 日本.pdf",
           "C:\\Lotes\\Cardápio 日本-calibracao.pdf"}}) {
        EXPECT_EQ(ArquivoDaFolha(pasta), folha);
        EXPECT_EQ(ArquivoDaCalibracao(pasta), calibracao);
    }
}

// ------------------------------------------------------------ refused runs

struct TRodadaRecusada {
    const char* nome;
    // Called after the previous sheet has been put in place, so it may delete that sheet or change
    // its attributes.
    std::function<void(TesteDaFolha&)> preparar;
    std::vector<std::string> argumentos;
    // A function and not a text, because the messages hold paths of the fixture's temporary
    // folder, known only while the test runs.
    std::function<std::string(TesteDaFolha&)> mensagem; // the error box's text
    int codigo = kFolhaNaoGravada;
    // The reason the system gives after the message's start is its own.
    bool inicio = false;
    // Where a viewer holds the previous sheet open: the sharing it allows.
    std::optional<DWORD> visualizador = std::nullopt;
};

// The parameter comes through WithParamInterface because TesteDaFolha is already a testing::Test;
// TestWithParam would bring in a second one.
class FolhaRecusada : public TesteDaFolha, public testing::WithParamInterface<TRodadaRecusada> {};

// Every refused run shows one error box, writes no sheet (a previous one
// stays as it was), opens nothing and shows no final box.
TEST_P(FolhaRecusada, WithOneBoxAndNothingWritten) {
    WriteFileText(Pdf(), "the previous sheet");
    GetParam().preparar(*this);
    const bool pdfEmPe = Exists(Pdf()) && !vcl::DirectoryExists(Pdf());
    {
        const vcl::TScopedKernelHandle visualizador(
            GetParam().visualizador
                ? CreateFileA(Pdf().c_str(), GENERIC_READ, *GetParam().visualizador, nullptr,
                              OPEN_EXISTING, 0, nullptr)
                : nullptr);
        EXPECT_EQ(Executar(GetParam().argumentos), GetParam().codigo);
    }
    const auto erros = Caixas(vcl::TMessageBoxKind::ErrorBox);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].caption, "Erro");
    EXPECT_TRUE(erros[0].utf8);
    if (GetParam().inicio) {
        EXPECT_THAT(erros[0].text, StartsWith(GetParam().mensagem(*this)));
    } else {
        EXPECT_EQ(erros[0].text, GetParam().mensagem(*this));
    }
    EXPECT_TRUE(Caixas(vcl::TMessageBoxKind::PlainMessageBox).empty());
    EXPECT_TRUE(shell_.chamadas.empty());
    if (pdfEmPe) {
        EXPECT_EQ(TextoDe(ReadFileBytes(Pdf())), "the previous sheet");
    }
    // No temporary file of the sheet stays behind, and no list is written.
    for (const std::string& nome : Listing(Programa()))
        EXPECT_FALSE(nome.starts_with("~")) << nome;
    EXPECT_FALSE(Exists(Lista()) && !vcl::DirectoryExists(Lista()));
}

// It has the signature of the field mensagem, so both viewer runs name it directly. They expect
// the same words whatever sharing the viewer allows.
std::string MensagemDeArquivoAberto(TesteDaFolha& f) {
    return "O arquivo \"" + f.Pdf() +
           "\" está aberto em outro programa, talvez um visualizador de PDF. Feche-o e tente de "
           "novo; o arquivo ficou como estava.";
}

std::string GrandeDemais(const std::string& arquivo) {
    return "O arquivo \"" + arquivo +
           "\" tem o nome de uma imagem do lote, mas é grande demais para ser uma (mais de 4000 "
           "pixels de lado ou de 64 MB).\r\nNenhuma folha foi gravada.";
}

// A 24-bit BMP header of width × height pixels in a file of that many bytes,
// all zeros after the header, written sparse: the disk holds the header alone.
void ImagemEnorme(const std::string& arquivo, std::int32_t largura, std::int32_t altura,
                  std::int64_t bytes) {
    // 54 bytes are the 14 of the BMP file header and the 40 of the info header. The fields not
    // filled below stay zero, which for the compression means plain pixels.
    std::vector<std::uint8_t> cabecalho(54, 0);
    // Writes a number of tamanho bytes, the lowest first, as BMP headers hold them: 0x4D42 in two
    // bytes gives 0x42, "B", then 0x4D, "M"; a width of 20000, or 0x4E20, gives 20 4E 00 00.
    const auto poe = [&](std::size_t em, std::uint32_t valor, int tamanho) {
        for (int i = 0; i < tamanho; ++i)
            cabecalho[em + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(valor >> (8 * i));
    };
    poe(0, 0x4D42, 2);                               // "BM"
    poe(10, 54, 4);                                  // bfOffBits
    poe(14, 40, 4);                                  // biSize
    poe(18, static_cast<std::uint32_t>(largura), 4); // biWidth
    poe(22, static_cast<std::uint32_t>(altura), 4);  // biHeight
    poe(26, 1, 2);                                   // biPlanes
    poe(28, 24, 2);                                  // biBitCount
    const vcl::TScopedKernelHandle arquivoAberto(CreateFileA(
        arquivo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(arquivoAberto);
    DWORD escritos = 0;
    WriteFile(arquivoAberto.Get(), cabecalho.data(), static_cast<DWORD>(cabecalho.size()),
              &escritos, nullptr);
    LARGE_INTEGER fim{};
    fim.QuadPart = bytes;
    // SetEndOfFile ends the file wherever the pointer stands, so the pointer is moved first; past
    // the present end this makes the file longer without writing the bytes between.
    EXPECT_TRUE(SetFilePointerEx(arquivoAberto.Get(), fim, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(arquivoAberto.Get()));
}

// motivo goes on from "mas não é" and is followed by a period, so it is given with neither the
// verb nor the period.
std::string NaoEQrCode(const std::string& arquivo, const std::string& motivo) {
    return "O arquivo \"" + arquivo + "\" tem o nome de uma imagem do lote, mas não é " + motivo +
           ".\r\nNenhuma folha foi gravada.";
}

INSTANTIATE_TEST_SUITE_P(
    Rodadas, FolhaRecusada,
    testing::Values(
        TRodadaRecusada{
            "EmptyFolder",
            [](TesteDaFolha& f) {
                CreateDirectoryA(f.Imagens().c_str(), nullptr);
                WriteFileText(f.Imagens() + "\\leia-me.txt", "x");
            },
            {},
            [](TesteDaFolha& f) {
                return "A pasta \"" + f.Imagens() +
                       "\" não tem nenhuma imagem do lote (1 arquivo ignorado).\r\nNenhuma "
                       "folha foi gravada.";
            }},
        TRodadaRecusada{"NoFolder",
                        [](TesteDaFolha&) {},
                        {},
                        [](TesteDaFolha& f) {
                            return "A pasta \"" + f.Imagens() +
                                   "\" não existe.\r\nNenhuma folha foi gravada.";
                        }},
        TRodadaRecusada{"AnAztecImageOfTheBatch",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 2);
                            f.Lote(1, 3, 3, 0);
                        },
                        {},
                        [](TesteDaFolha& f) {
                            return NaoEQrCode(
                                f.Imagem(1, 3),
                                "um QR Code do lote: o canto superior esquerdo não é um "
                                "padrão de localização");
                        }},
        TRodadaRecusada{"ATextFileWithOurName",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 1);
                            WriteFileText(f.Imagem(1, 2), "not an image");
                        },
                        {},
                        [](TesteDaFolha& f) {
                            return NaoEQrCode(f.Imagem(1, 2), "uma imagem BMP de 24 bits inteira");
                        }},
        TRodadaRecusada{"ATruncatedImage",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 2);
                            const auto bytes = ReadFileBytes(f.Imagem(1, 2));
                            WriteFileText(
                                f.Imagem(1, 2),
                                std::string(bytes.begin(), bytes.begin() + bytes.size() / 2));
                        },
                        {},
                        [](TesteDaFolha& f) {
                            return NaoEQrCode(f.Imagem(1, 2), "uma imagem BMP de 24 bits inteira");
                        }},
        TRodadaRecusada{"AnImageHeldByAnotherProgram",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 1);
                            f.Reter(f.Imagem(1, 1));
                        },
                        {},
                        [](TesteDaFolha& f) {
                            return "Não foi possível ler o arquivo \"" + f.Imagem(1, 1) +
                                   "\".\r\n" +
                                   vcl::Utf8SysErrorMessageTrimmed(ERROR_SHARING_VIOLATION) +
                                   ".\r\nNenhuma folha foi gravada.";
                        }},
        TRodadaRecusada{
            "AFolderWhereTheSheetGoes",
            [](TesteDaFolha& f) {
                f.Lote(1, 1, 1);
                DeleteFileA(f.Pdf().c_str());
                CreateDirectoryA(f.Pdf().c_str(), nullptr);
            },
            {},
            [](TesteDaFolha& f) {
                return "Não foi possível gravar a folha \"" + f.Pdf() +
                       "\".\r\nHá uma pasta com esse nome no lugar da folha. Mude essa pasta "
                       "de nome ou de lugar e tente de novo.";
            }},
        // Said as the sheet's own case, before the sheet is written.
        TRodadaRecusada{"AFolderWhereTheListGoes",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 1);
                            CreateDirectoryA(f.Lista().c_str(), nullptr);
                        },
                        {},
                        [](TesteDaFolha& f) {
                            return "Não foi possível gravar a lista dos cartões \"" + f.Lista() +
                                   "\".\r\nHá uma pasta com esse nome no lugar da lista. Mude "
                                   "essa pasta de nome ou de lugar e tente de novo.\r\nNenhuma "
                                   "folha foi gravada.";
                        }},
        TRodadaRecusada{
            "AReadOnlySheetInTheWay",
            [](TesteDaFolha& f) {
                f.Lote(1, 1, 1);
                SetFileAttributesA(f.Pdf().c_str(), FILE_ATTRIBUTE_READONLY);
            },
            {},
            [](TesteDaFolha& f) {
                return "Não foi possível gravar a folha \"" + f.Pdf() +
                       "\".\r\nO arquivo com esse nome é somente leitura, e a folha não o "
                       "substitui. Tire dele o atributo somente leitura, ou mude-o de nome, e "
                       "tente de novo.";
            }},
        // Headers that claim more than any batch image, in files as large as
        // they claim (sparse on the disk): refused before the pixels are read.
        TRodadaRecusada{"AnImageOfTwentyThousandPixelsASide",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 2);
                            ImagemEnorme(f.Imagem(1, 2), 20000, 20000, 1'200'000'054);
                        },
                        {},
                        [](TesteDaFolha& f) { return GrandeDemais(f.Imagem(1, 2)); }},
        TRodadaRecusada{"ATwoGigabyteFile",
                        [](TesteDaFolha& f) {
                            f.Lote(1, 1, 2);
                            ImagemEnorme(f.Imagem(1, 1), 500, 500, 2'000'000'000);
                        },
                        {},
                        [](TesteDaFolha& f) { return GrandeDemais(f.Imagem(1, 1)); }},
        TRodadaRecusada{"HeldOpenByAViewer",
                        [](TesteDaFolha& f) { f.Lote(1, 1, 1); },
                        {},
                        MensagemDeArquivoAberto,
                        kFolhaNaoGravada,
                        false,
                        FILE_SHARE_READ},
        // Shared for reading and writing, but not for the move over it.
        TRodadaRecusada{"HeldOpenByAViewerThatSharesAllButDeletion",
                        [](TesteDaFolha& f) { f.Lote(1, 1, 1); },
                        {},
                        MensagemDeArquivoAberto,
                        kFolhaNaoGravada,
                        false,
                        FILE_SHARE_READ | FILE_SHARE_WRITE},
        TRodadaRecusada{
            "ACaptionThatFitsNoCard",
            [](TesteDaFolha& f) { f.Lote(1, 1, 1); },
            {"--legenda={dominio}{dominio}{dominio}"},
            [](TesteDaFolha&) {
                return std::string(
                    "Opção inválida: \"--legenda={dominio}{dominio}{dominio}\". A legenda "
                    "\"www.example.comwww.example.comwww.example.com\" não cabe num cartão "
                    "de 42,3 × 53,4 mm, nem em duas linhas de 6 pt. Encurte a legenda ou "
                    "escolha um código ou um modelo maior.");
            },
            kOpcaoInvalida},
        TRodadaRecusada{"ACodeTooLargeForThePaper",
                        [](TesteDaFolha& f) { f.Lote(1, 1, 1); },
                        {"--simbolo=180"},
                        [](TesteDaFolha&) {
                            return std::string(
                                "A folha não cabe na área que as impressoras imprimem: o "
                                "cartão sairia pela borda esquerda do papel. Ajuste o "
                                "tamanho do código, os deslocamentos ou o modelo.");
                        },
                        kOpcaoInvalida},
        TRodadaRecusada{"AFirstLabelPastTheSheet",
                        [](TesteDaFolha& f) { f.Lote(1, 1, 1); },
                        {"--modelo=pimaco-6183", "--inicio=11"},
                        [](TesteDaFolha&) {
                            return std::string(
                                "Opção inválida: \"--inicio=11\". --inicio aceita de 1 a "
                                "10 neste modelo (ex.: --inicio=7).");
                        },
                        kOpcaoInvalida},
        TRodadaRecusada{"ABadOption",
                        [](TesteDaFolha& f) { f.Lote(1, 1, 1); },
                        {"--simbolo=10"},
                        [](TesteDaFolha&) {
                            return std::string(
                                "Opção inválida: \"--simbolo=10\". --simbolo aceita o lado "
                                "do QR Code impresso (a zona de silêncio fica fora dele), "
                                "em milímetros, de 15 a 180 (ex.: --simbolo=30).");
                        },
                        kOpcaoInvalida,
                        false}),
    [](const auto& info) { return std::string(info.param.nome); });

// The names that the sheet, then its list, will try for their temporary
// files come next in this process's series, so the test takes them first: a
// folder, a read-only file and a plain one, three times, at the sheet's next
// nine names and then at the list's. None is opened, written or deleted; the
// sheet and the list are written whole under the names after them. (The
// writer's own tests plant the host's links there too.)
TEST_F(TesteDaFolha, EntriesAtTheNextTemporaryNamesAreLeftAlone) {
    Lote(1, 1, 2);
    // "<process id>-<serial>.tmp", for the last serial taken.
    const auto proximoNome = [] { return vcl::WideToUtf8(vcl::RunTemporaryName(L"", L"")); };
    // Asking for a name takes a serial from the process's series, so this probe itself uses one up
    // and the next file written gets the serial after it.
    const std::string sonda = proximoNome();
    // Keeps the dash: of "4711-12.tmp" this is "4711-", and the number read from the rest is 12,
    // since stoi stops at the period.
    const std::string processo = sonda.substr(0, sonda.find('-') + 1);
    const int serial = std::stoi(sonda.substr(processo.size()));
    // Three rounds of the three kinds of entry.
    constexpr int kPlantados = 9;
    std::vector<std::string> plantados;
    // Follows the series as the run will use it. If the probe took 12, the sheet meets 13 to 21
    // and is written under 22, the list meets 23 to 31 and is written under 32, and the probe
    // after the run must get 33.
    int proximo = serial;
    // The order is that of GerarFolha, the sheet before its list. Were it turned round, the
    // planted names would carry the wrong serials and the run would not meet them.
    for (const char* arquivo : {"QRCodes.pdf", "QRCodes.csv"}) {
        for (int i = 0; i < kPlantados; ++i) {
            const std::string nome =
                Programa() + "~" + arquivo + "." + processo + std::to_string(++proximo) + ".tmp";
            plantados.push_back(nome);
            // By the remainder of i: 0 is a folder, 1 a read-only file and 2 a plain file.
            if (i % 3 == 0) {
                MakeFolder(nome);
                continue;
            }
            WriteFileText(nome, "precioso");
            if (i % 3 == 1)
                SetFileAttributesA(nome.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        ++proximo; // the name the file is written under
    }

    ASSERT_EQ(Executar(), kFolhaPronta);

    // Both met every name planted for them, and took the one after.
    EXPECT_EQ(proximoNome(), processo + std::to_string(proximo + 1) + ".tmp");
    // The remainder still tells the kinds apart over the joined list, because the first file's
    // nine entries are a multiple of three: the list's first folder is at index 9.
    for (std::size_t i = 0; i < plantados.size(); ++i) {
        SCOPED_TRACE(plantados[i]);
        if (i % 3 == 0)
            EXPECT_TRUE(IsFolder(plantados[i]));
        else
            EXPECT_EQ(ReadFileText(plantados[i]), "precioso");
        // Windows does not delete a read-only file, so the attribute is taken off before the
        // temporary folder is cleared.
        SetFileAttributesA(plantados[i].c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_THAT(TextoDe(ReadFileBytes(Pdf())), StartsWith("%PDF-"));
    EXPECT_THAT(ReadFileText(Lista()), HasSubstr("arquivo;unidade;atendimento"));
    // QRCodes, the sheet, the list, and nothing else beside what was planted.
    EXPECT_EQ(Listing(Programa()).size(), plantados.size() + 3);
}

TEST_F(TesteDaFolha, ABadOptionWritesNoCalibrationEither) {
    // The options are read before the choice between sheet and calibration, so a page size that is
    // not known stops both alike.
    EXPECT_EQ(Executar({"--calibracao", "--pagina=A5"}), kOpcaoInvalida);
    EXPECT_FALSE(Exists(Programa() + "QRCodes-calibracao.pdf"));
    EXPECT_TRUE(shell_.chamadas.empty());
}

// ------------------------------------------------------- the real program

// Runs mesavia-folha.exe (beside this test program) with its standard error
// read, answering every box it shows with OK and keeping the boxes' captions
// and texts (UTF-8, as read from the real windows).
struct TCaixaReal {
    std::string titulo, texto;
};

// While the program runs, erros is filled by the reading thread and caixas by the calling one.
// Neither touches the other's member until the thread has been joined.
struct TExecucaoReal {
    DWORD codigo = 0;
    std::string erros;
    std::vector<TCaixaReal> caixas;
};

// Whole, however long: a box listing many printers runs past a kilobyte.
std::string TextoDaJanela(HWND janela) {
    std::wstring texto(static_cast<std::size_t>(GetWindowTextLengthW(janela)) + 1, L'\0');
    texto.resize(static_cast<std::size_t>(
        GetWindowTextW(janela, texto.data(), static_cast<int>(texto.size()))));
    return vcl::WideToUtf8(texto);
}

// EnumWindows calls this for the top-level windows of the whole desktop. dados points to the
// process to look for and the list to fill, both of which belong to the caller and live through
// the enumeration.
BOOL CALLBACK ResponderCaixa(HWND janela, LPARAM dados) {
    auto* contexto = reinterpret_cast<std::pair<DWORD, std::vector<TCaixaReal>*>*>(dados);
    DWORD processo = 0;
    GetWindowThreadProcessId(janela, &processo);
    char classe[16] = {};
    GetClassNameA(janela, classe, sizeof classe);
    // "#32770" is the system's class for dialogs, message boxes among them. The process is
    // compared too, so that a dialog of some other program on the desktop is not answered.
    if (processo == contexto->first && IsWindowVisible(janela) && std::string(classe) == "#32770") {
        // Read before it is answered, since the texts go with the window.
        contexto->second->push_back(
            {TextoDaJanela(janela), TextoDaJanela(GetDlgItem(janela, vcl::kMessageBoxTextId))});
        // Posted and not sent, so this process does not wait for the other to handle it. It is the
        // message that a click on OK would bring.
        PostMessageA(janela, WM_COMMAND, IDOK, 0);
    }
    // Goes on to the next window; FALSE would end the enumeration.
    return TRUE;
}

// The arguments are UTF-8.
TExecucaoReal ExecutarProgramaReal(const std::string& argumentos) {
    // The last field lets child processes inherit the pipe's handles, without which the program
    // could not write to it.
    SECURITY_ATTRIBUTES herdavel{sizeof herdavel, nullptr, TRUE};
    HANDLE pontaDeLeitura = nullptr, pontaDeEscrita = nullptr;
    EXPECT_TRUE(CreatePipe(&pontaDeLeitura, &pontaDeEscrita, &herdavel, 0));
    const vcl::TScopedKernelHandle leitura(pontaDeLeitura);
    vcl::TScopedKernelHandle escrita(pontaDeEscrita);
    // Only the writing end is meant for the program, so the reading end is taken out of what it
    // inherits.
    SetHandleInformation(leitura.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    // With this flag the three standard handles come from this structure. Input and output stay
    // null, as only standard error is read.
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdError = escrita.Get();
    const std::string programa = vcl::ExtractFilePath(vcl::ProgramFileName()) + "mesavia-folha.exe";
    // The program's path is quoted because it may hold blanks. The text is not const, as
    // CreateProcessW may write into the buffer of the command line.
    std::wstring linha = vcl::Utf8ToWide("\"" + programa + "\" " + argumentos);
    PROCESS_INFORMATION processo{};
    TExecucaoReal execucao;
    if (!CreateProcessW(vcl::AnsiToWide(programa).c_str(), linha.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &inicio, &processo)) {
        ADD_FAILURE() << "cannot start " << programa;
        return execucao;
    }
    // Both handles are this process's to close. That of the process must stay open past the
    // program's end, since the exit code is asked for through it.
    const vcl::TScopedKernelHandle processoRetido(processo.hProcess), fioRetido(processo.hThread);
    // The program's copy alone keeps the pipe open: its end ends the reading.
    escrita.Reset();
    // Reading needs its own thread: a pipe holds little, and a program blocked on a full one would
    // never end while this thread waits for it and answers its boxes.
    std::thread leitor([&] {
        char bloco[256];
        DWORD lidos = 0;
        // Once the last writing end is closed ReadFile fails, and the loop ends. The count is
        // passed to append because the block has no closing zero.
        while (ReadFile(leitura.Get(), bloco, sizeof bloco, &lidos, nullptr) && lidos > 0)
            execucao.erros.append(bloco, lidos);
    });
    std::pair<DWORD, std::vector<TCaixaReal>*> contexto{processo.dwProcessId, &execucao.caixas};
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The 100 ms are both the wait for the program's end and the pause between two looks for new
    // boxes.
    while (WaitForSingleObject(processo.hProcess, 100) == WAIT_TIMEOUT) {
        EnumWindows(ResponderCaixa, reinterpret_cast<LPARAM>(&contexto));
        // A program still running after 60 seconds is ended by force, so that the tests do not
        // hang on it. The code 99 is none of the program's own, which are 0, 1 and 2.
        if (std::chrono::steady_clock::now() > limite) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(processo.hProcess, 99);
        }
    }
    GetExitCodeProcess(processo.hProcess, &execucao.codigo);
    // Must come before the return: the thread writes into execucao, and a std::thread destroyed
    // while still joinable ends the whole test program.
    leitor.join();
    return execucao;
}

TEST(ProgramaReal, ABadOptionGoesToTheBoxAndStandardErrorWithExitCodeTwo) {
    // A value that is neither sim nor nao, so reading the options fails before any folder is
    // looked at.
    const TExecucaoReal execucao = ExecutarProgramaReal("--marcas=talvez");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kOpcaoInvalida));
    const std::string mensagem =
        "Opção inválida: \"--marcas=talvez\". --marcas aceita sim ou nao (ex.: --marcas=nao).";
    // The line on standard error carries the program's name before the message and a line break
    // after it; the box shows the message alone.
    EXPECT_EQ(execucao.erros, "mesavia-folha: " + mensagem + "\r\n");
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0].titulo, "Erro");
    EXPECT_EQ(execucao.caixas[0].texto, mensagem);
}

struct TOpcaoRecusadaNoPrograma {
    const char* nome;
    std::string argumentos;
    std::string mensagem; // the box's text, and after "mesavia-folha: " the line on standard error
};

class ProgramaRealRecusa : public testing::TestWithParam<TOpcaoRecusadaNoPrograma> {};

// The command line reaches the options as the user typed it: no letter is
// turned into a look-alike of the code page on the way.
TEST_P(ProgramaRealRecusa, TheOptionWithExitCodeTwo) {
    const TExecucaoReal execucao = ExecutarProgramaReal(GetParam().argumentos);
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kOpcaoInvalida));
    EXPECT_EQ(execucao.erros, "mesavia-folha: " + GetParam().mensagem + "\r\n");
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0].titulo, "Erro");
    EXPECT_EQ(execucao.caixas[0].texto, GetParam().mensagem);
}

std::string AsOpcoesSao(const std::string& argumento) {
    return "Opção inválida: \"" + argumento +
           "\". As opções são --modelo, --modelos, --pagina, --inicio, --simbolo, --marcas, "
           "--deslocamento-x, --deslocamento-y, --titulo, --destaque, --legenda, --logo, "
           "--calibracao, --imprimir e --impressora.";
}

// The digits ３０ and the sign − are characters of their own. Turned into 30 and - on the way they
// would be valid values, 30 being within 15 to 180 and -2 within -10 to 10. A refusal that repeats
// them unchanged shows that they arrived as typed.
INSTANTIATE_TEST_SUITE_P(
    LinhasDeComando, ProgramaRealRecusa,
    testing::Values(
        TOpcaoRecusadaNoPrograma{
            "FullwidthDigits", "--simbolo=３０",
            "Opção inválida: \"--simbolo=３０\". --simbolo aceita o lado do QR Code impresso (a "
            "zona de silêncio fica fora dele), em milímetros, de 15 a 180 (ex.: --simbolo=30)."},
        TOpcaoRecusadaNoPrograma{"MinusSign", "--deslocamento-x=−2",
                                 "Opção inválida: \"--deslocamento-x=−2\". --deslocamento-x aceita "
                                 "milímetros de -10 a 10 (ex.: --deslocamento-x=-1,5)."},
        TOpcaoRecusadaNoPrograma{"OneDash", "-simbolo=20", AsOpcoesSao("-simbolo=20")},
        TOpcaoRecusadaNoPrograma{"Slash", "/simbolo=20", AsOpcoesSao("/simbolo=20")}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ProgramaReal, AFolderNamedWithLettersOfNoCodePageAndAWordInCapitals) {
    const TTempFolder base("folha");
    // Declared after base, so that it is removed first, by the wide calls its name needs.
    const TPastaLarga pasta(base.Path() + "Cardápio 日本");
    // The folder is empty on purpose. A message about the folder, and not about the option, shows
    // that NÃO in capitals was accepted for nao and that the folder's name came through whole.
    const TExecucaoReal execucao = ExecutarProgramaReal("--marcas=NÃO \"" + pasta.Caminho() + "\"");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kFolhaNaoGravada));
    // Failures of the sheet go to the box only; a refused option is also written to standard
    // error.
    EXPECT_EQ(execucao.erros, "");
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0].titulo, "Erro");
    EXPECT_EQ(execucao.caixas[0].texto,
              "A pasta \"" + pasta.Caminho() +
                  "\" não tem nenhuma imagem do lote (0 arquivos ignorados).\r\nNenhuma folha foi "
                  "gravada.");
}

TEST(ProgramaReal, AFolderGivenWithAnOptionIsTheOneRead) {
    const TTempFolder pasta("folha");
    // The folder Vazia is never made, so the message that it does not exist must repeat the path
    // given. This shows that the option after it did not take its place.
    const TExecucaoReal execucao =
        ExecutarProgramaReal("\"" + pasta.Path() + "Vazia\" --marcas=sim");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kFolhaNaoGravada));
    EXPECT_EQ(execucao.erros, "");
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0].titulo, "Erro");
    EXPECT_EQ(execucao.caixas[0].texto,
              "A pasta \"" + pasta.Path() + "Vazia\" não existe.\r\nNenhuma folha foi gravada.");
}

// ------------------------------------------- sheets for the host's checker

std::optional<std::string> PastaDoVerificador() {
    const char* pasta = std::getenv("MESAVIA_SHEET_DIR");
    // A variable set to an empty text counts as not set; the null pointer is tested first, as it
    // must not be read. The separator added below lets the callers append a file's name directly.
    if (pasta == nullptr || *pasta == '\0')
        return std::nullopt;
    return std::string(pasta) + "\\";
}

// Four decimals of a millimetre, a ten-thousandth, so that rounding in the table is far below
// anything a printed place depends on.
std::string Mm(double valor) {
    return vcl::Format("%.4f", valor);
}

// ------------------------------------------- printing through the system's spooler

std::string Juntas(const std::vector<std::string>& opcoes) {
    std::string linha;
    for (const std::string& opcao : opcoes)
        linha += opcao + " ";
    return linha;
}

struct TFolhaImpressa {
    const char* nome;
    const char* fila; // the suffix of this build's queue
    std::vector<std::string> opcoes;
};

class FolhaImpressa : public testing::TestWithParam<TFolhaImpressa> {};

// The printed job goes to the host's check (tests/check_printed.py) beside
// our own PDF and the code's side: DIR\<nome>.pdf, <nome>-impressa.pdf,
// <nome>.lado.
TEST_P(FolhaImpressa, ComesBackFromTheSpoolerWithTheEndBoxNamingThePrinter) {
    const TFolhaImpressa& caso = GetParam();
    const auto destino = EnvironmentFolder("MESAVIA_PRINTED_DIR");
    ASSERT_TRUE(destino);
    const std::string nome = *destino + caso.nome;
    // No job of an earlier run is checked again.
    DeleteFileA((nome + "-impressa.pdf").c_str());
    const auto fila = TestPrintQueue(caso.fila);
    if (!fila)
        GTEST_SKIP() << "no print queue of this build: CUPS could not run here";
    const TTempFolder programa("folha");
    TInMemoryWindow lote(programa.Path());
    lote.RunBatch(5, 1, 12);

    const TExecucaoReal execucao = ExecutarProgramaReal(
        Juntas(caso.opcoes) + "--impressora=" + fila->name + " \"" + programa.Path() + "QRCodes\"");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kFolhaPronta));
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_THAT(execucao.caixas[0].texto,
                StartsWith("Folha pronta: 12 cartões em 1 página, enviada para a impressora " +
                           fila->name + ".\r\n"));
    const auto trabalho = PrintedJob(*fila);
    ASSERT_TRUE(trabalho) << "no job came back from " << fila->name;
    ASSERT_TRUE(
        CopyFileA((programa.Path() + "QRCodes.pdf").c_str(), (nome + ".pdf").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(trabalho->c_str(), (nome + "-impressa.pdf").c_str(), FALSE));
    // The layout of these cards: the code's size follows their quiet zone.
    const TLayoutDaFolha layout(LerOpcoes(caso.opcoes),
                                LerImagens(programa.Path() + "QRCodes").cartoes);
    WriteFileText(nome + ".lado", Mm(layout.Lugar(0).codigo.largura));
}

INSTANTIATE_TEST_SUITE_P(
    Folhas, FolhaImpressa,
    testing::Values(TFolhaImpressa{"livre-a4", "", {}},
                    // A margin of 3.2 mm: the paper's physical offset counted.
                    TFolhaImpressa{"pimaco-6180", "-estreita", {"--modelo=pimaco-6180"}}),
    [](const testing::TestParamInfo<TFolhaImpressa>& info) {
        return std::string(info.param.nome == std::string("livre-a4") ? "FreeA4" : "LetterLabels");
    });

TEST(ImpressaoReal, APrinterWhoseMarginReachesTheInkIsRefusedBeforeAnythingIsWritten) {
    const auto fila = TestPrintQueue("-margens");
    if (!fila)
        GTEST_SKIP() << "no print queue of this build: CUPS could not run here";
    const TTempFolder programa("folha");
    TInMemoryWindow lote(programa.Path());
    lote.RunBatch(5, 1, 4);

    const TExecucaoReal execucao =
        ExecutarProgramaReal("--impressora=" + fila->name + " \"" + programa.Path() + "QRCodes\"");
    EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kFolhaNaoGravada));
    ASSERT_EQ(execucao.caixas.size(), 1u);
    EXPECT_EQ(execucao.caixas[0].titulo, "Erro");
    EXPECT_THAT(execucao.caixas[0].texto,
                StartsWith("A impressora \"" + fila->name +
                           "\" não imprime a menos de 20,1 mm da borda esquerda do papel, e a "
                           "folha tem tinta a "));
    EXPECT_THAT(execucao.caixas[0].texto,
                EndsWith("\r\nNada foi impresso.\r\nNenhuma folha foi gravada."));
    EXPECT_FALSE(Exists(programa.Path() + "QRCodes.pdf"));
    EXPECT_EQ(Listing(fila->output), std::vector<std::string>{});
}

// Without CUPS too: the list is then the system's own, or none. The name is
// refused before the folder is read: a folder the sheet would refuse (no
// images, or none at all) gets the same box.
TEST(ImpressaoReal, AnUnknownPrinterIsRefusedWithThePrintersThereAreBeforeTheFolderIsRead) {
    const TTempFolder programa("folha");
    TInMemoryWindow lote(programa.Path());
    lote.RunBatch(5, 1, 2);
    const std::string semImagens = programa.Path() + "SemImagens";
    MakeFolder(semImagens);
    std::string impressoras;
    for (const std::string& impressora : Impressoras())
        impressoras += "\r\n" + impressora;
    for (const std::string& pasta :
         {programa.Path() + "QRCodes", semImagens, programa.Path() + "NaoExiste"}) {
        SCOPED_TRACE(pasta);
        const TExecucaoReal execucao =
            ExecutarProgramaReal("--impressora=Nenhuma-Assim \"" + pasta + "\"");
        EXPECT_EQ(execucao.codigo, static_cast<DWORD>(kOpcaoInvalida));
        ASSERT_EQ(execucao.caixas.size(), 1u);
        EXPECT_EQ(execucao.caixas[0].texto,
                  "Opção inválida: \"--impressora=Nenhuma-Assim\". Não há impressora com esse "
                  "nome. " +
                      (impressoras.empty() ? "Não há nenhuma impressora neste computador."
                                           : "As impressoras deste computador são:" + impressoras));
        EXPECT_FALSE(Exists(pasta + ".pdf"));
    }
}

TEST(ImpressaoDaFolha, APrinterListTheSystemCannotGiveIsToldWithItsReason) {
    const TTempFolder programa("folha");
    const TTrocaDoListadorDeImpressoras troca(
        [](DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD) {
            SetLastError(RPC_S_SERVER_UNAVAILABLE);
            return FALSE;
        });
    TRecordingMessageBoxes caixas;
    EXPECT_EQ(ExecutarFolha({"--impressora=Qualquer"}, programa.Path()), kFolhaNaoGravada);
    EXPECT_EQ(
        caixas.Failures(),
        std::vector<std::string>{"Não foi possível listar as impressoras deste computador.\r\n" +
                                 vcl::Utf8SysErrorMessageTrimmed(RPC_S_SERVER_UNAVAILABLE) +
                                 ".\r\nNenhuma folha foi gravada."});
}

struct TLoteDaFolha {
    // Both ends are included: 40 to 45 are six cards.
    std::int32_t unidade, primeiro, ultimo;
};

// The domain and port of a sheet's batches.
struct TEnderecoDaFolha {
    std::string dominio = "www.example.com";
    std::string porta = "8682";
};

// Writes the batches into a program folder's QRCodes, the sheet beside them,
// and DIR\<nome>.tsv: a line for the sheet, then one for every card in the
// sheet's order, with its place, its caption as laid out and the URL it must
// decode to; the sheet is copied to DIR\<nome>.pdf and its list of cards to
// DIR\<nome>.csv.
void FolhaParaOVerificador(const std::string& pasta, const std::string& nome,
                           const std::vector<TLoteDaFolha>& lotes,
                           const std::vector<std::string>& argumentos,
                           const std::vector<std::pair<std::int32_t, std::int32_t>>& ordem,
                           const TEnderecoDaFolha& enderecoDaFolha = {}) {
    const TTempFolder programa("folha");
    TInMemoryWindow lote(programa.Path());
    lote.dominio = enderecoDaFolha.dominio;
    lote.porta = enderecoDaFolha.porta;
    for (const TLoteDaFolha& l : lotes)
        lote.RunBatch(l.unidade, l.primeiro, l.ultimo);
    TRecordingMessageBoxes caixas;
    TShellGravado shell;
    ASSERT_EQ(ExecutarFolha(argumentos, programa.Path()), kFolhaPronta);

    const TOpcoesDaFolha opcoes = LerOpcoes(argumentos);
    std::vector<TCartao> cartoes;
    for (const auto& [unidade, atendimento] : ordem) {
        const std::string arquivo =
            programa.Path() + "QRCodes\\" + NomeDoAtendimento(lote.dominio, unidade, atendimento);
        vcl::TFileStream leitura(arquivo, vcl::TFileMode::fmOpenRead);
        const std::string nomeDoArquivo = vcl::ExtractFileName(arquivo);
        cartoes.push_back({*LerNomeDoAtendimento(nomeDoArquivo),
                           LerGradeDeModulos(vcl::ReadBmp(leitura)), nomeDoArquivo,
                           EnderecoDoCartao(lote.dominio, lote.porta, unidade, atendimento)});
    }
    const TLayoutDaFolha layout(opcoes, cartoes, LogotipoDasOpcoes(opcoes));
    std::ostringstream tsv;
    tsv << "sheet\tQRCodes.pdf\t" << Mm(layout.LarguraDaPaginaMm()) << '\t'
        << Mm(layout.AlturaDaPaginaMm()) << '\t' << layout.Paginas(static_cast<int>(ordem.size()))
        << '\t' << layout.CartoesPorPagina() << '\t'
        << (layout.MarcasDeCorte(0, static_cast<int>(ordem.size())).empty() ? 0 : 1) << '\t'
        << (layout.Mesa()             ? "tent"
            : layout.Modelo().Livre() ? "cards"
                                      : "labels")
        << '\t' << kCriadorDoPdf << '\t' << opcoes.inicio - 1 << '\n';
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        const TCartao& cartao = cartoes[i];
        const int indice = static_cast<int>(i);
        const TLugarDoCartao lugar = layout.Lugar(indice);
        std::string linhas, corpos;
        for (const TTextoNaPagina& linha : layout.Textos(indice, cartao)) {
            if (!linhas.empty()) {
                linhas += '|';
                corpos += '|';
            }
            linhas += linha.texto;
            corpos += Mm(linha.corpoPt);
        }
        tsv << lugar.pagina << '\t' << Mm(lugar.cartao.x) << '\t' << Mm(lugar.cartao.y) << '\t'
            << Mm(lugar.cartao.largura) << '\t' << Mm(lugar.cartao.altura) << '\t'
            << Mm(lugar.codigo.x) << '\t' << Mm(lugar.codigo.y) << '\t' << Mm(lugar.codigo.largura)
            << '\t' << cartao.grade.Lado() << '\t' << linhas << '\t' << corpos << '\t'
            << cartao.endereco.texto << '\t';
        if (layout.Logotipo())
            tsv << Mm(lugar.logotipo.x) << ' ' << Mm(lugar.logotipo.y) << ' '
                << Mm(lugar.logotipo.largura) << ' ' << Mm(lugar.logotipo.altura);
        tsv << '\n';
    }
    WriteFileText(pasta + nome + ".tsv", tsv.str());
    // The sheet goes beside the folder the checker reads; the program folder goes.
    ASSERT_TRUE(CopyFileA((programa.Path() + "QRCodes.pdf").c_str(),
                          (pasta + nome + ".pdf").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((programa.Path() + "QRCodes.csv").c_str(),
                          (pasta + nome + ".csv").c_str(), FALSE));
}

std::vector<std::pair<std::int32_t, std::int32_t>>
Atendimentos(std::int32_t unidade, std::int32_t primeiro, std::int32_t ultimo) {
    std::vector<std::pair<std::int32_t, std::int32_t>> ordem;
    // The last number is included; with ultimo below primeiro the result is empty.
    for (std::int32_t n = primeiro; n <= ultimo; ++n)
        ordem.push_back({unidade, n});
    return ordem;
}

TEST(FolhaParaConferir, DefaultsOnTwoPagesInTheOrderOfUnitThenNumber) {
    const auto pasta = PastaDoVerificador();
    // Without a folder to write to the test is skipped; GTEST_SKIP returns from it, so the pointer
    // below is read only when it holds one.
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    // Six cards of unit 1 and then 27 of unit 2: 33 in all, which go onto a second page.
    auto ordem = Atendimentos(1, 40, 45);
    for (const auto& atendimento : Atendimentos(2, 1, 27))
        ordem.push_back(atendimento);
    // Unit 2 written first: the order is the names', not the writing's.
    FolhaParaOVerificador(*pasta, "padrao", {{2, 1, 27}, {1, 40, 45}}, {}, ordem);
}

TEST(FolhaParaConferir, LetterMovedSmallerWithItsOwnCaptionAndNoMarks) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    // The two shifts differ in both size and sign, 3 mm across and -2,5 mm down, so a sheet with
    // the axes exchanged would not agree with the table. The decimal comma is the form the option
    // is typed in.
    FolhaParaOVerificador(*pasta, "carta", {{7, 100, 111}},
                          {"--pagina=Carta", "--simbolo=22", "--deslocamento-x=3",
                           "--deslocamento-y=-2,5", "--marcas=nao",
                           "--legenda={dominio} · mesa {atendimento}"},
                          Atendimentos(7, 100, 111));
}

// Every label sheet of the table, each of its labels used.
TEST(FolhaParaConferir, EveryLabelSheetWhole) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    for (const TModeloDaFolha& modelo : ModelosDaFolha()) {
        // A free layout has no labels of its own to fill.
        if (modelo.Livre())
            continue;
        SCOPED_TRACE(modelo.identificador);
        // As many cards as the model has labels, so one page is filled to its last label; the
        // model's name also names the files, which keeps the sheets of the loop apart.
        FolhaParaOVerificador(*pasta, modelo.identificador, {{3, 1, modelo.Etiquetas()}},
                              {std::string("--modelo=") + modelo.identificador},
                              Atendimentos(3, 1, modelo.Etiquetas()));
    }
}

// A title on every layout, the numbers crossing 99 to 100 (and 9 to 10 on
// the labels): one size and one break for every card of a sheet.
TEST(FolhaParaConferir, EveryLayoutWithATitleAcrossANumbersLength) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    for (const TModeloDaFolha& modelo : ModelosDaFolha()) {
        SCOPED_TRACE(modelo.identificador);
        const std::int32_t primeiro = modelo.Livre() ? 95 : 9 - std::min(modelo.Etiquetas(), 8) / 2;
        const std::int32_t ultimo =
            modelo.Livre() ? 104 : primeiro + std::max(modelo.Etiquetas(), 2) - 1;
        FolhaParaOVerificador(
            *pasta, std::string("titulo-") + modelo.identificador, {{5, primeiro, ultimo}},
            {std::string("--modelo=") + modelo.identificador, "--titulo=Restaurante Bom Prato"},
            Atendimentos(5, primeiro, ultimo));
    }
}

// A logo on every layout, with a title: a PNG with transparency, and a JPEG
// on the free sheets and a tent.
TEST(FolhaParaConferir, EveryLayoutWithALogo) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    const TTempFolder imagens("logo");
    WriteImageFile(imagens.File("logo.png"), 240, 120, TImageFormat::Png);
    WriteImageFile(imagens.File("logo.jpg"), 200, 200, TImageFormat::Jpeg);
    for (const TModeloDaFolha& modelo : ModelosDaFolha()) {
        // Beside the code of a 63.5 mm label, a logo leaves the caption too
        // narrow a band: that sheet is refused (its box names the caption).
        if (modelo.identificador == std::string("a4-63x38"))
            continue;
        SCOPED_TRACE(modelo.identificador);
        const int cartoes = std::max(modelo.Etiquetas(), 2);
        for (const char* logo : {"logo.png", "logo.jpg"}) {
            if (std::string(logo) == "logo.jpg" && !modelo.Livre() && !modelo.mesa)
                continue;
            FolhaParaOVerificador(*pasta, std::string(logo).substr(5) + "-" + modelo.identificador,
                                  {{6, 1, cartoes}},
                                  {std::string("--modelo=") + modelo.identificador,
                                   "--logo=" + imagens.File(logo), "--titulo=Bom Prato"},
                                  Atendimentos(6, 1, cartoes));
        }
    }
}

// Every label sheet partly used: from its middle label on, onto a second page,
// so that the list's places are the labels' own, not the cards' count.
TEST(FolhaParaConferir, EveryLabelSheetFromALaterLabel) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    for (const TModeloDaFolha& modelo : ModelosDaFolha()) {
        if (modelo.Livre())
            continue;
        SCOPED_TRACE(modelo.identificador);
        const int inicio = modelo.Etiquetas() / 2 + 1;
        FolhaParaOVerificador(
            *pasta, std::string(modelo.identificador) + "-inicio-" + std::to_string(inicio),
            {{4, 1, modelo.Etiquetas()}},
            {std::string("--modelo=") + modelo.identificador, "--inicio=" + std::to_string(inicio)},
            Atendimentos(4, 1, modelo.Etiquetas()));
    }
}

// A partly used sheet: from its seventh label on, onto a second page.
TEST(FolhaParaConferir, APimacoSheetFromItsSeventhLabel) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    // 990 to 1020 are 31 cards. Labels 7 to 30 take the first 24, and the other 7 start the second
    // page at its first label.
    FolhaParaOVerificador(*pasta, "pimaco-6180-inicio-7", {{12, 990, 1020}},
                          {"--modelo=pimaco-6180", "--inicio=7"}, Atendimentos(12, 990, 1020));
}

// The caption's fields from the address read: the domain typed with its ":"
// keeps it, though the images' names hold "-"; the port then is none.
TEST(FolhaParaConferir, CaptionOfTheAddressReadWithADomainTypedWithItsColon) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    FolhaParaOVerificador(*pasta, "campos", {{3, 1, 4}},
                          {"--simbolo=45", "--legenda={dominio} · [{porta}] · {endereco}"},
                          {{3, 1}, {3, 2}, {3, 3}, {3, 4}}, {"abc:81", ""});
}

TEST(FolhaParaConferir, CalibrationPage) {
    const auto pasta = PastaDoVerificador();
    if (!pasta)
        GTEST_SKIP() << "MESAVIA_SHEET_DIR is not set; no sheet handed to the checker";
    const TTempFolder programa("folha");
    TRecordingMessageBoxes caixas;
    TShellGravado shell;
    // Run with no images, and with no table beside the copy: the page holds no cards whose places
    // could be listed.
    ASSERT_EQ(
        ExecutarFolha({"--calibracao", "--pagina=Carta", "--deslocamento-x=2"}, programa.Path()),
        kFolhaPronta);
    ASSERT_TRUE(CopyFileA((programa.Path() + "QRCodes-calibracao.pdf").c_str(),
                          (*pasta + "calibracao.pdf").c_str(), FALSE));
}

} // namespace
