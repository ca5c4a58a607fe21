#include "folha/ConferenciaDosCartoes.h"

#include <zbar.h>

#include <algorithm>

namespace {

// Pixels per module of the drawn grid, and the quiet zone's modules.
constexpr int kPixelsPorModulo = 3;
constexpr int kZonaDeSilencio = 4;

// The decoder's objects are created by the library, which gives none when
// memory runs out.
[[noreturn]] void SemMemoriaParaODecodificador() {
    throw vcl::EOutOfResources("Não há memória para o decodificador de QR Code.");
}

std::string Recusa(const std::string& motivo, const std::string& pedido,
                   const std::optional<std::string>& lido) {
    return motivo + "\r\nO nome pede: " + pedido +
           "\r\nO código tem: " + lido.value_or("nada que se possa ler") +
           "\r\nNenhuma folha foi gravada.";
}

} // namespace

void TLeitorDeQrCode::TFimDoLeitor::operator()(zbar::zbar_image_scanner_s* leitor) const noexcept {
    zbar::zbar_image_scanner_destroy(leitor);
}

TLeitorDeQrCode::TLeitorDeQrCode() : leitor_(zbar::zbar_image_scanner_create()) {
    if (!leitor_)
        SemMemoriaParaODecodificador();
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
}

std::optional<std::string> TLeitorDeQrCode::Ler(const TGradeDeModulos& grade) {
    const int modulos = grade.Lado() + 2 * kZonaDeSilencio;
    const int lado = modulos * kPixelsPorModulo;
    pixels_.assign(static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado), 0xFF);
    for (int linha = 0; linha < grade.Lado(); ++linha)
        for (int coluna = 0; coluna < grade.Lado(); ++coluna)
            if (grade.Escuro(linha, coluna))
                for (int y = 0; y < kPixelsPorModulo; ++y) {
                    const std::size_t inicio =
                        static_cast<std::size_t>((linha + kZonaDeSilencio) * kPixelsPorModulo + y) *
                            static_cast<std::size_t>(lado) +
                        static_cast<std::size_t>((coluna + kZonaDeSilencio) * kPixelsPorModulo);
                    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(inicio),
                                kPixelsPorModulo, 0);
                }

    const std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> imagem(
        zbar::zbar_image_create(), zbar::zbar_image_destroy);
    if (!imagem)
        SemMemoriaParaODecodificador();
    zbar::zbar_image_set_format(imagem.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(imagem.get(), static_cast<unsigned>(lado),
                              static_cast<unsigned>(lado));
    zbar::zbar_image_set_data(imagem.get(), pixels_.data(), pixels_.size(), nullptr);
    if (zbar::zbar_scan_image(leitor_.get(), imagem.get()) <= 0)
        return std::nullopt;
    const zbar::zbar_symbol_t* simbolo = zbar::zbar_image_first_symbol(imagem.get());
    return std::string(zbar::zbar_symbol_get_data(simbolo),
                       zbar::zbar_symbol_get_data_length(simbolo));
}

TEnderecoDoCartao TConferenciaDosCartoes::Conferir(const std::string& arquivo,
                                                   const TNomeDoAtendimento& nome,
                                                   const TGradeDeModulos& grade) {
    const std::optional<std::string> lido = leitor_.Ler(grade);
    const auto endereco = lido ? LerEnderecoDoCartao(*lido, nome.dominio) : std::nullopt;
    const auto primeiro = dominios_.find(nome.dominio);
    const bool doMesmoDominio =
        primeiro == dominios_.end() || (endereco && endereco->dominio == primeiro->second.dominio);
    if (!lido)
        throw ECartaoRecusado(Recusa("O código do arquivo \"" + arquivo + "\" não pôde ser lido.",
                                     EnderecoPedido(nome, lido, endereco), lido));
    if (!endereco || endereco->unidade != nome.unidade ||
        endereco->atendimento != nome.atendimento || !doMesmoDominio)
        throw ECartaoRecusado(Recusa("O código do arquivo \"" + arquivo +
                                         "\" não tem o endereço que o seu nome pede.",
                                     EnderecoPedido(nome, lido, endereco), lido));
    if (primeiro != dominios_.end() && endereco->porta != primeiro->second.porta)
        throw ECartaoRecusado(Recusa("O código do arquivo \"" + arquivo +
                                         "\" tem outra porta que o do primeiro cartão de \"" +
                                         endereco->dominio + "\", \"" + primeiro->second.arquivo +
                                         "\": os cartões de um domínio têm uma só porta.",
                                     EnderecoPedido(nome, lido, endereco), lido));
    if (primeiro == dominios_.end())
        dominios_.emplace(nome.dominio,
                          TPrimeiroDoDominio{arquivo, endereco->dominio, endereco->porta});
    return *endereco;
}

// The domain and port of the domain's first card; for the first card itself,
// its own, or when its domain is not the name's, the name's domain and the
// port its code seems to hold.
std::string
TConferenciaDosCartoes::EnderecoPedido(const TNomeDoAtendimento& nome,
                                       const std::optional<std::string>& lido,
                                       const std::optional<TEnderecoDoCartao>& endereco) const {
    if (const auto primeiro = dominios_.find(nome.dominio); primeiro != dominios_.end())
        return EnderecoDoCartao(primeiro->second.dominio, primeiro->second.porta, nome.unidade,
                                nome.atendimento)
            .texto;
    if (endereco)
        return EnderecoDoCartao(endereco->dominio, endereco->porta, nome.unidade, nome.atendimento)
            .texto;
    return EnderecoDoCartao(nome.dominio, PortaAparente(lido.value_or("")), nome.unidade,
                            nome.atendimento)
        .texto;
}
