/*
 * Builds the list as one string, a row per card, and returns its bytes. The page comes from the
 * layout, the place from counting cards since the page last changed, so each page's cards must be
 * consecutive.
 */
#include "folha/ListaDosCartoes.h"

#include <string>
#include <string_view>

namespace {

std::string Campo(std::string_view texto) {
    if (texto.find_first_of(";\"\r\n") == std::string_view::npos)
        return std::string(texto);
    std::string campo = "\"";
    for (const char c : texto) {
        // A quote inside the field is written twice: a;b"c comes out as "a;b""c".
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
    // Differs from page 0, so the first card starts at place 1.
    int pagina = -1;
    int posicao = 0;
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        const TLugarDoCartao lugar = layout.Lugar(static_cast<int>(i));
        posicao = lugar.pagina == pagina ? posicao + 1 : 1;
        pagina = lugar.pagina;
        const TCartao& cartao = cartoes[i];
        lista += Campo(cartao.arquivo) + ";" + std::to_string(cartao.nome.unidade) + ";" +
                 std::to_string(cartao.nome.atendimento) + ";" + Campo(cartao.endereco.texto) +
                 ";" + std::to_string(pagina + 1) + ";" + std::to_string(posicao) + "\r\n";
    }
    return {lista.begin(), lista.end()};
}
