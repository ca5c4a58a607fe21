#include "app/NomeDoAtendimento.h"

#include "funcoes2/funcoes2.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>

namespace {

constexpr std::string_view kExtensao = ".bmp";

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The extension as the batch writes it, whatever case the name carries.
std::string ComExtensaoDoLote(std::string_view nome) {
    std::string texto(nome);
    if (texto.size() >= kExtensao.size())
        std::transform(texto.end() - static_cast<std::ptrdiff_t>(kExtensao.size()), texto.end(),
                       texto.end() - static_cast<std::ptrdiff_t>(kExtensao.size()), AsciiLower);
    return texto;
}

// A number as "%.7d" writes it: an optional "-" and at least 7 digits. The
// round trip in LerNomeDoAtendimento refuses leading zeros beyond the 7.
bool LerNumero(std::string_view texto, std::int32_t& valor) {
    const std::string_view digitos = texto.starts_with('-') ? texto.substr(1) : texto;
    if (digitos.size() < 7 || digitos.size() > 10 ||
        !std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return vcl::TryStrToInt(texto, valor);
}

} // namespace

std::string NomeDoAtendimento(const std::string& dominio, std::int32_t unidade,
                              std::int32_t atendimento) {
    return SubstituirTexto(dominio, ":", "-") +
           vcl::Format("_U%.7dA%.7d", static_cast<int>(unidade), static_cast<int>(atendimento)) +
           std::string(kExtensao);
}

std::optional<TNomeDoAtendimento> LerNomeDoAtendimento(std::string_view nome) {
    const std::string texto = ComExtensaoDoLote(nome);
    if (!texto.ends_with(kExtensao))
        return std::nullopt;
    // The numbers hold no "_U", so the last one starts them.
    const std::size_t marcaUnidade = texto.rfind("_U");
    if (marcaUnidade == std::string::npos)
        return std::nullopt;
    const std::string_view numeros = std::string_view(texto).substr(
        marcaUnidade + 2, texto.size() - marcaUnidade - 2 - kExtensao.size());
    const std::size_t marcaAtendimento = numeros.find('A');
    if (marcaAtendimento == std::string_view::npos)
        return std::nullopt;
    TNomeDoAtendimento lido;
    lido.dominio = texto.substr(0, marcaUnidade);
    if (!LerNumero(numeros.substr(0, marcaAtendimento), lido.unidade) ||
        !LerNumero(numeros.substr(marcaAtendimento + 1), lido.atendimento))
        return std::nullopt;
    // Only a name the batch would write itself counts.
    if (NomeDoAtendimento(lido.dominio, lido.unidade, lido.atendimento) != texto)
        return std::nullopt;
    return lido;
}
