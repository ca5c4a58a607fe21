#include "folha/CodigoExato.h"

#include "atendimento/SimboloDaJanela.h"
#include "vcl/core/SysUtils.h"
#include "zint/uZintBarcode.h"

#include <array>
#include <bit>
#include <cstdint>

namespace {

constexpr int kBitsDoFormato = 15;
constexpr int kBitsDaVersao = 18;
// Wrong bits that the codes of the format and version information correct.
constexpr int kBitsCorrigidos = 3;
constexpr int kPrimeiraVersaoComInformacao = 7;
constexpr int kUltimaVersao = 40;
constexpr int kSemLeitura = kBitsDaVersao + 1;

// The BCH code of the format information: 5 bits of data, 10 of check
// (generator 10100110111), masked so that no format is all light.
constexpr std::uint32_t CodigoDoFormato(std::uint32_t dados) {
    std::uint32_t resto = dados << 10;
    for (int bit = 14; bit >= 10; --bit)
        if (resto & (1u << bit))
            resto ^= 0x537u << (bit - 10);
    return ((dados << 10) | resto) ^ 0x5412u;
}

// The BCH code of the version information: 6 bits of version, 12 of check
// (generator 1111100100101).
constexpr std::uint32_t CodigoDaVersao(std::uint32_t versao) {
    std::uint32_t resto = versao << 12;
    for (int bit = 17; bit >= 12; --bit)
        if (resto & (1u << bit))
            resto ^= 0x1F25u << (bit - 12);
    return (versao << 12) | resto;
}

// The level's two bits in the format information (01 L, 00 M, 11 Q, 10 H)
// as the symbol object counts levels.
constexpr std::array<int, 4> kNivelDosBits = {2, 1, 4, 3};
constexpr char kNomeDoNivel[] = "LMQH";

struct TPosicao {
    int linha, coluna;
};

// Where bit `bit` (0 the lowest) of format information's copy `copia` lies:
// the first around the top-left finder pattern, the second split between
// the top-right and the bottom-left ones.
TPosicao PosicaoDoFormato(int copia, int bit, int lado) {
    if (copia == 0) {
        if (bit < 6)
            return {bit, 8};
        if (bit == 6)
            return {7, 8};
        if (bit == 7)
            return {8, 8};
        if (bit == 8)
            return {8, 7};
        return {8, 14 - bit};
    }
    if (bit < 8)
        return {8, lado - 1 - bit};
    return {lado - 15 + bit, 8};
}

// Where bit `bit` of version information's copy `copia` lies: 6 × 3 modules
// above the bottom-left finder pattern, and the same turned over the
// diagonal beside the top-right one.
TPosicao PosicaoDaVersao(int copia, int bit, int lado) {
    const int i = bit / 3;
    const int j = bit % 3;
    if (copia == 0)
        return {lado - 11 + j, i};
    return {i, lado - 11 + j};
}

// The grid as it stands, or turned over its diagonal.
struct TVista {
    const TGradeDeModulos& grade;
    bool transposta;
    bool Escuro(TPosicao p) const {
        return transposta ? grade.Escuro(p.coluna, p.linha) : grade.Escuro(p.linha, p.coluna);
    }
};

template <class Posicao>
std::uint32_t LerBits(const TVista& vista, int copia, int bits, Posicao posicao) {
    std::uint32_t valor = 0;
    for (int bit = 0; bit < bits; ++bit)
        if (vista.Escuro(posicao(copia, bit, vista.grade.Lado())))
            valor |= 1u << bit;
    return valor;
}

struct TMaisProximo {
    int valor = 0;
    int distancia = kSemLeitura;
};

// The data whose codeword is nearest to what either copy holds.
template <class Posicao, class Codigo>
TMaisProximo LerInformacao(const TVista& vista, int bits, Posicao posicao, int primeiro, int ultimo,
                           Codigo codigo) {
    TMaisProximo melhor;
    for (int copia = 0; copia < 2; ++copia) {
        const std::uint32_t lido = LerBits(vista, copia, bits, posicao);
        for (int dados = primeiro; dados <= ultimo; ++dados) {
            const int distancia = std::popcount(lido ^ codigo(static_cast<std::uint32_t>(dados)));
            if (distancia < melhor.distancia)
                melhor = {dados, distancia};
        }
    }
    return melhor;
}

struct TFormatoNaVista {
    std::optional<TFormatoDoCodigo> formato;
    int distancia = kSemLeitura;
};

TFormatoNaVista LerFormato(const TVista& vista) {
    const int lado = vista.grade.Lado();
    if ((lado - 17) % 4 != 0)
        return {};
    const int versao = (lado - 17) / 4;
    const TMaisProximo formato =
        LerInformacao(vista, kBitsDoFormato, PosicaoDoFormato, 0, 31, CodigoDoFormato);
    if (formato.distancia > kBitsCorrigidos)
        return {};
    if (versao >= kPrimeiraVersaoComInformacao) {
        const TMaisProximo lida =
            LerInformacao(vista, kBitsDaVersao, PosicaoDaVersao, kPrimeiraVersaoComInformacao,
                          kUltimaVersao, CodigoDaVersao);
        if (lida.distancia > kBitsCorrigidos || lida.valor != versao)
            return {};
    }
    return {TFormatoDoCodigo{versao, kNivelDosBits[static_cast<std::size_t>(formato.valor >> 3)],
                             formato.valor & 7},
            formato.distancia};
}

std::string ModulosDiferentes(int diferentes) {
    return "o código tem " + std::to_string(diferentes) +
           (diferentes == 1 ? " módulo diferente" : " módulos diferentes") +
           " do código do endereço";
}

} // namespace

TLeituraDoFormato LerFormatoDoCodigo(const TGradeDeModulos& grade) {
    const TFormatoNaVista direto = LerFormato({grade, false});
    const TFormatoNaVista virado = LerFormato({grade, true});
    if (direto.formato && direto.distancia <= virado.distancia)
        return {direto.formato, false};
    return {std::nullopt, virado.formato.has_value()};
}

TCodigoExato::TCodigoExato() : simbolo_(std::make_unique<TZintBarcode>()) {
    ConfigurarComoAJanela(*simbolo_);
}

TCodigoExato::~TCodigoExato() = default;

std::optional<std::string> TCodigoExato::Diferenca(const TGradeDeModulos& grade,
                                                   const std::string& endereco) {
    const TLeituraDoFormato leitura = LerFormatoDoCodigo(grade);
    if (leitura.espelhado)
        return "o código está espelhado";
    if (!leitura.formato)
        return "o código não tem informação de formato que se possa ler";
    const TFormatoDoCodigo& formato = *leitura.formato;
    // The library takes a mask as its number plus one, above the low byte
    // of the window's own third option.
    simbolo_->SetOption1(formato.nivel);
    simbolo_->SetOption2(formato.versao);
    simbolo_->SetOption3((SimboloDaJanela().Option3() & 0xFF) | ((formato.mascara + 1) << 8));
    simbolo_->SetData(vcl::Utf8ToWide(endereco));
    TZintModules modulos;
    try {
        modulos = simbolo_->EncodeToModules();
    } catch (const EZintError&) {
        return "o endereço não cabe num código da versão " + std::to_string(formato.versao) +
               " de nível " + kNomeDoNivel[formato.nivel - 1];
    }
    const int lado = grade.Lado();
    if (modulos.width != lado || modulos.rows != lado)
        return std::string("o código não tem o tamanho do código do endereço");
    int diferentes = 0;
    for (int linha = 0; linha < lado; ++linha)
        for (int coluna = 0; coluna < lado; ++coluna)
            diferentes += grade.Escuro(linha, coluna) !=
                          (modulos.dark[static_cast<std::size_t>(linha * lado + coluna)] != 0);
    if (diferentes == 0)
        return std::nullopt;
    return ModulosDiferentes(diferentes);
}

std::string RecusaDoCodigo(const std::string& arquivo, const std::string& motivo) {
    return "O arquivo \"" + arquivo + "\" foi recusado: " + motivo +
           ".\r\nNenhuma folha foi gravada.";
}
