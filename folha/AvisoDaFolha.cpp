#include "folha/AvisoDaFolha.h"

#include "folha/LayoutDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <charconv>

namespace {

// The layout is made for the cards themselves: their texts decide the cards' size.
bool Cabe(const TOpcoesDaFolha& opcoes, const std::vector<TCartao>& cartoes) {
    try {
        return !TLayoutDaFolha(opcoes, cartoes).Recusa();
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
                                          const TOpcoesDaFolha& opcoes,
                                          const std::vector<TCartao>& cartoes) {
    std::optional<TFaixaNaFolha> cabem;
    for (int valor = faixa.menor; valor <= faixa.maior; ++valor) {
        TOpcoesDaFolha outras = opcoes;
        if (!LerValorDaOpcao(*campo.opcao, std::to_string(valor), outras) || !Cabe(outras, cartoes))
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

// A long value cut to its first characters and "…", whole characters kept:
// the reason that follows it stays in sight.
std::string Encurtado(const std::string& texto) {
    constexpr std::size_t kCaracteres = 24;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const bool continuacao = (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80;
        if (!continuacao && caracteres++ == kCaracteres)
            return texto.substr(0, i) + "…";
    }
    return texto;
}

// The field's name in the window ("Legenda") of the option by that name.
const char* NomeDoCampo(std::string_view opcao) {
    for (const TOpcaoDaFolha& candidata : TabelaDasOpcoes())
        if (candidata.nome == opcao && candidata.campo)
            return candidata.campo->nome;
    return "";
}

// A text that fits no card, in the window's words.
std::optional<std::string> AvisoDoTexto(const TLayoutDaFolha& layout) {
    const auto texto = layout.TextoQueNaoCabe();
    if (!texto)
        return std::nullopt;
    const char* const opcoes[] = {"titulo", "destaque", "legenda"};
    return std::string(NomeDoCampo(opcoes[static_cast<std::size_t>(texto->parte)])) + ": \"" +
           Encurtado(texto->maisLongo) + "\" " + texto->porque;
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
    const bool cabe = Cabe(opcoes, cartoes);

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
        const auto naFolha = FaixaNaFolha(campos[i], *campo.faixa, opcoes, cartoes);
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
    const TLayoutDaFolha layout(opcoes, cartoes);
    if (auto aviso = AvisoDoTexto(layout))
        return aviso;
    return layout.Recusa();
}
