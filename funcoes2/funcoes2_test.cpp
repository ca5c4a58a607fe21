/*
 * Checks text replacement, shell opening with its error messages, and the start and stop steps.
 * Replacement and shell results are driven by tables of named cases. The shell tests swap the real
 * call for a recorder, so nothing is opened, and collect the message boxes for inspection. The
 * start and stop tests act on the real COM state of the test thread and on the shared format
 * settings, so each must leave COM balanced for the next.
 */
#include "funcoes2/funcoes2.h"

#include "tests/support/TRecordingMessageBoxes.h"
#include "vcl/core/AppState.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

struct TCasoDeSubstituicao {
    const char* nome;
    const char* texto;
    const char* procurado;
    const char* substituto;
    const char* esperado;
};

class TesteDeSubstituirTexto : public testing::TestWithParam<TCasoDeSubstituicao> {};

TEST_P(TesteDeSubstituirTexto, GivesTheExpectedText) {
    const TCasoDeSubstituicao& c = GetParam();
    // SubstituirTexto returns a std::string, so this compares characters, not the pointer held in
    // the table.
    EXPECT_EQ(SubstituirTexto(c.texto, c.procurado, c.substituto), c.esperado);
}

// Two cases worth tracing: "aab" with "ab" to "b" becomes "ab" at i = 2, and the new b then
// completes a match at i = 1, leaving "b". An empty find matches at each position that has a
// character, giving "ab-c", "a-b-c" and "-a-b-c", with nothing added after the last one; empty
// text never enters the loop.
const TCasoDeSubstituicao casosDeSubstituicao[] = {
    {"ColonsOfADomain", "a:b:c", ":", "-", "a-b-c"},
    {"AsciiLettersMatchEitherCase", "ABcab", "ab", "x", "xcx"},
    {"ReplacementTakesPartInAFurtherMatch", "aab", "ab", "b", "b"},
    {"OverlappingMatchesFromTheEnd", "aaa", "aa", "a", "a"},
    {"EmptyFindGoesBeforeEveryCharacter", "abc", "", "-", "-a-b-c"},
    {"EmptyText", "", ":", "-", ""},
    {"EmptyTextAndEmptyFind", "", "", "-", ""},
    {"NoMatch", "abc", "x", "-", "abc"},
    {"WholeText", "Abc", "aBC", "", ""},
    {"MatchAtTheVeryStartAndEnd", ":a:", ":", "--", "--a--"},
    {"LongerReplacement", "a:b", ":", "<->", "a<->b"},
    {"FindLongerThanText", "ab", "abc", "x", "ab"},
    {"AccentedLettersMatchOnlyThemselves", "ãÃ", "ã", "a", "aÃ"},
    {"NonLettersDoNotFold", "[{", "{", "x", "[x"},
    {"ReplacementOfTheSamePiece", "a:b", ":", ":", "a:b"},
    {"PortLikeDomain", "abc:81", ":", "-", "abc-81"},
};

// The case name becomes part of the test name, so it must be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Casos, TesteDeSubstituirTexto, testing::ValuesIn(casosDeSubstituicao),
                         [](const auto& info) { return std::string(info.param.nome); });

// Stands in for ShellExecuteA: records the call and answers a chosen number.
class TesteDeAbrirNoShell : public testing::Test {
protected:
    // Keeps its own copy of the path and only whether the other strings were null, since the
    // caller's pointers need not outlive the call.
    struct TChamada {
        HWND dono;
        bool temOperacao, temParametros, temPasta;
        std::string arquivo;
        INT mostrar;
    };

    HINSTANCE Abrir(HWND dono, LPCSTR operacao, LPCSTR arquivo, LPCSTR parametros, LPCSTR pasta,
                    INT mostrar) {
        // The values follow the field order of TChamada, with the path after the three flags, not
        // the parameter order of the call.
        chamadas.push_back(
            {dono, operacao != nullptr, parametros != nullptr, pasta != nullptr, arquivo, mostrar});
        return reinterpret_cast<HINSTANCE>(resposta);
    }

    TRecordingMessageBoxes caixas;
    std::vector<TChamada> chamadas;
    // 33 is the lowest success result, so a test that leaves it alone expects no box.
    INT_PTR resposta = 33;
    // Declared last, so it is destroyed first: the replacement, which captures this, is gone
    // before the members it writes to and reads from.
    TTrocaDoExecutorNoShell troca{[this](HWND o, LPCSTR op, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
        return Abrir(o, op, f, p, d, s);
    }};
};

TEST_F(TesteDeAbrirNoShell, OpensThePathWithTheDefaultActionOwnedByTheApplicationWindow) {
    // An arbitrary value that is only compared; the recorder never treats it as a window.
    const HWND dono = reinterpret_cast<HWND>(0x1234);
    vcl::SetApplicationWindow(dono);
    AbrirNoShell("C:\\Apps\\QRCodes\\");
    // Reset before the assertions, because a failing ASSERT leaves the test at once and the owner
    // would stay set for later tests.
    vcl::SetApplicationWindow(nullptr);

    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].dono, dono);
    EXPECT_FALSE(chamadas[0].temOperacao);
    EXPECT_EQ(chamadas[0].arquivo, "C:\\Apps\\QRCodes\\");
    EXPECT_FALSE(chamadas[0].temParametros);
    EXPECT_FALSE(chamadas[0].temPasta);
    EXPECT_EQ(chamadas[0].mostrar, SW_SHOWNORMAL);
    EXPECT_TRUE(caixas.boxes.empty());
}

// The boxes show single-byte text of the system's code page.
TEST_F(TesteDeAbrirNoShell, MessagesAreInTheAnsiCodePage) {
    // 2 is SE_ERR_FNF, whose message contains an accented letter and so depends on the encoding.
    resposta = 2;
    AbrirNoShell("C:\\x\\");
    ASSERT_EQ(caixas.boxes.size(), 1u);
    // The escape fixes the expected letter independently of how this source file is encoded.
    EXPECT_EQ(caixas.boxes[0].text,
              vcl::WideToAnsi(L"O arquivo especificado n\u00e3o foi encontrado."));
}

struct TCasoDeResultado {
    const char* nome;
    INT_PTR resultado;
    const char* mensagem; // null: nothing is shown
};

// Takes only the parameter interface, because TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class ResultadoDeAbrirNoShell : public TesteDeAbrirNoShell,
                                public testing::WithParamInterface<TCasoDeResultado> {};

TEST_P(ResultadoDeAbrirNoShell, ShowsTheMessageOfTheResult) {
    resposta = GetParam().resultado;
    AbrirNoShell("C:\\x\\");
    if (GetParam().mensagem == nullptr) {
        EXPECT_TRUE(caixas.boxes.empty());
        // Leaves before the checks below, which need a box and a non-null text.
        return;
    }
    // Must be an ASSERT: the next line takes the first element, which an empty list does not have.
    ASSERT_EQ(caixas.boxes.size(), 1u);
    const vcl::TMessageBox& caixa = caixas.boxes[0];
    EXPECT_EQ(caixa.kind, vcl::TMessageBoxKind::ErrorBox);
    EXPECT_EQ(caixa.caption, "Error");
    EXPECT_EQ(caixa.icon, vcl::TMsgDlgType::mtError);
    EXPECT_EQ(caixa.text, GetParam().mensagem);
}

// Results are written as plain numbers, so the table also pins the values behind the named
// constants. Besides the twelve with a message, it probes gaps between them (4, 6, 12, 25), the
// low end (0, 1) and the success side from 33 up, all silent.
const TCasoDeResultado resultadosDoShell[] = {
    {"FileNotFound", 2, "O arquivo especificado não foi encontrado."},
    {"PathNotFound", 3, "O caminho especificado não foi encontrado."},
    {"AccessDenied", 5, "O sistema operacional não permitiu o acesso ao arquivo."},
    {"OutOfMemory", 8, "Não foi possivel reservar memória para a conclusão do processo.."},
    {"BadFormat", 11,
     "O arquivo .EXE é inválido (não é um executável Win32 ou erro na imagem do arquivo)."},
    {"Share", 26, "Violação no compartilhamento de memória."},
    {"AssociationIncomplete", 27, "A associação com o tipo de arquivo é incompleta ou inválida."},
    {"DdeTimeout", 28, "A transação DDE não foi completada pois excedeu o tempo limite."},
    {"DdeFail", 29, "A transação DDE falhou."},
    {"DdeBusy", 30,
     "A transação DDE não foi completada porque outra transação DDE já foi iniciada."},
    {"NoAssociation", 31, "A existe associação."},
    {"DllNotFound", 32, "A dll especificada não foi encontrada."},
    {"Zero", 0, nullptr},
    {"One", 1, nullptr},
    {"Four", 4, nullptr},
    {"Six", 6, nullptr},
    {"Twelve", 12, nullptr},
    {"TwentyFive", 25, nullptr},
    {"SuccessThirtyThree", 33, nullptr},
    {"SuccessLarge", 0x400000, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Resultados, ResultadoDeAbrirNoShell, testing::ValuesIn(resultadosDoShell),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(InicioDeFuncoes2, SetsTheRegionalFormatSettings) {
    // Starts from default settings, so values left by an earlier start step cannot make the checks
    // pass.
    vcl::FormatSettings() = vcl::TFormatSettings{};
    IniciarFuncoes2();
    const vcl::TFormatSettings& s = vcl::FormatSettings();
    EXPECT_EQ(s.CurrencyString, "R$");
    EXPECT_EQ(s.CurrencyFormat, 2);
    EXPECT_EQ(s.NegCurrFormat, 9);
    EXPECT_EQ(s.ThousandSeparator, '.');
    EXPECT_EQ(s.DecimalSeparator, ',');
    EXPECT_EQ(s.CurrencyDecimals, 2);
    EXPECT_EQ(s.DateSeparator, '/');
    EXPECT_EQ(s.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(s.LongDateFormat, "dddd, d' de 'MMMM' de 'yyyy");
    EXPECT_EQ(s.TimeSeparator, ':');
    EXPECT_EQ(s.TimeAMString, "AM");
    EXPECT_EQ(s.TimePMString, "PM");
    EXPECT_EQ(s.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(s.LongTimeFormat, "hh:mm:ss");
    EXPECT_EQ(s.ListSeparator, ';');
    // Undoes only COM; the format settings keep the values just set.
    FinalizarFuncoes2();
}

// The start step leaves the thread in the single-threaded apartment, and the
// stop step gives it back: a multi-threaded initialisation is refused in
// between and accepted after.
TEST(InicioDeFuncoes2, InitialisesComForTheThreadAndTheStopStepUndoesIt) {
    IniciarFuncoes2();
    // This call fails, so it adds nothing to COM's count and needs no CoUninitialize of its own.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    FinalizarFuncoes2();

    const HRESULT depois = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_OK rather than S_FALSE shows that no earlier initialisation was left on the thread.
    EXPECT_EQ(depois, S_OK);
    // The release depends on success, not on S_OK, so an S_FALSE that fails the check above is
    // still balanced.
    if (SUCCEEDED(depois))
        CoUninitialize();
}

// A thread whose apartment is already multi-threaded refuses the start step's
// initialisation; the stop step then has nothing to undo.
TEST(InicioDeFuncoes2, StopStepLeavesAForeignInitialisationAlone) {
    // Needs a thread without COM, hence ASSERT: with another result the rest would prove nothing.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // CoInitialize asks for a single-threaded apartment and is refused here, so the flag stays
    // false and the stop step skips CoUninitialize.
    IniciarFuncoes2();
    FinalizarFuncoes2();
    // Still initialised (multi-threaded): a second initialisation only counts up.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // Two releases for the two successful calls made by this test, the S_FALSE one included.
    CoUninitialize();
    CoUninitialize();
}

} // namespace
