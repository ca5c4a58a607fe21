#include "funcoes2/funcoes2.h"

#include "tests/support/TRecordingMessageBoxes.h"
#include "vcl/core/AppState.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

struct TReplaceCase {
    const char* name;
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
};

class SubstituirTextoTest : public testing::TestWithParam<TReplaceCase> {};

TEST_P(SubstituirTextoTest, GivesTheExpectedText) {
    const TReplaceCase& c = GetParam();
    EXPECT_EQ(SubstituirTexto(c.text, c.find, c.replacement), c.expected);
}

const TReplaceCase replaceCases[] = {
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

INSTANTIATE_TEST_SUITE_P(Cases, SubstituirTextoTest, testing::ValuesIn(replaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands in for ShellExecuteA: records the call and answers a chosen number.
class AbrirNoShellTest : public testing::Test {
protected:
    struct TCall {
        HWND owner;
        bool hasOperation, hasParameters, hasDirectory;
        std::string file;
        INT show;
    };

    HINSTANCE Open(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                   INT show) {
        calls.push_back(
            {owner, operation != nullptr, parameters != nullptr, directory != nullptr, file, show});
        return reinterpret_cast<HINSTANCE>(answer);
    }

    TRecordingMessageBoxes boxes;
    std::vector<TCall> calls;
    INT_PTR answer = 33;
    TTrocaDoExecutorNoShell opener{[this](HWND o, LPCSTR op, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
        return Open(o, op, f, p, d, s);
    }};
};

TEST_F(AbrirNoShellTest, OpensThePathWithTheDefaultActionOwnedByTheApplicationWindow) {
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    vcl::SetApplicationWindow(owner);
    AbrirNoShell("C:\\Apps\\QRCodes\\");
    vcl::SetApplicationWindow(nullptr);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, owner);
    EXPECT_FALSE(calls[0].hasOperation);
    EXPECT_EQ(calls[0].file, "C:\\Apps\\QRCodes\\");
    EXPECT_FALSE(calls[0].hasParameters);
    EXPECT_FALSE(calls[0].hasDirectory);
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
    EXPECT_TRUE(boxes.boxes.empty());
}

// The boxes show single-byte text of the system's code page.
TEST_F(AbrirNoShellTest, MessagesAreInTheAnsiCodePage) {
    answer = 2;
    AbrirNoShell("C:\\x\\");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              vcl::WideToAnsi(L"O arquivo especificado n\u00e3o foi encontrado."));
}

struct TShellResultCase {
    const char* name;
    INT_PTR result;
    const char* message; // null: nothing is shown
};

class AbrirNoShellResultTest : public AbrirNoShellTest,
                               public testing::WithParamInterface<TShellResultCase> {};

TEST_P(AbrirNoShellResultTest, ShowsTheMessageOfTheResult) {
    answer = GetParam().result;
    AbrirNoShell("C:\\x\\");
    if (GetParam().message == nullptr) {
        EXPECT_TRUE(boxes.boxes.empty());
        return;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const vcl::TMessageBox& box = boxes.boxes[0];
    EXPECT_EQ(box.kind, vcl::TMessageBoxKind::ErrorBox);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, vcl::TMsgDlgType::mtError);
    EXPECT_EQ(box.text, GetParam().message);
}

const TShellResultCase shellResults[] = {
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

INSTANTIATE_TEST_SUITE_P(Results, AbrirNoShellResultTest, testing::ValuesIn(shellResults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Funcoes2StartTest, SetsTheRegionalFormatSettings) {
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
    FinalizarFuncoes2();
}

// The start step leaves the thread in the single-threaded apartment, and the
// stop step gives it back: a multi-threaded initialisation is refused in
// between and accepted after.
TEST(Funcoes2StartTest, InitialisesComForTheThreadAndTheStopStepUndoesIt) {
    IniciarFuncoes2();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    FinalizarFuncoes2();

    const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(after, S_OK);
    if (SUCCEEDED(after))
        CoUninitialize();
}

// A thread whose apartment is already multi-threaded refuses the start step's
// initialisation; the stop step then has nothing to undo.
TEST(Funcoes2StartTest, StopStepLeavesAForeignInitialisationAlone) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    IniciarFuncoes2();
    FinalizarFuncoes2();
    // Still initialised (multi-threaded): a second initialisation only counts up.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

} // namespace
