/*
 * Makes card images by running the batch into a temporary program folder, damages or renames some
 * of them, then runs the sheet program there and checks its result, its boxes and its files. The
 * parameterized tests share one fixture: each case prepares the folder first and runs the sheet
 * once after that. Refused folders must give one exact error text and leave no output; accepted
 * ones must list the expected addresses in the sheet's order. The last two tests skip the sheet
 * program and hand grids straight to the decoder, one by one and then through the threaded
 * reading.
 */
#include "folha/ConferenciaDosCartoes.h"

#include "app/Lote.h"
#include "atendimento/Atendimento.h"
#include "folha/Folha.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using testing_files::Exists;
using testing_files::ReadFileBytes;
using testing_files::ReadFileText;
using testing_files::TTempFolder;
using testing_files::WriteFileText;

TGradeDeModulos GradeDoArquivo(const std::string& arquivo) {
    // The stream is local, so the file is closed again on return and the callers can rewrite or
    // replace the image afterwards.
    vcl::TFileStream leitura(arquivo, vcl::TFileMode::fmOpenRead);
    return LerGradeDeModulos(vcl::ReadBmp(leitura));
}

// Turns every module between the finder patterns' rows and columns over, in
// the file itself: still a grid of the batch's kind, but far past what the
// code's error correction repairs.
void EstragarOMeio(const std::string& arquivo) {
    const int lado = GradeDoArquivo(arquivo).Lado();
    std::vector<std::uint8_t> bytes = ReadFileBytes(arquivo);
    const testing_files::TBmpPixels pixels = testing_files::ReadBmpPixels(bytes);
    // Pixels per module, found by taking the grid to fill the whole width of the image: 250 pixels
    // for 25 modules give 10.
    const int modulo = pixels.width / lado;
    // A BMP header keeps the offset of its pixel data in the four bytes from byte 10, low byte
    // first.
    const std::size_t inicio = testing_files::LittleEndian(bytes, 10, 4);
    // Bytes in one stored row: 24 bits a pixel, rounded up to a multiple of four bytes. A width of
    // 25 gives (600 + 31) / 32 = 19 words, so 76 bytes, of which 75 are pixels and one is padding.
    const std::size_t linha = (static_cast<std::size_t>(pixels.width) * 24 + 31) / 32 * 4;
    // Modules 9 to lado - 10 are turned over in both directions, which leaves the finder patterns,
    // their separators and the format bits beside them as they were. With 25 modules that is 9 to
    // 15, a square of 49 modules.
    for (int y = 9 * modulo; y < (lado - 9) * modulo; ++y)
        for (int x = 9 * modulo; x < (lado - 9) * modulo; ++x)
            for (int i = 0; i < 3; ++i) {
                // Rows are stored from the bottom up, so the row y counted from the top is the
                // stored row height - 1 - y. With a height of 250, y = 90 lies in stored row 159.
                const std::size_t at =
                    inicio + static_cast<std::size_t>(pixels.height - 1 - y) * linha +
                    static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(i);
                // Black (0) becomes white (255) and the reverse, so no new colour appears and the
                // image can still be read as a grid of modules.
                bytes[at] = static_cast<std::uint8_t>(0xFF - bytes[at]);
            }
    // Building the string from the two iterators keeps zero bytes, which a C string would end at.
    WriteFileText(arquivo, std::string(bytes.begin(), bytes.end()));
}

// Batches of any domain and port in the QRCodes folder of a program folder
// of its own, and the sheet program run on it.
class TesteDaConferencia : public testing::Test {
public:
    // The folder's name is appended directly, so Path() has to end in a backslash.
    std::string Imagens() const { return programa_.Path() + "QRCodes\\"; }
    std::string Imagem(const std::string& dominio, std::int32_t unidade,
                       std::int32_t atendimento) const {
        return Imagens() + NomeDoAtendimento(dominio, unidade, atendimento);
    }
    std::string Pdf() const { return programa_.Path() + "QRCodes.pdf"; }
    std::string Lista() const { return programa_.Path() + "QRCodes.csv"; }

    // Can be called several times in one test: the images of earlier calls stay beside the new
    // ones, and a number made again for the same domain and unit replaces its image. The cases
    // below build their mixed folders this way.
    void Lote(const std::string& dominio, const std::string& porta, std::int32_t unidade,
              std::int32_t primeiro, std::int32_t ultimo) {
        lote_.dominio = dominio;
        lote_.porta = porta;
        lote_.RunBatch(unidade, primeiro, ultimo);
    }
    // The image of one address under the name of another.
    void Trocar(const std::string& de, const std::string& para) {
        // A move, so the old name disappears and adds no card of its own. The flag is needed where
        // the new name already exists, as card 2 does in AStrayDomainUnderOurName. A failed ASSERT
        // leaves only this helper; the calling case goes on, already marked as failed.
        ASSERT_TRUE(MoveFileExA(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    int Executar() { return ExecutarFolha({}, programa_.Path()); }

    // Must stay declared before lote_, whose initializer takes the folder's path: members are
    // built in the order of declaration.
    const TTempFolder programa_{"conferencia"};
    TInMemoryWindow lote_{programa_.Path()};
    TRecordingMessageBoxes caixas_;
    TRecordingShellOpener shell_;
};

// ------------------------------------------------------------ refused folders

struct TCartaoEstranho {
    // Becomes part of the test's name, so it must hold only letters and digits and differ from the
    // other names of its suite.
    const char* nome;
    std::function<void(TesteDaConferencia&)> preparar;
    // The expected text is a function, not a string, because it holds full paths and the temporary
    // folder exists only once the fixture is built.
    std::function<std::string(TesteDaConferencia&)> mensagem;
};

class ConferenciaRecusa : public TesteDaConferencia,
                          public testing::WithParamInterface<TCartaoEstranho> {};

TEST_P(ConferenciaRecusa, NamingTheFileAndBothAddressesWritingNothing) {
    GetParam().preparar(*this);
    EXPECT_EQ(Executar(), kFolhaNaoGravada);
    const auto erros = caixas_.Of(vcl::TMessageBoxKind::ErrorBox);
    // Stops the test here when the count differs, since the next line indexes the first box.
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].text, GetParam().mensagem(*this));
    EXPECT_TRUE(caixas_.Of(vcl::TMessageBoxKind::PlainMessageBox).empty());
    EXPECT_TRUE(shell_.opened.empty());
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_FALSE(Exists(Lista()));
}

constexpr const char* kNosso = "www.example.com";

// The unit is fixed at 1, so the batches of the cases that use this must be made with unit 1 too.
std::string Url(const std::string& dominio, const std::string& porta, std::int32_t atendimento) {
    return UrlDoAtendimento(dominio, porta, 1, atendimento);
}

std::string SemOEndereco(const std::string& arquivo, const std::string& pedido,
                         const std::string& lido) {
    return "O código do arquivo \"" + arquivo +
           "\" não tem o endereço que o seu nome pede.\r\nO nome pede: " + pedido +
           "\r\nO código tem: " + lido + "\r\nNenhuma folha foi gravada.";
}

// The domain in the text is always kNosso, so this serves only folders whose mixed ports belong to
// that domain.
std::string ComOutraPorta(const std::string& arquivo, const std::string& primeiro,
                          const std::string& pedido, const std::string& lido) {
    return "O código do arquivo \"" + arquivo +
           "\" tem outra porta que o do primeiro cartão de \"" + kNosso + "\", \"" + primeiro +
           "\": os cartões de um domínio têm uma só porta.\r\nO nome pede: " + pedido +
           "\r\nO código tem: " + lido + "\r\nNenhuma folha foi gravada.";
}

// A batch made with this text in "Porta" (the batch writes it as typed): its
// first card refused, the box saying what to type instead.
TCartaoEstranho ComAPorta(const char* nome, std::string porta, std::string noLugar) {
    // The texts are captured by value because the lambdas run long after this function's
    // parameters are gone. The batch makes cards 1 and 2, both with the same port, but the message
    // names card 1 alone: checking ends at the first refusal.
    return {nome, [porta](TesteDaConferencia& f) { f.Lote("mesa.example.com", porta, 1, 1, 2); },
            [porta, noLugar](TesteDaConferencia& f) {
                return "O código do arquivo \"" + f.Imagem("mesa.example.com", 1, 1) +
                       "\" leva a um endereço cuja porta, \"" + porta +
                       "\", não é um número de 1 a 65535: um navegador não o abriria como o "
                       "lote pede.\r\nNa janela principal, digite em \"Porta\" " +
                       noLugar + ", e gere o lote de novo.\r\nO código tem: " +
                       Url("mesa.example.com", porta, 1) + "\r\nNenhuma folha foi gravada.";
            }};
}

const std::string kSo8682 = "só o número 8682, nada mais";
const std::string kSoONumero =
    "só o número da porta do servidor, de 1 a 65535 (ou deixe o campo vazio)";

// The advice depends on the first run of digits that starts with 1 to 9. "08682" skips its zero
// and gives 8682, "8682/../.." stops at the slash, "@evil.example.org" has no digit, and "65536"
// is taken whole but is out of range, so the last two get the general advice.
INSTANTIATE_TEST_SUITE_P(
    Portas, ConferenciaRecusa,
    testing::Values(ComAPorta("AnEmptyUserinfoBeforeAnotherHost", "@evil.example.org", kSoONumero),
                    ComAPorta("APortAsUserinfo", "8682@evil.example.org", kSo8682),
                    ComAPorta("AWordAsUserinfo", "x@evil.example.org", kSoONumero),
                    ComAPorta("ABackslashBeforeTheUserinfo", "8682\\@evil.example.org", kSo8682),
                    ComAPorta("ABlankBeforeThePort", " 8682", kSo8682),
                    ComAPorta("ASignBeforeThePort", "+8682", kSo8682),
                    ComAPorta("ALeadingZero", "08682", kSo8682),
                    ComAPorta("AFragmentAfterThePort", "8682#", kSo8682),
                    ComAPorta("AQueryAfterThePort", "8682?", kSo8682),
                    ComAPorta("APathAfterThePort", "8682/other", kSo8682),
                    ComAPorta("APathThatClimbs", "8682/../..", kSo8682),
                    ComAPorta("ASlashForAPort", "/", kSoONumero),
                    ComAPorta("APortBeyond65535", "65536", kSoONumero)),
    [](const auto& info) { return std::string(info.param.nome); });

INSTANTIATE_TEST_SUITE_P(
    Pastas, ConferenciaRecusa,
    testing::Values(
        // An earlier batch's image kept under a name it does not hold.
        TCartaoEstranho{"AStrayNumber",
                        [](TesteDaConferencia& f) {
                            // The folder ends with cards 1, 2, 3 and 5. Cards 1 to 3 pass and set
                            // the port 8682; card 5 reads as number 50, so the number alone causes
                            // the refusal.
                            f.Lote(kNosso, "8682", 1, 1, 3);
                            f.Lote(kNosso, "8682", 1, 50, 50);
                            f.Trocar(f.Imagem(kNosso, 1, 50), f.Imagem(kNosso, 1, 5));
                        },
                        [](TesteDaConferencia& f) {
                            return SemOEndereco(f.Imagem(kNosso, 1, 5), Url(kNosso, "8682", 5),
                                                Url(kNosso, "8682", 50));
                        }},
        // A batch made again with another port, its clearing answered No.
        TCartaoEstranho{"AStrayPort",
                        [](TesteDaConferencia& f) {
                            // The second batch replaces card 3 only. Its unit, number and domain
                            // fit its name, so it gets past the address check and is refused for
                            // its port, 9000 against the 8682 of card 1.
                            f.Lote(kNosso, "8682", 1, 1, 4);
                            f.Lote(kNosso, "9000", 1, 3, 3);
                        },
                        [](TesteDaConferencia& f) {
                            return ComOutraPorta(f.Imagem(kNosso, 1, 3), f.Imagem(kNosso, 1, 1),
                                                 Url(kNosso, "8682", 3), Url(kNosso, "9000", 3));
                        }},
        // The address without its port beside the ones with it.
        TCartaoEstranho{"APortMissing",
                        [](TesteDaConferencia& f) {
                            // An address without a port is accepted when it stands alone (NoPort
                            // below); here it is refused because card 1 has already set 8682 for
                            // the domain.
                            f.Lote(kNosso, "8682", 1, 1, 2);
                            f.Lote(kNosso, "", 1, 2, 2);
                        },
                        [](TesteDaConferencia& f) {
                            return ComOutraPorta(f.Imagem(kNosso, 1, 2), f.Imagem(kNosso, 1, 1),
                                                 Url(kNosso, "8682", 2), Url(kNosso, "", 2));
                        }},
        TCartaoEstranho{"AStrayDomainUnderOurName",
                        [](TesteDaConferencia& f) {
                            // Unit, number and port are the same in both images, so only the
                            // domain can cause the refusal.
                            f.Lote(kNosso, "8682", 1, 1, 3);
                            f.Lote("outro.com.br", "8682", 1, 2, 2);
                            f.Trocar(f.Imagem("outro.com.br", 1, 2), f.Imagem(kNosso, 1, 2));
                        },
                        [](TesteDaConferencia& f) {
                            return SemOEndereco(f.Imagem(kNosso, 1, 2), Url(kNosso, "8682", 2),
                                                Url("outro.com.br", "8682", 2));
                        }},
        // Nothing read before it tells the port: the one its code seems to hold.
        TCartaoEstranho{"AStrayDomainOnTheFirstCard",
                        [](TesteDaConferencia& f) {
                            // Card 1 is checked before any port is known for the domain, so the
                            // address asked for takes the 81 from the foreign code. The 8682 of
                            // card 2 must not appear in the message, although that card is in the
                            // same folder.
                            f.Lote("outro.com.br", "81", 1, 1, 1);
                            f.Trocar(f.Imagem("outro.com.br", 1, 1), f.Imagem(kNosso, 1, 1));
                            f.Lote(kNosso, "8682", 1, 2, 2);
                        },
                        [](TesteDaConferencia& f) {
                            return SemOEndereco(f.Imagem(kNosso, 1, 1), Url(kNosso, "81", 1),
                                                Url("outro.com.br", "81", 1));
                        }},
        TCartaoEstranho{"AGridThatReadsAsNothing",
                        [](TesteDaConferencia& f) {
                            // Card 1 stays whole, so the message can still tell the address asked
                            // for, with the port of card 1, while nothing was read from card 2.
                            f.Lote(kNosso, "8682", 1, 1, 2);
                            EstragarOMeio(f.Imagem(kNosso, 1, 2));
                        },
                        [](TesteDaConferencia& f) {
                            return "O código do arquivo \"" + f.Imagem(kNosso, 1, 2) +
                                   "\" não pôde ser lido.\r\nO nome pede: " +
                                   Url(kNosso, "8682", 2) +
                                   "\r\nO código tem: nada que se possa ler\r\nNenhuma folha foi "
                                   "gravada.";
                        }}),
    [](const auto& info) { return std::string(info.param.nome); });

// ------------------------------------------------------------- passing folders

struct TLoteDaPasta {
    // The arguments of one call of Lote.
    std::string dominio, porta;
    std::int32_t unidade, primeiro, ultimo;
};

struct TPastaAceita {
    const char* nome;
    // Made one after the other in the same folder. Their order need not be that of the addresses
    // below, which must not be empty because the test takes the first of them.
    std::vector<TLoteDaPasta> lotes;
    // The addresses the list holds, in the sheet's order.
    std::vector<std::string> enderecos;
};

class ConferenciaAceita : public TesteDaConferencia,
                          public testing::WithParamInterface<TPastaAceita> {};

// Gives the same form as EnderecosDaLista, so one string comparison covers the count, the order
// and the text of the addresses.
std::string LinhasDaLista(const std::vector<std::string>& enderecos) {
    std::string linhas;
    for (const std::string& endereco : enderecos)
        linhas += endereco + "\n";
    return linhas;
}

// The list's addresses, one a line (its fourth field; no field here holds a
// separator).
std::string EnderecosDaLista(const std::string& lista) {
    std::string enderecos;
    // Starts after the heading row, past its CR LF.
    std::size_t linha = lista.find("\r\n") + 2;
    while (linha < lista.size()) {
        const std::size_t fim = lista.find("\r\n", linha);
        std::size_t campo = linha;
        // Each turn moves past one separator: in "a;b;c;d;e" the position goes from 0 to 2, 4 and
        // 6, where "d" begins. The field is then cut at the next separator, so it cannot be the
        // last of its row.
        for (int n = 0; n < 3; ++n)
            campo = lista.find(';', campo) + 1;
        enderecos += lista.substr(campo, lista.find(';', campo) - campo) + "\n";
        linha = fim + 2;
    }
    return enderecos;
}

TEST_P(ConferenciaAceita, TellingHowManyWereCheckedAndTheFirstAddress) {
    for (const TLoteDaPasta& b : GetParam().lotes)
        Lote(b.dominio, b.porta, b.unidade, b.primeiro, b.ultimo);
    // The box's text is evaluated only when the assertion fails, so a run without boxes does no
    // harm on success.
    ASSERT_EQ(Executar(), kFolhaPronta) << caixas_.boxes.front().text;
    const auto final = caixas_.Of(vcl::TMessageBoxKind::PlainMessageBox);
    ASSERT_EQ(final.size(), 1u);
    const std::size_t n = GetParam().enderecos.size();
    // The line break after the address makes the match end there: an address ending in 1 is not
    // found inside one ending in 12.
    EXPECT_THAT(final[0].text,
                testing::HasSubstr((n == 1 ? std::string("1 cartão conferido")
                                           : std::to_string(n) + " cartões conferidos") +
                                   "; o primeiro leva a " + GetParam().enderecos.front() + "\r\n"));
    EXPECT_EQ(EnderecosDaLista(ReadFileText(Lista())), LinhasDaLista(GetParam().enderecos));
}

// NoPort has a single card and so covers the singular wording. TwoDomains makes the other domain
// first, yet its card 2 must come between the two cards of kNosso; its empty port is accepted
// beside 8682 because ports are compared only within one domain.
INSTANTIATE_TEST_SUITE_P(
    Pastas, ConferenciaAceita,
    testing::Values(TPastaAceita{"APort",
                                 {{kNosso, "8682", 1, 1, 2}},
                                 {Url(kNosso, "8682", 1), Url(kNosso, "8682", 2)}},
                    TPastaAceita{"NoPort", {{kNosso, "", 1, 7, 7}}, {Url(kNosso, "", 7)}},
                    // Each domain with its own port, in the order of unit, then number.
                    TPastaAceita{"TwoDomains",
                                 {{"mesa-via.com.br", "", 1, 2, 2}, {kNosso, "8682", 1, 1, 2}},
                                 {Url(kNosso, "8682", 1), Url("mesa-via.com.br", "", 2),
                                  Url(kNosso, "8682", 2)}},
                    TPastaAceita{"ADomainTypedWithItsColon",
                                 {{"abc:81", "", 1, 1, 1}},
                                 {Url("abc:81", "", 1)}}),
    [](const auto& info) { return std::string(info.param.nome); });

// ----------------------------------------------------------------- the reader

TEST(LeitorDeQrCode, ReadsEveryVersionTheBatchWritesAndNothingFromASpoiledGrid) {
    const TTempFolder programa("conferencia");
    TInMemoryWindow lote(programa.Path());
    // One reader serves all sizes and also the reads that find nothing, so the test shows too that
    // its kept pixel buffer is drawn afresh for each grid.
    TLeitorDeQrCode leitor;
    // Longer domains, larger versions of the code, up to about the longest
    // that the batch's paths leave room for.
    for (const std::string& dominio :
         {std::string("a"), std::string(40, 'b') + ".com.br", std::string(150, 'c') + ".com"}) {
        lote.dominio = dominio;
        lote.RunBatch(3, 1000000, 1000000);
        const std::string arquivo =
            programa.Path() + "QRCodes\\" + NomeDoAtendimento(dominio, 3, 1000000);
        EXPECT_EQ(leitor.Ler(GradeDoArquivo(arquivo)).texto,
                  UrlDoAtendimento(dominio, lote.porta, 3, 1000000))
            << GradeDoArquivo(arquivo).Lado() << " modules";
        // Must follow the good reading, since it changes the same file.
        EstragarOMeio(arquivo);
        EXPECT_EQ(leitor.Ler(GradeDoArquivo(arquivo)).simbolos, 0);
    }
}

// Enough grids for several reading threads: each text lands in its grid's place.
TEST(LeitorDeQrCode, ManyGridsReadOnThreadsKeepTheirOrder) {
    const TTempFolder programa("conferencia");
    TInMemoryWindow lote(programa.Path());
    // Holds the 64 grids that call for another thread four times over, enough for the limit of
    // four where the machine has the cores.
    constexpr int kImagens = 300;
    lote.RunBatch(2, 1, kImagens);
    const auto arquivo = [&](int n) {
        return programa.Path() + "QRCodes\\" + NomeDoAtendimento(lote.dominio, 2, n);
    };
    // Spoiled in the middle and before the grids are loaded: the result without text must stay in
    // its own place and not shift the 150 that follow.
    EstragarOMeio(arquivo(150));
    std::vector<TGradeDeModulos> grades;
    for (int n = 1; n <= kImagens; ++n)
        grades.push_back(GradeDoArquivo(arquivo(n)));

    // The braces make a list of references to the grids, so grades must outlive the call and stay
    // unchanged during it. No expected texts are given, so every grid goes through the decoder.
    const auto lidos = LerCodigos({grades.begin(), grades.end()});

    ASSERT_EQ(lidos.size(), grades.size());
    for (int n = 1; n <= kImagens; ++n) {
        // Numbers start at 1 and places at 0: card 150 is lidos[149].
        const TCodigoLido& lido = lidos[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(lido.texto, n == 150
                                  ? std::nullopt
                                  : std::optional(UrlDoAtendimento(lote.dominio, lote.porta, 2, n)))
            << n;
        // Empty for two reasons: a read grid equals the batch's code of its text, and the spoiled
        // one, with no code found, is not compared at all.
        EXPECT_EQ(lido.diferenca, std::nullopt) << n;
    }
}

} // namespace
