#include "folha/OpcoesDaFolha.h"

#include "folha/ModelosDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

constexpr int kMenorSimboloMm = 15;
constexpr int kMaiorSimboloMm = 180;
constexpr int kMaiorDeslocamentoMm = 10;
constexpr int kMaiorInicio = 999;

// The position in this list is the index into valores in Legenda, so both must keep the same order
// and length.
const std::vector<std::string_view>& NomesNaLegenda() {
    static const std::vector<std::string_view> nomes{"{unidade}", "{atendimento}", "{dominio}",
                                                     "{porta}", "{endereco}"};
    return nomes;
}

// Never returns: LerOpcao relies on this when it uses a value right after the check that would
// have refused it.
[[noreturn]] void Recusar(const std::string& argumento, const std::string& aceita) {
    throw EOpcaoInvalida("Opção inválida: \"" + argumento + "\". " + aceita);
}

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// Digits, then a decimal comma or point and more digits: ASCII only, a
// hyphen-minus for a sign, no exponent, nothing else.
bool NumeroDecimal(std::string_view texto) {
    if (texto.starts_with('-'))
        texto.remove_prefix(1);
    const std::size_t separador = texto.find_first_of(",.");
    const std::string_view inteiro = texto.substr(0, separador);
    // With no separator the fraction counts as "0", so "30" passes. "30." leaves an empty fraction
    // and ",5" an empty whole part, and both are refused.
    const std::string_view fracao =
        separador == std::string_view::npos ? "0" : texto.substr(separador + 1);
    return !inteiro.empty() && !fracao.empty() &&
           std::all_of(inteiro.begin(), inteiro.end(), Digito) &&
           std::all_of(fracao.begin(), fracao.end(), Digito);
}

// Millimetres within [menor, maior], with a decimal comma or point.
std::optional<double> LerMilimetros(std::string texto, double menor, double maior) {
    // Must come before from_chars, which by itself would take "inf", "nan" and "3e1".
    if (!NumeroDecimal(texto))
        return std::nullopt;
    // from_chars reads only a point as the decimal separator, whatever the locale. The text is a
    // copy, so the caller's argument keeps its comma for the message.
    for (char& c : texto)
        if (c == ',')
            c = '.';
    double valor = 0;
    const char* fim = texto.data() + texto.size();
    const auto [lido, erro] = std::from_chars(texto.data(), fim, valor);
    if (erro != std::errc() || lido != fim || valor < menor || valor > maior)
        return std::nullopt;
    return valor;
}

// Whether the value is the word, the case of its letters ignored.
bool ValorIgual(const std::optional<std::string>& valor, std::string_view palavra) {
    return valor && vcl::SameTextUtf8(*valor, palavra);
}

// The caption's name that starts at position i, if any.
std::optional<std::size_t> NomeNaPosicao(std::string_view modelo, std::size_t i) {
    for (std::size_t n = 0; n < NomesNaLegenda().size(); ++n)
        if (modelo.substr(i).starts_with(NomesNaLegenda()[n]))
            return n;
    return std::nullopt;
}

// Braces belong to the caption's names only, so that a misspelt name shows.
bool LegendaValida(std::string_view modelo) {
    for (std::size_t i = 0; i < modelo.size();) {
        // Steps over the whole name at once, so its own braces never reach the test below. In
        // "Mesa {atendimeto}" no name matches at the brace, and the caption is refused.
        if (const auto n = NomeNaPosicao(modelo, i))
            i += NomesNaLegenda()[*n].size();
        else if (modelo[i] == '{' || modelo[i] == '}')
            return false;
        else
            ++i;
    }
    return true;
}

// The option's value as the words it may be, the case of their letters ignored.
bool SimOuNao(const std::string& argumento, const std::optional<std::string>& valor) {
    if (ValorIgual(valor, "sim"))
        return true;
    if (ValorIgual(valor, "nao") || ValorIgual(valor, "não"))
        return false;
    Recusar(argumento, "--marcas aceita sim ou nao (ex.: --marcas=nao).");
}

// An option given alone, without a value.
void SemValor(const std::string& argumento, const std::optional<std::string>& valor,
              const std::string& nome) {
    if (valor)
        Recusar(argumento, nome + " não aceita valor (ex.: " + nome + ").");
}

double Deslocamento(const std::string& argumento, const std::optional<std::string>& valor,
                    const std::string& nome) {
    const auto mm =
        valor ? LerMilimetros(*valor, -kMaiorDeslocamentoMm, kMaiorDeslocamentoMm) : std::nullopt;
    if (!mm)
        Recusar(argumento, nome + " aceita milímetros de -10 a 10 (ex.: " + nome + "=-1,5).");
    return *mm;
}

using TValor = std::optional<std::string>;

// A card's text with the names that Legenda replaces.
std::string TextoDoCartao(const std::string& argumento, const TValor& valor,
                          const std::string& nome) {
    if (!valor || !LegendaValida(*valor))
        Recusar(argumento, nome +
                               " aceita um texto com {unidade}, {atendimento}, {dominio}, "
                               "{porta} e {endereco} (ex.: " +
                               nome + "=\"Mesa {atendimento}\").");
    return *valor;
}

// What the window's note says a card's text takes.
constexpr char kChavesDoCartao[] =
    "use chaves só em {unidade}, {atendimento}, {dominio}, {porta} e {endereco}";

// The one table of the options. Each row reads its own value; the refusal of
// an unknown option lists the rows' names in this order, and the ini keeps
// its settings in this order too.
const TOpcaoDaFolha kOpcoes[] =
    {
        // The layout (ModelosDaFolha.h): a free sheet or a label sheet.
        {"modelo",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             const TModeloDaFolha* modelo = valor ? ProcurarModelo(*valor) : nullptr;
             if (modelo == nullptr)
                 Recusar(argumento, "--modelo aceita um dos modelos que --modelos lista (ex.: "
                                    "--modelo=pimaco-6180).");
             opcoes.modelo = modelo->identificador;
         },
         [](const TOpcoesDaFolha& opcoes) { return opcoes.modelo; }, true,
         TCampoNaJanela{"cbModelo", "lblModelo", TCampoDaOpcao::Modelo, TFolhasDaOpcao::Todas,
                        "Modelo", std::nullopt, "um dos modelos da lista"}},
        // Lists the layouts instead of making a sheet.
        {"modelos",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             SemValor(argumento, valor, "--modelos");
             opcoes.listarModelos = true;
         }},
        // The free sheet of that page: A4 (livre-a4) or Carta (livre-carta).
        {"pagina",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             if (ValorIgual(valor, "A4"))
                 opcoes.modelo = FolhaLivre(TPagina::A4).identificador;
             else if (ValorIgual(valor, "Carta"))
                 opcoes.modelo = FolhaLivre(TPagina::Carta).identificador;
             else
                 Recusar(argumento, "--pagina aceita A4 ou Carta (ex.: --pagina=A4).");
         }},
        // The first place of the first page to use, from 1 (a partly used label
        // sheet); one run's choice, not kept.
        {"inicio",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             std::int32_t inicio = 0;
             if (!valor || valor->empty() || !std::all_of(valor->begin(), valor->end(), Digito) ||
                 !vcl::TryStrToInt(*valor, inicio) || inicio < 1 || inicio > kMaiorInicio)
                 Recusar(argumento, "--inicio aceita o número da primeira etiqueta a usar, de 1 em "
                                    "diante (ex.: --inicio=7).");
             opcoes.inicio = inicio;
         },
         [](const TOpcoesDaFolha& opcoes) { return std::to_string(opcoes.inicio); }, false,
         TCampoNaJanela{"speInicio", "lblInicio", TCampoDaOpcao::Texto, TFolhasDaOpcao::DeEtiquetas,
                        "Começar na etiqueta", TFaixaDaOpcao{1, kMaiorInicio, ""}}},
        // The printed code's side on a free sheet, its quiet zone outside it.
        {"simbolo",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             const auto mm =
                 valor ? LerMilimetros(*valor, kMenorSimboloMm, kMaiorSimboloMm) : std::nullopt;
             if (!mm)
                 Recusar(argumento,
                         "--simbolo aceita o lado do QR Code impresso (a zona de silêncio "
                         "fica fora dele), em milímetros, de 15 a 180 (ex.: --simbolo=30).");
             opcoes.simboloMm = *mm;
         },
         [](const TOpcoesDaFolha& opcoes) { return TextoDeMilimetros(opcoes.simboloMm); }, true,
         TCampoNaJanela{"edSimbolo", "lblSimbolo", TCampoDaOpcao::Milimetros,
                        TFolhasDaOpcao::Livres, "Tamanho do código",
                        TFaixaDaOpcao{kMenorSimboloMm, kMaiorSimboloMm, " mm"}}},
        // Cut marks in a free sheet's margins, on the cards' edges.
        {"marcas",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             opcoes.marcasDeCorte = SimOuNao(argumento, valor);
         },
         [](const TOpcoesDaFolha& opcoes) {
             return std::string(opcoes.marcasDeCorte ? "sim" : "nao");
         },
         true,
         TCampoNaJanela{"chkMarcas", nullptr, TCampoDaOpcao::Marca, TFolhasDaOpcao::Livres,
                        "Marcas de corte", std::nullopt, "sim ou não"}},
        // Moves everything right (negative: left).
        {"deslocamento-x",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             opcoes.deslocamentoXMm = Deslocamento(argumento, valor, "--deslocamento-x");
         },
         [](const TOpcoesDaFolha& opcoes) { return TextoDeMilimetros(opcoes.deslocamentoXMm); },
         true,
         TCampoNaJanela{"edDeslocamentoX", "lblDeslocamentoX", TCampoDaOpcao::Milimetros,
                        TFolhasDaOpcao::Todas, "Deslocamento X",
                        TFaixaDaOpcao{-kMaiorDeslocamentoMm, kMaiorDeslocamentoMm, " mm"}}},
        // Moves everything down (negative: up).
        {"deslocamento-y",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             opcoes.deslocamentoYMm = Deslocamento(argumento, valor, "--deslocamento-y");
         },
         [](const TOpcoesDaFolha& opcoes) { return TextoDeMilimetros(opcoes.deslocamentoYMm); },
         true,
         TCampoNaJanela{"edDeslocamentoY", "lblDeslocamentoY", TCampoDaOpcao::Milimetros,
                        TFolhasDaOpcao::Todas, "Deslocamento Y",
                        TFaixaDaOpcao{-kMaiorDeslocamentoMm, kMaiorDeslocamentoMm, " mm"}}},
        // The title above the code (empty: none).
        {"titulo",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             opcoes.titulo = TextoDoCartao(argumento, valor, "--titulo");
         },
         [](const TOpcoesDaFolha& opcoes) { return opcoes.titulo; }, true,
         TCampoNaJanela{"edTitulo", "lblTitulo", TCampoDaOpcao::Texto, TFolhasDaOpcao::Todas,
                        "Título", std::nullopt, kChavesDoCartao}},
        // The highlight, in bold, as large as the card allows.
        {"destaque",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             opcoes.destaque = TextoDoCartao(argumento, valor, "--destaque");
         },
         [](const TOpcoesDaFolha& opcoes) { return opcoes.destaque; }, true,
         TCampoNaJanela{"edDestaque", "lblDestaque", TCampoDaOpcao::Texto, TFolhasDaOpcao::Todas,
                        "Destaque", std::nullopt, kChavesDoCartao}},
        // The caption below the highlight.
        {"legenda",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             opcoes.legenda = TextoDoCartao(argumento, valor, "--legenda");
         },
         [](const TOpcoesDaFolha& opcoes) { return opcoes.legenda; }, true,
         TCampoNaJanela{"edLegenda", "lblLegenda", TCampoDaOpcao::Texto, TFolhasDaOpcao::Todas,
                        "Legenda", std::nullopt, kChavesDoCartao}},
        // The house's logo on every card: an image file (LogotipoDaFolha.h
        // reads and refuses it); empty: none.
        {"logo",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             if (!valor)
                 Recusar(argumento,
                         "--logo aceita o arquivo de imagem do logotipo, PNG, JPEG, GIF ou "
                         "BMP (ex.: --logo=logotipo.png), ou nada para nenhum.");
             opcoes.logo = *valor;
         },
         [](const TOpcoesDaFolha& opcoes) { return opcoes.logo; }, true,
         TCampoNaJanela{"edLogo", "lblLogo", TCampoDaOpcao::Texto, TFolhasDaOpcao::Todas,
                        "Logotipo", std::nullopt,
                        "o arquivo de imagem do logotipo, PNG, JPEG, GIF ou BMP, ou nada para "
                        "nenhum"}},
        // One calibration page instead of the cards; one run's choice.
        {"calibracao",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             SemValor(argumento, valor, "--calibracao");
             opcoes.calibracao = true;
         }},
        // The sheet sent to the default printer after the PDF and the list are
        // written, instead of the viewer; one run's choice.
        {
            "imprimir",
            [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
                if (valor)
                    Recusar(argumento,
                            "--imprimir não aceita valor; para escolher a impressora, use "
                            "--impressora=NOME.");
                opcoes.imprimir = true;
            }},
        // The sheet sent to the printer of that name, as --imprimir.
        {"impressora",
         [](const std::string& argumento, const TValor& valor, TOpcoesDaFolha& opcoes) {
             if (!valor || valor->empty())
                 Recusar(argumento, "--impressora aceita o nome de uma impressora (ex.: "
                                    "--impressora=\"Recepção\").");
             opcoes.imprimir = true;
             opcoes.impressora = *valor;
         }},
};

// "As opções são --modelo, --modelos, … e --calibracao."
std::string ListaDasOpcoes() {
    std::string lista = "As opções são ";
    for (std::size_t i = 0; i < std::size(kOpcoes); ++i) {
        if (i > 0)
            lista += i + 1 == std::size(kOpcoes) ? " e " : ", ";
        lista += std::string("--") + kOpcoes[i].nome;
    }
    return lista + ".";
}

void LerOpcao(const std::string& argumento, TOpcoesDaFolha& opcoes) {
    const std::size_t igual = argumento.find('=');
    const std::string_view nome = std::string_view(argumento).substr(0, igual);
    const TValor valor =
        igual == std::string::npos ? std::nullopt : std::optional(argumento.substr(igual + 1));
    for (const TOpcaoDaFolha& opcao : kOpcoes) {
        if (nome.starts_with("--") && nome.substr(2) == opcao.nome) {
            opcao.ler(argumento, valor, opcoes);
            return;
        }
    }
    Recusar(argumento, ListaDasOpcoes());
}

} // namespace

std::span<const TOpcaoDaFolha> TabelaDasOpcoes() {
    return kOpcoes;
}

bool LerValorDaOpcao(const TOpcaoDaFolha& opcao, const std::string& valor, TOpcoesDaFolha& opcoes) {
    TOpcoesDaFolha lidas = opcoes;
    try {
        opcao.ler(std::string("--") + opcao.nome + "=" + valor, valor, lidas);
    } catch (const EOpcaoInvalida&) {
        return false;
    }
    opcoes = std::move(lidas);
    return true;
}

std::string TextoDeMilimetros(double mm) {
    char texto[32] = {};
    const auto fim = std::to_chars(texto, texto + sizeof texto, mm).ptr;
    return std::string(texto, fim);
}

TOpcoesDaFolha LerOpcoes(const std::vector<std::string>& argumentos) {
    TOpcoesDaFolha opcoes;
    for (const std::string& argumento : argumentos) {
        // A folder is never "-x" or "/x": such an argument is a misspelt option.
        if (argumento.starts_with('-') || argumento.starts_with('/')) {
            LerOpcao(argumento, opcoes);
        } else if (opcoes.pasta) {
            throw EOpcaoInvalida("Só uma pasta pode ser dada, e foram dadas \"" + *opcoes.pasta +
                                 "\" e \"" + argumento + "\".");
        } else {
            opcoes.pasta = argumento;
        }
    }
    // The calibration page is a PDF to be printed at 100 % from the viewer,
    // which is what it checks.
    if (opcoes.calibracao && opcoes.imprimir)
        throw EOpcaoInvalida("A página de calibração não é impressa pelo programa "
                             "(--calibracao com --imprimir ou --impressora): ela é gravada e "
                             "aberta no visualizador, para ser impressa a 100 %.");
    return opcoes;
}

std::string Legenda(const std::string& modelo, const TEnderecoDoCartao& endereco) {
    // In the order of NomesNaLegenda, whose index picks the value below.
    const std::string valores[] = {std::to_string(endereco.unidade),
                                   std::to_string(endereco.atendimento), endereco.dominio,
                                   endereco.porta, endereco.texto};
    std::string legenda;
    for (std::size_t i = 0; i < modelo.size();) {
        if (const auto n = NomeNaPosicao(modelo, i)) {
            // The value goes straight to the result and is not searched again, so braces inside a
            // domain would stay as they are.
            legenda += valores[*n];
            i += NomesNaLegenda()[*n].size();
        } else {
            // Text that is no known name is copied byte by byte, which leaves UTF-8 letters whole.
            legenda += modelo[i++];
        }
    }
    return legenda;
}
