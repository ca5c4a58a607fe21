#include "folha/OpcoesDaFolha.h"

#include "folha/ModelosDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

constexpr double kMenorSimboloMm = 15;
constexpr double kMaiorSimboloMm = 180;
constexpr double kMaiorDeslocamentoMm = 10;
constexpr int kMaiorInicio = 999;

const std::vector<std::string_view>& NomesNaLegenda() {
    static const std::vector<std::string_view> nomes{"{unidade}", "{atendimento}", "{dominio}",
                                                     "{porta}", "{endereco}"};
    return nomes;
}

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
    const std::string_view fracao =
        separador == std::string_view::npos ? "0" : texto.substr(separador + 1);
    return !inteiro.empty() && !fracao.empty() &&
           std::all_of(inteiro.begin(), inteiro.end(), Digito) &&
           std::all_of(fracao.begin(), fracao.end(), Digito);
}

// Millimetres within [menor, maior], with a decimal comma or point.
std::optional<double> LerMilimetros(std::string texto, double menor, double maior) {
    if (!NumeroDecimal(texto))
        return std::nullopt;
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
        if (const auto n = NomeNaPosicao(modelo, i))
            i += NomesNaLegenda()[*n].size();
        else if (modelo[i] == '{' || modelo[i] == '}')
            return false;
        else
            ++i;
    }
    return true;
}

void LerOpcao(const std::string& argumento, TOpcoesDaFolha& opcoes) {
    const std::size_t igual = argumento.find('=');
    const std::string nome = argumento.substr(0, igual);
    const std::optional<std::string> valor =
        igual == std::string::npos ? std::nullopt : std::optional(argumento.substr(igual + 1));

    if (nome == "--pagina") {
        if (ValorIgual(valor, "A4"))
            opcoes.modelo = FolhaLivre(TPagina::A4).identificador;
        else if (ValorIgual(valor, "Carta"))
            opcoes.modelo = FolhaLivre(TPagina::Carta).identificador;
        else
            Recusar(argumento, "--pagina aceita A4 ou Carta (ex.: --pagina=A4).");
    } else if (nome == "--modelo") {
        const TModeloDaFolha* modelo = valor ? ProcurarModelo(*valor) : nullptr;
        if (modelo == nullptr)
            Recusar(argumento, "--modelo aceita um dos modelos que --modelos lista (ex.: "
                               "--modelo=pimaco-6180).");
        opcoes.modelo = modelo->identificador;
    } else if (nome == "--modelos") {
        if (valor)
            Recusar(argumento, "--modelos não aceita valor (ex.: --modelos).");
        opcoes.listarModelos = true;
    } else if (nome == "--inicio") {
        std::int32_t inicio = 0;
        if (!valor || valor->empty() || !std::all_of(valor->begin(), valor->end(), Digito) ||
            !vcl::TryStrToInt(*valor, inicio) || inicio < 1 || inicio > kMaiorInicio)
            Recusar(argumento, "--inicio aceita o número da primeira etiqueta a usar, de 1 em "
                               "diante (ex.: --inicio=7).");
        opcoes.inicio = inicio;
    } else if (nome == "--simbolo") {
        const auto mm =
            valor ? LerMilimetros(*valor, kMenorSimboloMm, kMaiorSimboloMm) : std::nullopt;
        if (!mm)
            Recusar(argumento, "--simbolo aceita o lado do QR Code impresso (a zona de silêncio "
                               "fica fora dele), em milímetros, de 15 a 180 (ex.: --simbolo=30).");
        opcoes.simboloMm = *mm;
    } else if (nome == "--marcas") {
        if (ValorIgual(valor, "sim"))
            opcoes.marcasDeCorte = true;
        else if (ValorIgual(valor, "nao") || ValorIgual(valor, "não"))
            opcoes.marcasDeCorte = false;
        else
            Recusar(argumento, "--marcas aceita sim ou nao (ex.: --marcas=nao).");
    } else if (nome == "--deslocamento-x" || nome == "--deslocamento-y") {
        const auto mm = valor ? LerMilimetros(*valor, -kMaiorDeslocamentoMm, kMaiorDeslocamentoMm)
                              : std::nullopt;
        if (!mm)
            Recusar(argumento, nome + " aceita milímetros de -10 a 10 (ex.: " + nome + "=-1,5).");
        (nome == "--deslocamento-x" ? opcoes.deslocamentoXMm : opcoes.deslocamentoYMm) = *mm;
    } else if (nome == "--legenda" || nome == "--titulo" || nome == "--destaque") {
        if (!valor || !LegendaValida(*valor))
            Recusar(argumento, nome +
                                   " aceita um texto com {unidade}, {atendimento}, {dominio}, "
                                   "{porta} e {endereco} (ex.: " +
                                   nome + "=\"Mesa {atendimento}\").");
        (nome == "--legenda"  ? opcoes.legenda
         : nome == "--titulo" ? opcoes.titulo
                              : opcoes.destaque) = *valor;
    } else if (nome == "--calibracao") {
        if (valor)
            Recusar(argumento, "--calibracao não aceita valor (ex.: --calibracao).");
        opcoes.calibracao = true;
    } else {
        Recusar(argumento, "As opções são --modelo, --modelos, --pagina, --inicio, --simbolo, "
                           "--marcas, --deslocamento-x, --deslocamento-y, --titulo, --destaque, "
                           "--legenda e --calibracao.");
    }
}

} // namespace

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
    return opcoes;
}

std::string Legenda(const std::string& modelo, const TEnderecoDoCartao& endereco) {
    const std::string valores[] = {std::to_string(endereco.unidade),
                                   std::to_string(endereco.atendimento), endereco.dominio,
                                   endereco.porta, endereco.texto};
    std::string legenda;
    for (std::size_t i = 0; i < modelo.size();) {
        if (const auto n = NomeNaPosicao(modelo, i)) {
            legenda += valores[*n];
            i += NomesNaLegenda()[*n].size();
        } else {
            legenda += modelo[i++];
        }
    }
    return legenda;
}
