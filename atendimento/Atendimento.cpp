#include "atendimento/Atendimento.h"

#include "funcoes2/funcoes2.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kExtensao = ".bmp";
constexpr std::string_view kInicio = "http://";
constexpr std::string_view kPagina = "/mesavia.html?und=";
constexpr std::string_view kAtendimento = "&atd=";

bool Algarismo(char c) {
    return c >= '0' && c <= '9';
}

// A number as "%.7d" writes it: an optional "-" and at least 7 digits. The
// round trip in LerNomeDoAtendimento refuses leading zeros beyond the 7.
bool LerNumero(std::string_view texto, std::int32_t& valor) {
    const std::string_view digitos = texto.starts_with('-') ? texto.substr(1) : texto;
    if (digitos.size() < 7 || digitos.size() > 10 ||
        !std::all_of(digitos.begin(), digitos.end(), Algarismo))
        return false;
    return vcl::TryStrToInt(texto, valor);
}

// Trims characters of code 32 or below at both ends.
std::string SemBrancos(const std::string& texto) {
    std::size_t first = 0;
    std::size_t last = texto.size();
    while (first < last && static_cast<unsigned char>(texto[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(texto[last - 1]) <= ' ')
        --last;
    return texto.substr(first, last - first);
}

// What lies between "http://" and the page, and the two numbers after it.
struct TPartes {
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

// A host that RFC 3986 reads as the whole of it: not empty, and none of the
// characters that end a host or begin userinfo, a path, a query or a
// fragment (a browser takes "\" for "/"), no blank nor control character.
bool HostInteiro(std::string_view host) {
    return !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F ||
               std::string_view(":/?#[]@\\").find(c) != std::string_view::npos;
    });
}

// host, or host ":" port.
bool AutoridadeValida(std::string_view autoridade) {
    const std::size_t doisPontos = autoridade.find(':');
    return HostInteiro(autoridade.substr(0, doisPontos)) &&
           (doisPontos == std::string_view::npos || PortaValida(autoridade.substr(doisPontos + 1)));
}

// The domain of the authority as long as the name's, and what follows it;
// nothing when the domain is not the name's.
std::optional<std::pair<std::string, std::string_view>>
DominioDoNome(std::string_view autoridade, std::string_view dominioDoNome) {
    if (autoridade.size() < dominioDoNome.size())
        return std::nullopt;
    std::string dominio(autoridade.substr(0, dominioDoNome.size()));
    if (DominioNoNome(dominio) != dominioDoNome)
        return std::nullopt;
    return std::pair{std::move(dominio), autoridade.substr(dominioDoNome.size())};
}

} // namespace

std::string DominioNoNome(const std::string& dominio) {
    return SubstituirTexto(dominio, ":", "-");
}

bool PortaValida(std::string_view porta) {
    std::int32_t numero = 0;
    return !porta.empty() && porta.size() <= 5 && porta.front() != '0' &&
           std::all_of(porta.begin(), porta.end(), Algarismo) && vcl::TryStrToInt(porta, numero) &&
           numero <= 65535;
}

TEnderecoDoCartao EnderecoDoCartao(const std::string& dominio, const std::string& porta,
                                   std::int32_t unidade, std::int32_t atendimento) {
    return {UrlDoAtendimento(dominio, porta, unidade, atendimento), dominio, porta, unidade,
            atendimento};
}

std::optional<TEnderecoDoCartao> LerEnderecoDoCartao(std::string_view texto,
                                                     std::string_view dominioDoNome) {
    const auto partes = LerPartes(texto);
    if (!partes || !AutoridadeValida(partes->autoridade))
        return std::nullopt;
    const auto dominio = DominioDoNome(partes->autoridade, dominioDoNome);
    if (!dominio)
        return std::nullopt;
    const std::string_view resto = dominio->second;
    if (!(resto.empty() || resto.starts_with(':')))
        return std::nullopt;
    TEnderecoDoCartao endereco =
        EnderecoDoCartao(dominio->first, std::string(resto.empty() ? resto : resto.substr(1)),
                         partes->unidade, partes->atendimento);
    // Only what the batch writes itself: no "+5" or "05" among the numbers.
    if (endereco.texto != texto)
        return std::nullopt;
    return endereco;
}

std::optional<std::string> PortaQueNaoENumero(std::string_view texto,
                                              std::string_view dominioDoNome) {
    const auto partes = LerPartes(texto);
    const auto dominio = partes ? DominioDoNome(partes->autoridade, dominioDoNome) : std::nullopt;
    if (!dominio || !dominio->second.starts_with(':'))
        return std::nullopt;
    std::string porta(dominio->second.substr(1));
    if (PortaValida(porta) ||
        UrlDoAtendimento(dominio->first, porta, partes->unidade, partes->atendimento) != texto)
        return std::nullopt;
    return porta;
}

std::string PortaAparente(std::string_view texto) {
    const auto partes = LerPartes(texto);
    if (!partes)
        return {};
    const std::size_t doisPontos = partes->autoridade.rfind(':');
    if (doisPontos == std::string_view::npos)
        return {};
    const std::string_view porta = partes->autoridade.substr(doisPontos + 1);
    return PortaValida(porta) ? std::string(porta) : std::string();
}

std::string UrlDoAtendimento(const std::string& dominio, const std::string& porta,
                             std::int32_t unidade, std::int32_t atendimento) {
    std::string url = "http://" + dominio;
    if (!SemBrancos(porta).empty())
        url += ":" + porta;
    return url + "/mesavia.html?" +
           vcl::Format("und=%d&atd=%d", static_cast<int>(unidade), static_cast<int>(atendimento));
}

std::string NomeDoAtendimento(const std::string& dominio, std::int32_t unidade,
                              std::int32_t atendimento) {
    return DominioNoNome(dominio) +
           vcl::Format("_U%.7dA%.7d", static_cast<int>(unidade), static_cast<int>(atendimento)) +
           std::string(kExtensao);
}

std::optional<TNomeDoAtendimento> LerNomeDoAtendimento(std::string_view nome) {
    // The extension in any case, as the file system treats it.
    if (nome.size() < kExtensao.size() ||
        !vcl::SameText(nome.substr(nome.size() - kExtensao.size()), kExtensao))
        return std::nullopt;
    const std::string_view texto = nome.substr(0, nome.size() - kExtensao.size());
    // The numbers hold no "_U", so the last one starts them.
    const std::size_t marcaUnidade = texto.rfind("_U");
    if (marcaUnidade == std::string_view::npos)
        return std::nullopt;
    const std::string_view numeros = texto.substr(marcaUnidade + 2);
    const std::size_t marcaAtendimento = numeros.find('A');
    if (marcaAtendimento == std::string_view::npos)
        return std::nullopt;
    TNomeDoAtendimento lido;
    lido.dominio = texto.substr(0, marcaUnidade);
    if (!LerNumero(numeros.substr(0, marcaAtendimento), lido.unidade) ||
        !LerNumero(numeros.substr(marcaAtendimento + 1), lido.atendimento))
        return std::nullopt;
    // Only a name the batch would write itself counts.
    if (NomeDoAtendimento(lido.dominio, lido.unidade, lido.atendimento) !=
        std::string(texto) + std::string(kExtensao))
        return std::nullopt;
    return lido;
}
