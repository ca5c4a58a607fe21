/*
 * Checks the settings file end to end: the text written for a set of choices, that text read back,
 * and the same trip through a real file. Parsing tests work on strings alone; the file tests each
 * make a temporary folder of their own, so none depends on another's leftovers. Whatever is
 * refused, be it a line or a whole file, is expected to show up as default settings and not as an
 * exception.
 */
#include "folha/ConfiguracaoDaFolha.h"

#include "tests/support/Files.h"
#include "vcl/core/ScopedHandles.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using testing_files::Exists;
using testing_files::ReadFileText;
using testing_files::TTempFolder;
using testing_files::WriteFileText;

// The caption holds a second "=" on purpose: LerLinha cuts at the first one, so the rest must come
// back as part of the value.
TOpcoesDaFolha Escolhidas() {
    TOpcoesDaFolha opcoes;
    opcoes.modelo = "pimaco-6180";
    opcoes.simboloMm = 42.25;
    opcoes.marcasDeCorte = false;
    opcoes.deslocamentoXMm = -1.5;
    opcoes.deslocamentoYMm = 10;
    opcoes.titulo = "Casa · {dominio}";
    opcoes.destaque = "";
    opcoes.legenda = "Mesa {atendimento} = {dominio}";
    return opcoes;
}

// Numbers are compared exactly, with no tolerance. A field without a line here goes unchecked, so
// a newly kept option needs its own.
void EsperarIguais(const TOpcoesDaFolha& lidas, const TOpcoesDaFolha& esperadas) {
    EXPECT_EQ(lidas.modelo, esperadas.modelo);
    EXPECT_EQ(lidas.simboloMm, esperadas.simboloMm);
    EXPECT_EQ(lidas.marcasDeCorte, esperadas.marcasDeCorte);
    EXPECT_EQ(lidas.deslocamentoXMm, esperadas.deslocamentoXMm);
    EXPECT_EQ(lidas.deslocamentoYMm, esperadas.deslocamentoYMm);
    EXPECT_EQ(lidas.titulo, esperadas.titulo);
    EXPECT_EQ(lidas.destaque, esperadas.destaque);
    EXPECT_EQ(lidas.legenda, esperadas.legenda);
}

TEST(Configuracao, IsWrittenAsTheOptionsNameThemAndReadBackExactly) {
    const std::string texto = TextoDaConfiguracao(Escolhidas());
    // The order is that of TabelaDasOpcoes: keeping another option, or moving one, changes this
    // text.
    EXPECT_EQ(texto, "[Folha]\r\nmodelo=pimaco-6180\r\nsimbolo=42.25\r\nmarcas=nao\r\n"
                     "deslocamento-x=-1.5\r\ndeslocamento-y=10\r\ntitulo=Casa · {dominio}\r\n"
                     "destaque=\r\nlegenda=Mesa {atendimento} = {dominio}\r\nlogo=\r\n");
    EsperarIguais(LerConfiguracao(texto), Escolhidas());
}

// Each line the option would refuse leaves its default; the others are taken.
struct TLinhaRecusada {
    // Becomes the end of the test's name, so it must be unique and hold only ASCII letters and
    // digits.
    const char* nome;
    const char* linha;
};

class ConfiguracaoRecusada : public testing::TestWithParam<TLinhaRecusada> {};

TEST_P(ConfiguracaoRecusada, LeavesTheDefaultAndTakesTheOtherLines) {
    const TOpcoesDaFolha lidas =
        LerConfiguracao(std::string(GetParam().linha) + "\ndeslocamento-y=2,5\n");
    TOpcoesDaFolha esperadas;
    esperadas.deslocamentoYMm = 2.5;
    EsperarIguais(lidas, esperadas);
}

// The lines are stopped at different points: "simbolo" and "calibracao" have no "=", "inicio=7"
// and "calibracao=" name options that are not kept, and "simbolo=14.9" is refused only when its
// value is read.
const TLinhaRecusada kLinhasRecusadas[] = {
    {"SymbolTooSmall", "simbolo=14.9"},
    {"SymbolTooLarge", "simbolo=500"},
    {"SymbolNotANumber", "simbolo=trinta"},
    {"OffsetOutOfRange", "deslocamento-x=10.01"},
    {"OffsetOverflowing", "deslocamento-x=1e400"},
    {"MarksNeitherYesNorNo", "marcas=talvez"},
    {"UnknownLayout", "modelo=pimaco-0000"},
    {"FirstLabelNotKept", "inicio=7"},
    {"CaptionWithAnUnknownName", "legenda=Mesa {mesa}"},
    {"UnknownSetting", "calibracao"},
    {"OneShotOptionNotKept", "calibracao="},
    {"NoValue", "simbolo"},
    {"Garbage", "\xFF\xFE\x00\x01"},
};

INSTANTIATE_TEST_SUITE_P(Linhas, ConfiguracaoRecusada, testing::ValuesIn(kLinhasRecusadas),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Configuracao, AMissingFileGivesTheDefaults) {
    const TTempFolder pasta("configuracao");
    EsperarIguais(CarregarConfiguracao(ArquivoDaConfiguracao(pasta.Path())), TOpcoesDaFolha());
}

TEST(Configuracao, IsKeptWholeBesideTheProgramAndLoadedAgain) {
    const TTempFolder pasta("configuracao");
    const std::string arquivo = ArquivoDaConfiguracao(pasta.Path());
    EXPECT_EQ(arquivo, pasta.Path() + "mesavia-folha.ini");
    // An earlier file makes the save replace something instead of only creating it.
    WriteFileText(arquivo, "simbolo=20\r\n");
    ASSERT_TRUE(GuardarConfiguracao(arquivo, Escolhidas()));
    EXPECT_EQ(ReadFileText(arquivo), TextoDaConfiguracao(Escolhidas()));
    EsperarIguais(CarregarConfiguracao(arquivo), Escolhidas());
    // Nothing but the file is left beside it.
    EXPECT_EQ(testing_files::Listing(pasta.Path()), std::vector<std::string>{"mesavia-folha.ini"});
}

TEST(Configuracao, AFileThatCannotBeWrittenOrReadIsOnlyNotRemembered) {
    const TTempFolder pasta("configuracao");
    const std::string arquivo = ArquivoDaConfiguracao(pasta.Path());
    // A folder under the file's name can be neither replaced nor read.
    ASSERT_TRUE(CreateDirectoryA(arquivo.c_str(), nullptr));
    EXPECT_FALSE(GuardarConfiguracao(arquivo, Escolhidas()));
    EsperarIguais(CarregarConfiguracao(arquivo), TOpcoesDaFolha());
}

TEST(Configuracao, AFileLargerThan64KBIsNotReadAndGivesTheDefaults) {
    const TTempFolder pasta("configuracao");
    const std::string arquivo = ArquivoDaConfiguracao(pasta.Path());
    const std::string linha = "simbolo=20\r\n";
    std::string texto;
    while (texto.size() + linha.size() <= 64 * 1024)
        texto += linha;
    // A line is 12 bytes, so 5461 of them fill 65532; four line breaks, read as empty lines and
    // skipped, bring the file to exactly 65536.
    texto.resize(64 * 1024, '\n');
    WriteFileText(arquivo, texto);
    // Exactly at the limit is still read; the single byte added next tips it over.
    EXPECT_EQ(CarregarConfiguracao(arquivo).simboloMm, 20);
    WriteFileText(arquivo, texto + "\n");
    EsperarIguais(CarregarConfiguracao(arquivo), TOpcoesDaFolha());
    // 700 MB (a sparse file): not held in memory either.
    {
        // Opened with no sharing, so it must be closed before the load below: otherwise the
        // defaults would come from a failed opening and not from the size check.
        const vcl::TScopedKernelHandle grande(CreateFileA(arquivo.c_str(), GENERIC_WRITE, 0,
                                                          nullptr, CREATE_ALWAYS,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(grande);
        LARGE_INTEGER tamanho;
        tamanho.QuadPart = 700LL << 20;
        // Moving the pointer and setting the end there gives the file its size without writing 700
        // MB.
        ASSERT_TRUE(SetFilePointerEx(grande.Get(), tamanho, nullptr, FILE_BEGIN) &&
                    SetEndOfFile(grande.Get()));
    }
    EsperarIguais(CarregarConfiguracao(arquivo), TOpcoesDaFolha());
}

} // namespace
