/*
 * Feeds argument lists to LerOpcoes and compares the resulting TOpcoesDaFolha, or the start of the
 * refusal's message, with what the command line promises. Captions are checked one step further
 * on, by expanding the read template with Legenda for an address built by EnderecoDoCartao. One
 * test walks TabelaDasOpcoes instead, so that rows which can write their value are held to reading
 * it back. The refusals are a table of cases run by a single parameterised test. Each test reads
 * its own options, so they share no state and can run in any order.
 */
#include "folha/OpcoesDaFolha.h"
#include "tests/support/Raises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected values repeat the member initialisers of TOpcoesDaFolha: a default changed there
// has to be changed here too.
TEST(Opcoes, DefaultsWithoutArguments) {
    const TOpcoesDaFolha opcoes = LerOpcoes({});
    EXPECT_FALSE(opcoes.pasta.has_value());
    EXPECT_EQ(opcoes.modelo, "livre-a4");
    EXPECT_EQ(opcoes.inicio, 1);
    EXPECT_FALSE(opcoes.listarModelos);
    EXPECT_EQ(opcoes.simboloMm, 30);
    EXPECT_TRUE(opcoes.marcasDeCorte);
    EXPECT_EQ(opcoes.deslocamentoXMm, 0);
    EXPECT_EQ(opcoes.deslocamentoYMm, 0);
    EXPECT_FALSE(opcoes.calibracao);
    EXPECT_FALSE(opcoes.imprimir);
    // An empty port takes nothing from the default caption, which names only the unit (1) and the
    // attendance (12).
    EXPECT_EQ(Legenda(opcoes.legenda, EnderecoDoCartao("abc", "", 1, 12)),
              "Unidade 1 · Atendimento 12");
}

TEST(Opcoes, EveryOptionWithAFolder) {
    // The folder stands between two options on purpose: it is recognised by having no leading "-"
    // or "/", not by its position.
    const TOpcoesDaFolha opcoes =
        LerOpcoes({"--pagina=carta", "C:\\Lotes\\QRCodes", "--simbolo=22,5", "--marcas=nao",
                   "--deslocamento-x=-1.5", "--deslocamento-y=10",
                   "--legenda={dominio} {unidade}/{atendimento}", "--calibracao"});
    // An optional compared with a plain value is unequal when empty, so a lost folder fails here
    // without being dereferenced.
    EXPECT_EQ(opcoes.pasta, "C:\\Lotes\\QRCodes");
    // The page has no field of its own: --pagina=carta is stored as the free layout of that paper,
    // in modelo.
    EXPECT_EQ(opcoes.modelo, "livre-carta");
    // Exact comparison of doubles works because the values used, such as 22.5 and -1.5, have exact
    // binary forms; one like 22.1 would depend on rounding.
    EXPECT_EQ(opcoes.simboloMm, 22.5);
    EXPECT_FALSE(opcoes.marcasDeCorte);
    EXPECT_EQ(opcoes.deslocamentoXMm, -1.5);
    EXPECT_EQ(opcoes.deslocamentoYMm, 10);
    EXPECT_TRUE(opcoes.calibracao);
    // A port written inside the domain stays part of {dominio}, a negative unit keeps its sign and
    // 1000000 gets no digit grouping.
    EXPECT_EQ(Legenda(opcoes.legenda, EnderecoDoCartao("abc:81", "", -5, 1000000)),
              "abc:81 -5/1000000");
}

TEST(Opcoes, PrintingToTheDefaultPrinterOrOneNamed) {
    const TOpcoesDaFolha padrao = LerOpcoes({"--imprimir"});
    EXPECT_TRUE(padrao.imprimir);
    EXPECT_EQ(padrao.impressora, "");
    // Naming a printer is enough to print: --imprimir is not given, yet imprimir must come out
    // true. The name keeps its spaces and its characters beyond ASCII.
    const TOpcoesDaFolha nomeada = LerOpcoes({"--impressora=Recepção 2º andar"});
    EXPECT_TRUE(nomeada.imprimir);
    EXPECT_EQ(nomeada.impressora, "Recepção 2º andar");
}

TEST(Opcoes, TheCaptionShowsTheAddressAndItsParts) {
    const TOpcoesDaFolha opcoes =
        LerOpcoes({"--legenda={dominio}|{porta}|{endereco}|{unidade}|{atendimento}"});
    EXPECT_EQ(Legenda(opcoes.legenda, EnderecoDoCartao("mesa-via.com.br", "81", 2, 15)),
              "mesa-via.com.br|81|http://mesa-via.com.br:81/mesavia.html?und=2&atd=15|2|15");
    // Without a port, {porta} becomes nothing, leaving two bars side by side, and the address
    // loses its colon as well.
    EXPECT_EQ(Legenda(opcoes.legenda, EnderecoDoCartao("abc", "", 2, 15)),
              "abc||http://abc/mesavia.html?und=2&atd=15|2|15");
}

TEST(Opcoes, ALayoutByItsIdentifierAndItsFirstLabel) {
    // Both --pagina and --modelo write modelo, so the later one wins: here the label layout
    // replaces livre-carta. The identifier is stored in the table's lower case, not as typed.
    const TOpcoesDaFolha opcoes =
        LerOpcoes({"--pagina=Carta", "--modelo=Pimaco-6182", "--inicio=7"});
    EXPECT_EQ(opcoes.modelo, "pimaco-6182");
    EXPECT_EQ(opcoes.inicio, 7);
    EXPECT_FALSE(opcoes.listarModelos);
    // The same pair in the opposite order, so that neither option can win by its kind.
    EXPECT_EQ(LerOpcoes({"--modelo=livre-carta", "--pagina=A4"}).modelo, "livre-a4");
    EXPECT_TRUE(LerOpcoes({"--modelos"}).listarModelos);
}

// Words in any case, beyond ASCII too.
TEST(Opcoes, WordsInAnyCase) {
    // NÃO and não differ outside ASCII, so folding only A to Z would fail here; NAO shows that the
    // unaccented spelling is accepted as well.
    for (const char* marcas : {"--marcas=NÃO", "--marcas=não", "--marcas=NAO", "--marcas=Não"}) {
        SCOPED_TRACE(marcas);
        EXPECT_FALSE(LerOpcoes({marcas}).marcasDeCorte);
    }
    EXPECT_EQ(LerOpcoes({"--pagina=CARTA"}).modelo, "livre-carta");
    EXPECT_TRUE(LerOpcoes({"--marcas=SIM"}).marcasDeCorte);
}

TEST(Opcoes, MillimetresAsDigitsWithACommaOrAPoint) {
    EXPECT_EQ(LerOpcoes({"--simbolo=15"}).simboloMm, 15);
    // 15 and 180 are the ends of the accepted range and belong to it; the refusal cases hold 14.9
    // and 181 just outside.
    EXPECT_EQ(LerOpcoes({"--simbolo=180,0"}).simboloMm, 180);
    EXPECT_EQ(LerOpcoes({"--deslocamento-x=-10"}).deslocamentoXMm, -10);
    EXPECT_EQ(LerOpcoes({"--deslocamento-y=0.25"}).deslocamentoYMm, 0.25);
    // Negative zero equals zero, so this passes whichever sign the reader keeps.
    EXPECT_EQ(LerOpcoes({"--deslocamento-y=-0"}).deslocamentoYMm, 0);
}

// What the window shows and the ini keeps is what the option reads back: each
// row's value, given to its own option, gives the same value again.
TEST(Opcoes, EveryOptionReadsBackTheValueItWrites) {
    // Every value here must differ from its default, or the inequality below fails. A new row with
    // a valor function therefore needs an argument in this list.
    const TOpcoesDaFolha escolhidas =
        LerOpcoes({"--modelo=pimaco-6182", "--inicio=7", "--simbolo=22,25", "--marcas=não",
                   "--deslocamento-x=-1.5", "--deslocamento-y=0,125", "--titulo=Casa {dominio}",
                   "--destaque=Mesa {atendimento}", "--legenda=Mesa {porta}", "--logo=logo.png"});
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes()) {
        // Such a row has no text to read back, and calling the null pointer would crash the test.
        if (opcao.valor == nullptr)
            continue;
        SCOPED_TRACE(opcao.nome);
        const std::string valor = opcao.valor(escolhidas);
        // Without this check, an option that ignored its argument would pass the next line, since
        // both sides would be the default.
        EXPECT_NE(valor, opcao.valor(TOpcoesDaFolha()));
        // Each value is read alone over fresh defaults, and text is compared with text: what
        // counts is the spelling the row writes, not the one typed above, so "22,25" may come back
        // with a point.
        EXPECT_EQ(opcao.valor(LerOpcoes({std::string("--") + opcao.nome + "=" + valor})), valor);
    }
}

struct TOpcaoRecusada {
    // Becomes the end of the test's name, so GoogleTest needs it unique in the list and made of
    // ASCII letters, digits or underscores.
    const char* nome;
    std::vector<std::string> argumentos;
    std::string mensagem; // the start of the box's text
};

// Empty because it only ties the parameter type to the test, which reads its case through
// GetParam.
class OpcoesRecusadas : public ::testing::TestWithParam<TOpcaoRecusada> {};

TEST_P(OpcoesRecusadas, NamingTheOptionAndWhatItAccepts) {
    const auto erro = Raised<EOpcaoInvalida>([] { LerOpcoes(GetParam().argumentos); });
    // Must be an ASSERT: when nothing was raised the test has to stop before the message is read
    // through erro.
    ASSERT_TRUE(erro) << "accepted";
    // Only as many bytes as the case gives are compared, so a case can stop at the part it cares
    // about, such as "--modelo aceita". A message shorter than that simply compares unequal, and
    // the whole text is printed on failure.
    EXPECT_EQ(erro->Message().substr(0, GetParam().mensagem.size()), GetParam().mensagem)
        << erro->Message();
}

// The unknown-option cases spell out the first three names listed, so they also fix the order of
// the first rows of TabelaDasOpcoes. The numeric cases cover forms a general number parser might
// take: exponent, hexadecimal, inf, nan, a plus sign, a leading blank, digits of other scripts and
// the typographic minus. Values ignore case but names do not, hence the refusal of --SIMBOLO=20.
// CalibrationPrinted joins two arguments that are valid apart, so its message starts differently
// from the bad-option ones.
INSTANTIATE_TEST_SUITE_P(
    LinhasDeComando, OpcoesRecusadas,
    ::testing::Values(
        TOpcaoRecusada{
            "UnknownLayout",
            {"--modelo=pimaco-9999"},
            "Opção inválida: \"--modelo=pimaco-9999\". --modelo aceita um dos modelos que "
            "--modelos lista (ex.: --modelo=pimaco-6180)."},
        TOpcaoRecusada{
            "LayoutWithoutValue", {"--modelo"}, "Opção inválida: \"--modelo\". --modelo aceita"},
        TOpcaoRecusada{"ListWithAValue",
                       {"--modelos=todos"},
                       "Opção inválida: \"--modelos=todos\". --modelos não aceita valor"},
        TOpcaoRecusada{
            "FirstLabelZero",
            {"--inicio=0"},
            "Opção inválida: \"--inicio=0\". --inicio aceita o número da primeira etiqueta"},
        TOpcaoRecusada{"FirstLabelSigned", {"--inicio=+7"}, "Opção inválida: \"--inicio=+7\"."},
        TOpcaoRecusada{"FirstLabelNotANumber", {"--inicio=7a"}, "Opção inválida: \"--inicio=7a\"."},
        TOpcaoRecusada{
            "FirstLabelInFullwidthDigits", {"--inicio=７"}, "Opção inválida: \"--inicio=７\"."},
        TOpcaoRecusada{"UnknownPage",
                       {"--pagina=A3"},
                       "Opção inválida: \"--pagina=A3\". --pagina aceita A4 ou Carta"},
        TOpcaoRecusada{
            "PageWithoutValue", {"--pagina"}, "Opção inválida: \"--pagina\". --pagina aceita"},
        TOpcaoRecusada{"SymbolTooSmall",
                       {"--simbolo=14.9"},
                       "Opção inválida: \"--simbolo=14.9\". --simbolo aceita o lado do QR Code"},
        TOpcaoRecusada{"SymbolTooLarge", {"--simbolo=181"}, "Opção inválida: \"--simbolo=181\"."},
        TOpcaoRecusada{
            "SymbolNotANumber", {"--simbolo=30mm"}, "Opção inválida: \"--simbolo=30mm\"."},
        TOpcaoRecusada{"SymbolEmpty", {"--simbolo="}, "Opção inválida: \"--simbolo=\"."},
        TOpcaoRecusada{"SymbolNotFinite", {"--simbolo=inf"}, "Opção inválida: \"--simbolo=inf\"."},
        TOpcaoRecusada{"MarksMaybe",
                       {"--marcas=talvez"},
                       "Opção inválida: \"--marcas=talvez\". --marcas aceita sim ou nao"},
        TOpcaoRecusada{
            "OffsetTooFar",
            {"--deslocamento-y=10.5"},
            "Opção inválida: \"--deslocamento-y=10.5\". --deslocamento-y aceita milímetros "
            "de -10 a 10"},
        TOpcaoRecusada{"MisspeltCaptionName",
                       {"--legenda=Mesa {atendimeto}"},
                       "Opção inválida: \"--legenda=Mesa {atendimeto}\". --legenda aceita"},
        TOpcaoRecusada{"StrayBrace", {"--legenda=Mesa }"}, "Opção inválida: \"--legenda=Mesa }\"."},
        TOpcaoRecusada{"CalibrationWithAValue",
                       {"--calibracao=sim"},
                       "Opção inválida: \"--calibracao=sim\". --calibracao não aceita valor"},
        TOpcaoRecusada{"PrintWithAValue",
                       {"--imprimir=sim"},
                       "Opção inválida: \"--imprimir=sim\". --imprimir não aceita valor"},
        TOpcaoRecusada{"CalibrationPrinted",
                       {"--calibracao", "--impressora=Recepção"},
                       "A página de calibração não é impressa pelo programa"},
        TOpcaoRecusada{"PrinterWithoutAName",
                       {"--impressora="},
                       "Opção inválida: \"--impressora=\". --impressora aceita o nome"},
        TOpcaoRecusada{
            "UnknownOption",
            {"--cor=azul"},
            "Opção inválida: \"--cor=azul\". As opções são --modelo, --modelos, --pagina"},
        TOpcaoRecusada{
            "FullwidthDigits", {"--simbolo=３０"}, "Opção inválida: \"--simbolo=３０\"."},
        TOpcaoRecusada{"ArabicIndicDigits", {"--simbolo=٣٠"}, "Opção inválida: \"--simbolo=٣٠\"."},
        TOpcaoRecusada{"MinusSign",
                       {"--deslocamento-x=−2"},
                       "Opção inválida: \"--deslocamento-x=−2\". --deslocamento-x aceita"},
        TOpcaoRecusada{
            "PlusSign", {"--deslocamento-x=+2"}, "Opção inválida: \"--deslocamento-x=+2\"."},
        TOpcaoRecusada{"Exponent", {"--simbolo=3e1"}, "Opção inválida: \"--simbolo=3e1\"."},
        TOpcaoRecusada{"Hexadecimal", {"--simbolo=0x1E"}, "Opção inválida: \"--simbolo=0x1E\"."},
        TOpcaoRecusada{
            "NoDigitBeforeTheComma", {"--simbolo=,5"}, "Opção inválida: \"--simbolo=,5\"."},
        TOpcaoRecusada{
            "NoDigitAfterThePoint", {"--simbolo=30."}, "Opção inválida: \"--simbolo=30.\"."},
        TOpcaoRecusada{"TwoPoints", {"--simbolo=3.0.1"}, "Opção inválida: \"--simbolo=3.0.1\"."},
        TOpcaoRecusada{"Blank", {"--simbolo= 30"}, "Opção inválida: \"--simbolo= 30\"."},
        TOpcaoRecusada{"NotANumber", {"--simbolo=nan"}, "Opção inválida: \"--simbolo=nan\"."},
        TOpcaoRecusada{"MarksInAnotherWord",
                       {"--marcas=NÃOO"},
                       "Opção inválida: \"--marcas=NÃOO\". --marcas aceita"},
        TOpcaoRecusada{
            "OneDash",
            {"-simbolo=20"},
            "Opção inválida: \"-simbolo=20\". As opções são --modelo, --modelos, --pagina"},
        TOpcaoRecusada{
            "Slash",
            {"/simbolo=20"},
            "Opção inválida: \"/simbolo=20\". As opções são --modelo, --modelos, --pagina"},
        TOpcaoRecusada{"ADashAlone",
                       {"-"},
                       "Opção inválida: \"-\". As opções são --modelo, --modelos, --pagina"},
        TOpcaoRecusada{
            "UpperCaseName",
            {"--SIMBOLO=20"},
            "Opção inválida: \"--SIMBOLO=20\". As opções são --modelo, --modelos, --pagina"},
        TOpcaoRecusada{"TwoFolders",
                       {"C:\\a", "C:\\b"},
                       "Só uma pasta pode ser dada, e foram dadas \"C:\\a\" e \"C:\\b\"."}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
