/*
 * An address is taken apart and accepted only when building it anew from its parts gives the same
 * text. LerPartes splits off what stands before the page and the two numbers; LerEnderecoDoCartao
 * then divides the former into domain and port with the help of the domain in the file's name,
 * while PortaAparente guesses the port without that help.
 */
#include "folha/EnderecoDoCartao.h"

#include "app/NomeDoAtendimento.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>

namespace {

constexpr std::string_view kInicio = "http://";
constexpr std::string_view kPagina = "/mesavia.html?und=";
constexpr std::string_view kAtendimento = "&atd=";

// What lies between "http://" and the page, and the two numbers after it.
struct TPartes {
    // A view into the text given to LerPartes, which has to outlive it.
    std::string_view autoridade;
    std::int32_t unidade = 0;
    std::int32_t atendimento = 0;
};

// A port typed with a "/" puts one before the page: the page is the last.
std::optional<TPartes> LerPartes(std::string_view texto) {
    if (!texto.starts_with(kInicio))
        return std::nullopt;
    const std::size_t pagina = texto.rfind(kPagina);
    if (pagina == std::string_view::npos || pagina < kInicio.size())
        return std::nullopt;
    const std::string_view consulta = texto.substr(pagina + kPagina.size());
    const std::size_t atendimento = consulta.find(kAtendimento);
    TPartes partes{texto.substr(kInicio.size(), pagina - kInicio.size())};
    if (atendimento == std::string_view::npos ||
        !vcl::TryStrToInt(consulta.substr(0, atendimento), partes.unidade) ||
        !vcl::TryStrToInt(consulta.substr(atendimento + kAtendimento.size()), partes.atendimento))
        return std::nullopt;
    return partes;
}

} // namespace

TEnderecoDoCartao EnderecoDoCartao(const std::string& dominio, const std::string& porta,
                                   std::int32_t unidade, std::int32_t atendimento) {
    return {UrlDoAtendimento(dominio, porta, unidade, atendimento), dominio, porta, unidade,
            atendimento};
}

std::optional<TEnderecoDoCartao> LerEnderecoDoCartao(std::string_view texto,
                                                     std::string_view dominioDoNome) {
    const auto partes = LerPartes(texto);
    if (!partes || partes->autoridade.size() < dominioDoNome.size())
        return std::nullopt;
    // The name has "-" where the domain has ":", which keeps the length, so the name's length cuts
    // the domain out: for "abc-81", "abc:81:9000" gives "abc:81" and leaves ":9000".
    const std::string dominio(partes->autoridade.substr(0, dominioDoNome.size()));
    const std::string_view resto = partes->autoridade.substr(dominioDoNome.size());
    if (SubstituirTexto(dominio, ":", "-") != dominioDoNome ||
        !(resto.empty() || resto.starts_with(':')))
        return std::nullopt;
    TEnderecoDoCartao endereco =
        EnderecoDoCartao(dominio, std::string(resto.empty() ? resto : resto.substr(1)),
                         partes->unidade, partes->atendimento);
    // Only what the batch writes itself: no blank port, no "+5" or "05".
    if (endereco.texto != texto)
        return std::nullopt;
    return endereco;
}

std::string PortaAparente(std::string_view texto) {
    const auto partes = LerPartes(texto);
    if (!partes)
        return {};
    // The last colon, as the domain may hold one itself: "abc:81:9000" gives "9000".
    const std::size_t doisPontos = partes->autoridade.rfind(':');
    if (doisPontos == std::string_view::npos)
        return {};
    const std::string_view porta = partes->autoridade.substr(doisPontos + 1);
    const bool numero = !porta.empty() && std::all_of(porta.begin(), porta.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    return numero ? std::string(porta) : std::string();
}
