#include "folha/ConferenciaDosCartoes.h"

#include <zbar.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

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

TLeitorDeQrCode::TLeitorDeQrCode() : leitor_(zbar::zbar_image_scanner_create()) {
    if (!leitor_)
        SemMemoriaParaODecodificador();
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // Only the text is wanted, not where the code lies.
    zbar::zbar_image_scanner_set_config(leitor_.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_POSITION, 0);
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

std::vector<std::optional<std::string>>
LerCodigos(const std::vector<std::reference_wrapper<const TGradeDeModulos>>& grades) {
    std::vector<std::optional<std::string>> lidos(grades.size());
    std::atomic<std::size_t> proximo = 0;
    std::mutex guarda;
    std::exception_ptr erro;
    // Each reader takes the next grid not taken yet; the first failure is
    // raised once all have stopped.
    const auto ler = [&] {
        try {
            TLeitorDeQrCode leitor;
            for (std::size_t i; (i = proximo++) < grades.size();)
                lidos[i] = leitor.Ler(grades[i]);
        } catch (...) {
            const std::lock_guard<std::mutex> fechado(guarda);
            if (!erro)
                erro = std::current_exception();
        }
    };
    {
        const std::size_t linhas =
            std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()),
                                   kMaisLinhasDeLeitura, 1 + grades.size() / kGradesPorLinha});
        std::vector<std::jthread> outras;
        for (std::size_t n = 1; n < linhas; ++n) {
            try {
                outras.emplace_back(ler);
            } catch (const std::system_error&) {
                break; // no more threads now: those started, and this one, read all
            }
        }
        ler();
    }
    if (erro)
        std::rethrow_exception(erro);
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
    if (endereco)
        return EnderecoDoCartao(endereco->dominio, endereco->porta, nome.unidade, nome.atendimento)
            .texto;
    return EnderecoDoCartao(nome.dominio, PortaAparente(lido.value_or("")), nome.unidade,
                            nome.atendimento)
        .texto;
}

void ConferirCartoes(const std::string& pasta, std::vector<TCartao>& cartoes) {
    std::vector<std::reference_wrapper<const TGradeDeModulos>> grades;
    for (const TCartao& cartao : cartoes)
        grades.push_back(cartao.grade);
    const std::vector<std::optional<std::string>> lidos = LerCodigos(grades);
    TConferenciaDosCartoes conferencia;
    for (std::size_t i = 0; i < cartoes.size(); ++i)
        cartoes[i].endereco =
            conferencia.Conferir(pasta + "\\" + cartoes[i].arquivo, cartoes[i].nome, lidos[i]);
}
