#include "folha/ConferenciaDosCartoes.h"

#include "folha/CodigoExato.h"
#include "vcl/core/Parallel.h"

#include <zbar.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

namespace {

// Pixels per module of the drawn grid, and the quiet zone's modules: the
// decoder misses codes drawn with one pixel a module and reads every code of
// the batch at two; three cost it nearly twice the time.
constexpr int kPixelsPorModulo = 2;
constexpr int kZonaDeSilencio = 4;
// Threads that read codes at most, and grids enough to start one more.
constexpr std::size_t kMaisLinhasDeLeitura = 4;
constexpr std::size_t kGradesPorLinha = 64;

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

// What the operator types in the main window's "Porta" in place of a port
// that is not a number: the number it seems to mean (its first digits, "8682"
// for " 8682", "+8682", "08682" or "8682@evil.example.org"), else any.
std::string PortaNoLugar(const std::string& porta) {
    const std::size_t inicio = porta.find_first_of("123456789");
    const std::string numero =
        inicio == std::string::npos
            ? std::string()
            : porta.substr(inicio, porta.find_first_not_of("0123456789", inicio) - inicio);
    return PortaValida(numero) ? "só o número " + numero + ", nada mais"
                               : "só o número da porta do servidor, de 1 a 65535 (ou deixe o "
                                 "campo vazio)";
}

std::string RecusaDaPorta(const std::string& arquivo, const std::string& porta,
                          const std::string& lido) {
    return "O código do arquivo \"" + arquivo + "\" leva a um endereço cuja porta, \"" + porta +
           "\", não é um número de 1 a 65535: um navegador não o abriria como o lote pede.\r\n"
           "Na janela principal, digite em \"Porta\" " +
           PortaNoLugar(porta) + ", e gere o lote de novo.\r\nO código tem: " + lido +
           "\r\nNenhuma folha foi gravada.";
}

} // namespace

void TLeitorDeQrCode::TFimDoLeitor::operator()(zbar::zbar_image_scanner_s* leitor) const noexcept {
    zbar::zbar_image_scanner_destroy(leitor);
}

TLeitorDeQrCode::TLeitorDeQrCode(bool emBytes) : leitor_(zbar::zbar_image_scanner_create()) {
    if (!leitor_)
        SemMemoriaParaODecodificador();
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY,
                                        emBytes ? 1 : 0);
    // Only the text is wanted, not where the code lies.
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_POSITION, 0);
}

TCodigoLido TLeitorDeQrCode::Ler(const TGradeDeModulos& grade) {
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
    const int simbolos = zbar::zbar_scan_image(leitor_.get(), imagem.get());
    if (simbolos <= 0)
        return {};
    const zbar::zbar_symbol_t* simbolo = zbar::zbar_image_first_symbol(imagem.get());
    return {std::string(zbar::zbar_symbol_get_data(simbolo),
                        zbar::zbar_symbol_get_data_length(simbolo)),
            simbolos, std::nullopt};
}

std::vector<TCodigoLido>
LerCodigos(const std::vector<std::reference_wrapper<const TGradeDeModulos>>& grades,
           const std::vector<std::optional<std::string>>& esperados,
           const TAcompanhamentoDaLeitura& acompanhamento, std::size_t antes, std::size_t total) {
    std::vector<TCodigoLido> lidos(grades.size());
    std::atomic<std::size_t> feitos = 0;
    // Each thread has its own reader and encoder, kept from grid to grid.
    vcl::ParallelFor(
        grades.size(), vcl::ThreadsFor(grades.size(), kMaisLinhasDeLeitura, kGradesPorLinha), [&] {
            return [&, leitor = TLeitorDeQrCode(), exato = TCodigoExato()](std::size_t i) mutable {
                const std::optional<std::string> esperado =
                    i < esperados.size() ? esperados[i] : std::nullopt;
                if (esperado && !exato.Diferenca(grades[i], *esperado)) {
                    lidos[i] = {esperado, 1, std::nullopt};
                } else {
                    lidos[i] = leitor.Ler(grades[i]);
                    if (lidos[i].simbolos == 1)
                        lidos[i].diferenca = exato.Diferenca(grades[i], *lidos[i].texto);
                }
                acompanhamento.Avancar(TFaseDaLeitura::Conferindo, antes + ++feitos, total);
            };
        });
    return lidos;
}

TEnderecoDoCartao TConferenciaDosCartoes::Conferir(const std::string& arquivo,
                                                   const TNomeDoAtendimento& nome,
                                                   const std::optional<std::string>& lido) {
    const auto endereco = lido ? LerEnderecoDoCartao(*lido, nome.dominio) : std::nullopt;
    const auto primeiro = dominios_.find(nome.dominio);
    const bool doMesmoDominio =
        primeiro == dominios_.end() || (endereco && endereco->dominio == primeiro->second.dominio);
    if (!lido)
        throw ECartaoRecusado(Recusa("O código do arquivo \"" + arquivo + "\" não pôde ser lido.",
                                     EnderecoPedido(nome, lido, endereco), lido));
    if (const auto porta = endereco ? std::nullopt : PortaQueNaoENumero(*lido, nome.dominio))
        throw ECartaoRecusado(RecusaDaPorta(arquivo, *porta, *lido));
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
    // Keeps the domain and port of the code itself, so the address asked for differs from it in
    // the unit or the number.
    if (endereco)
        return EnderecoDoCartao(endereco->dominio, endereco->porta, nome.unidade, nome.atendimento)
            .texto;
    return EnderecoDoCartao(nome.dominio, PortaAparente(lido.value_or("")), nome.unidade,
                            nome.atendimento)
        .texto;
}

namespace {

// Why a card's grid is not the batch's code of the address accepted for it:
// as compared on the reading threads when that address is the text read,
// else compared here (made only then).
std::optional<std::string> DiferencaDoEndereco(const TCartao& cartao, const TCodigoLido& lido,
                                               std::optional<TCodigoExato>& exato) {
    if (lido.texto == cartao.endereco.texto)
        return lido.diferenca;
    if (!exato)
        exato.emplace();
    return exato->Diferenca(cartao.grade, cartao.endereco.texto);
}

// The address that a card must hold when its domain's first card holds
// `primeiro`: the card's unit and number with that card's domain and port;
// nothing when that card's code is no address of the batch's.
std::optional<std::string> EnderecoEsperado(const TNomeDoAtendimento& nome,
                                            const TCodigoLido& primeiro) {
    if (!primeiro.texto || primeiro.simbolos != 1)
        return std::nullopt;
    const auto endereco = LerEnderecoDoCartao(*primeiro.texto, nome.dominio);
    if (!endereco)
        return std::nullopt;
    return EnderecoDoCartao(endereco->dominio, endereco->porta, nome.unidade, nome.atendimento)
        .texto;
}

// Every card's grid read: the first card of each domain (by its name) by the
// decoder, then every other one expected to be exactly the batch's code of
// the address that its domain's first card tells.
std::vector<TCodigoLido> LerCartoes(const std::vector<TCartao>& cartoes,
                                    const TAcompanhamentoDaLeitura& acompanhamento) {
    std::map<std::string, std::size_t> primeiros; // the name's domain, its first card
    std::vector<std::size_t> dosPrimeiros, dosOutros;
    for (std::size_t i = 0; i < cartoes.size(); ++i)
        (primeiros.emplace(cartoes[i].nome.dominio, i).second ? dosPrimeiros : dosOutros)
            .push_back(i);
    std::vector<TCodigoLido> lidos(cartoes.size());
    const auto ler = [&](const std::vector<std::size_t>& indices,
                         const std::vector<std::optional<std::string>>& esperados,
                         std::size_t antes) {
        std::vector<std::reference_wrapper<const TGradeDeModulos>> grades;
        for (const std::size_t i : indices)
            grades.push_back(cartoes[i].grade);
        std::vector<TCodigoLido> lidosAqui =
            LerCodigos(grades, esperados, acompanhamento, antes, cartoes.size());
        for (std::size_t n = 0; n < indices.size(); ++n)
            lidos[indices[n]] = std::move(lidosAqui[n]);
    };
    ler(dosPrimeiros, {}, 0);
    std::vector<std::optional<std::string>> esperados;
    for (const std::size_t i : dosOutros)
        esperados.push_back(
            EnderecoEsperado(cartoes[i].nome, lidos[primeiros.at(cartoes[i].nome.dominio)]));
    ler(dosOutros, esperados, dosPrimeiros.size());
    return lidos;
}

} // namespace

namespace {

bool SoAscii(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The bytes as ISO 8859-1 reads them, in UTF-8: how the batch's code holds
// the letters of that code page.
std::string Latin1(std::string_view bytes) {
    std::string texto;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            texto += c;
        } else {
            texto += static_cast<char>(0xC0 | (byte >> 6));
            texto += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return texto;
}

// Printable ASCII as it stands, every other byte as \xHH.
std::string BytesVisiveis(std::string_view bytes) {
    std::string texto;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            texto += c;
        else
            texto += vcl::Format("\\x%.2X", static_cast<unsigned>(byte));
    }
    return texto;
}

// The text of a card's code as the box shows it. Text beyond ASCII that the
// batch's code of it would not hold is the decoder's guess at bytes the
// batch did not write (UTF-8 read as another script): its bytes are shown
// instead ("caf\xC3\xA9"), unless they are that text in UTF-8 or in the
// batch's ISO 8859-1.
std::optional<std::string> TextoMostrado(const TGradeDeModulos& grade, const TCodigoLido& lido) {
    if (!lido.texto || !lido.diferenca || SoAscii(*lido.texto))
        return lido.texto;
    const std::optional<std::string> bytes = TLeitorDeQrCode(true).Ler(grade).texto;
    if (!bytes || *bytes == *lido.texto || Latin1(*bytes) == *lido.texto)
        return lido.texto;
    return BytesVisiveis(*bytes);
}

} // namespace

void ConferirCartoes(const std::string& pasta, std::vector<TCartao>& cartoes,
                     const TAcompanhamentoDaLeitura& acompanhamento) {
    const std::vector<TCodigoLido> lidos = LerCartoes(cartoes, acompanhamento);
    TConferenciaDosCartoes conferencia;
    std::optional<TCodigoExato> exato;
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        const std::string arquivo = pasta + "\\" + cartoes[i].arquivo;
        if (lidos[i].simbolos > 1)
            throw ECartaoRecusado(RecusaDoCodigo(arquivo, "a imagem tem mais de um código"));
        cartoes[i].endereco = conferencia.Conferir(arquivo, cartoes[i].nome,
                                                   TextoMostrado(cartoes[i].grade, lidos[i]));
        if (const auto diferenca = DiferencaDoEndereco(cartoes[i], lidos[i], exato))
            throw ECartaoRecusado(RecusaDoCodigo(arquivo, *diferenca));
    }
}
