#include "folha/AvisoDaFolha.h"

#include "folha/LayoutDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <charconv>

namespace {

// A caption quoted in the note is shortened so that the reason stays in sight.
constexpr std::size_t kMaiorLegendaNoAviso = 40;

bool Cabe(const TOpcoesDaFolha& opcoes) {
    try {
        return !TLayoutDaFolha(opcoes).Recusa();
    } catch (const EOpcaoInvalida&) {
        return false;
    }
}

struct TFaixaNaFolha {
    int menor;
    int maior;
};

// The whole values of the field's range that fit the sheet with the other
// fields as they are.
std::optional<TFaixaNaFolha> FaixaNaFolha(const TValorDoCampo& campo, const TFaixaDaOpcao& faixa,
                                          const TOpcoesDaFolha& opcoes) {
    std::optional<TFaixaNaFolha> cabem;
    for (int valor = faixa.menor; valor <= faixa.maior; ++valor) {
        TOpcoesDaFolha outras = opcoes;
        if (!LerValorDaOpcao(*campo.opcao, std::to_string(valor), outras) || !Cabe(outras))
            continue;
        if (!cabem)
            cabem = TFaixaNaFolha{valor, valor};
        cabem->maior = valor;
    }
    return cabem;
}

// The option's value as it reads it back ("30", "-1.5", "7").
double Numero(const TValorDoCampo& campo, const TOpcoesDaFolha& opcoes) {
    const std::string texto = campo.opcao->valor(opcoes);
    double numero = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    return numero;
}

std::string Faixa(const char* nome, int menor, int maior, const char* unidade) {
    return std::string(nome) + ": de " + std::to_string(menor) + " a " + std::to_string(maior) +
           unidade;
}

} // namespace

std::optional<std::string> AvisoDosCampos(const std::vector<TValorDoCampo>& campos,
                                          const std::vector<TCartao>& cartoes) {
    // Each field read on its own, a refused one leaving its default, so that
    // one bad field does not hide the ranges of the others.
    TOpcoesDaFolha opcoes;
    std::vector<bool> lidos;
    for (const TValorDoCampo& campo : campos)
        lidos.push_back(LerValorDaOpcao(*campo.opcao, campo.valor, opcoes));
    const bool cabe = Cabe(opcoes);

    std::optional<std::string> recusado;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const TCampoNaJanela& campo = *campos[i].opcao->campo;
        if (!campo.faixa) {
            if (!lidos[i] && !recusado)
                recusado = std::string(campo.nome) + ": " + campo.aceita;
            continue;
        }
        if (lidos[i] && cabe)
            continue;
        const auto naFolha = FaixaNaFolha(campos[i], *campo.faixa, opcoes);
        const double numero = Numero(campos[i], opcoes);
        if (naFolha && (!lidos[i] || numero < naFolha->menor || numero > naFolha->maior))
            return Faixa(campo.nome, naFolha->menor, naFolha->maior, campo.faixa->unidade) +
                   " nesta folha";
        if (!lidos[i] && !recusado)
            recusado =
                Faixa(campo.nome, campo.faixa->menor, campo.faixa->maior, campo.faixa->unidade);
    }
    if (recusado)
        return recusado;
    if (!cabe)
        return TLayoutDaFolha(opcoes).Recusa();
    if (const auto legenda = LegendaQueNaoCabe(TLayoutDaFolha(opcoes), cartoes))
        return PorqueALegendaNaoCabe(*legenda, Encurtado(legenda->texto, kMaiorLegendaNoAviso));
    return std::nullopt;
}

std::string Encurtado(const std::string& texto, std::size_t caracteres) {
    const std::wstring largo = vcl::Utf8ToWide(texto);
    if (largo.size() <= caracteres)
        return texto;
    std::size_t fim = caracteres - 1;
    // Never between the two halves of a character beyond the basic plane.
    if (fim > 0 && largo[fim - 1] >= 0xD800 && largo[fim - 1] < 0xDC00)
        --fim;
    return vcl::WideToUtf8(largo.substr(0, fim)) + "…";
}
