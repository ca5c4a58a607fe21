#include "folha/ListaDosCartoes.h"

#include <string>
#include <string_view>

namespace {

// A spreadsheet reads a field that begins with one of these as a formula:
// an apostrophe before it keeps it text.
bool PareceFormula(std::string_view texto) {
    return !texto.empty() &&
           std::string_view("=+-@\t\r").find(texto.front()) != std::string_view::npos;
}

std::string Campo(std::string_view texto) {
    std::string comoTexto(PareceFormula(texto) ? "'" : "");
    comoTexto.append(texto);
    if (comoTexto.find_first_of(";\"\r\n") == std::string::npos)
        return comoTexto;
    std::string campo = "\"";
    for (const char c : comoTexto) {
        campo += c;
        if (c == '"')
            campo += '"';
    }
    return campo + "\"";
}

} // namespace

std::vector<std::uint8_t> ListaDosCartoes(const std::vector<TCartao>& cartoes,
                                          const TLayoutDaFolha& layout) {
    std::string lista = "\xEF\xBB\xBF"
                        "arquivo;unidade;atendimento;endereco;pagina;posicao\r\n";
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        const TLugarDoCartao lugar = layout.Lugar(static_cast<int>(i));
        const TCartao& cartao = cartoes[i];
        lista += Campo(cartao.arquivo) + ";" + std::to_string(cartao.nome.unidade) + ";" +
                 std::to_string(cartao.nome.atendimento) + ";" + Campo(cartao.endereco.texto) +
                 ";" + std::to_string(lugar.pagina + 1) + ";" + std::to_string(lugar.posicao) +
                 "\r\n";
    }
    return {lista.begin(), lista.end()};
}
