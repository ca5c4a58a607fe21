#include "app/NomeDoAtendimento.h"

#include "funcoes2/funcoes2.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>

namespace {

constexpr std::string_view kExtensao = ".bmp";

// A number as "%.7d" writes it: an optional "-" and at least 7 digits. The
// round trip in LerNomeDoAtendimento refuses leading zeros beyond the 7.
bool LerNumero(std::string_view texto, std::int32_t& valor) {
    const std::string_view digitos = texto.starts_with('-') ? texto.substr(1) : texto;
    if (digitos.size() < 7 || digitos.size() > 10 ||
        !std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; }))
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

} // namespace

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
    return SubstituirTexto(dominio, ":", "-") +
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
