#include "folha/PintorDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>

namespace {

constexpr double kEspessuraDaMarcaMm = 0.1;

// One decimal after a comma.
std::string Milimetros(double mm) {
    std::string texto = vcl::Format("%.1f", mm);
    std::replace(texto.begin(), texto.end(), '.', ',');
    return texto;
}

// The batch's indices of the cards on that page: [primeiro, fim).
std::pair<int, int> CartoesDaPagina(const TLayoutDaFolha& layout, int cartoes, int pagina) {
    const int vazias = layout.Opcoes().inicio - 1;
    const int porPagina = layout.CartoesPorPagina();
    return {std::clamp(pagina * porPagina - vazias, 0, cartoes),
            std::clamp((pagina + 1) * porPagina - vazias, 0, cartoes)};
}

} // namespace

void TPintorDaFolha::Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) {
    const double modulo = codigo.largura / grade.Lado();
    ParaCadaTrechoEscuro(grade, [&](int linha, int inicio, int fim) {
        Retangulo({codigo.x + inicio * modulo, codigo.y + linha * modulo, (fim - inicio) * modulo,
                   modulo});
    });
}

std::string TextoDaLegenda(const TOpcoesDaFolha& opcoes, const TCartao& cartao) {
    return Legenda(opcoes.legenda, cartao.endereco);
}

void DesenharPagina(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes, int pagina,
                    TPintorDaFolha& pintor) {
    const int quantos = static_cast<int>(cartoes.size());
    const auto [primeiro, fim] = CartoesDaPagina(layout, quantos, pagina);
    for (int i = primeiro; i < fim; ++i) {
        const TCartao& cartao = cartoes[static_cast<std::size_t>(i)];
        pintor.Simbolo(cartao.grade, layout.Lugar(i).codigo);
        if (const auto legenda = layout.Legenda(i, TextoDaLegenda(layout.Opcoes(), cartao)))
            for (const TLinhaDaLegenda& linha : legenda->linhas)
                pintor.Texto(linha.texto, linha.xMm, linha.baseMm, legenda->corpoPt);
    }
    for (const TSegmentoMm& marca : layout.MarcasDeCorte(pagina, quantos))
        pintor.Linha(marca, kEspessuraDaMarcaMm);
}

std::optional<TLegendaQueNaoCabe> LegendaQueNaoCabe(const TLayoutDaFolha& layout,
                                                    const std::vector<TCartao>& cartoes) {
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        const int indice = static_cast<int>(i);
        const std::string texto = TextoDaLegenda(layout.Opcoes(), cartoes[i]);
        if (!layout.Legenda(indice, texto))
            return TLegendaQueNaoCabe{texto, layout.Lugar(indice).cartao, !layout.Modelo().Livre()};
    }
    return std::nullopt;
}

std::string PorqueALegendaNaoCabe(const TLegendaQueNaoCabe& legenda, const std::string& mostrada) {
    return "A legenda \"" + mostrada + "\" não cabe " +
           (legenda.etiqueta ? "numa etiqueta" : "num cartão") + " de " +
           Milimetros(legenda.cartao.largura) + " × " + Milimetros(legenda.cartao.altura) +
           " mm, nem em duas linhas de 6 pt. Encurte a legenda ou escolha um código ou um "
           "modelo maior.";
}

std::optional<std::string> RecusaDaFolha(const TLayoutDaFolha& layout,
                                         const std::vector<TCartao>& cartoes) {
    if (auto recusa = layout.Recusa())
        return recusa;
    if (const auto legenda = LegendaQueNaoCabe(layout, cartoes))
        return "Opção inválida: \"--legenda=" + layout.Opcoes().legenda + "\". " +
               PorqueALegendaNaoCabe(*legenda, legenda->texto);
    return std::nullopt;
}

void VerificarFolha(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes) {
    if (const auto recusa = RecusaDaFolha(layout, cartoes))
        throw EOpcaoInvalida(*recusa);
}

int CaracteresSemDesenho(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes) {
    int faltam = 0;
    for (const TCartao& cartao : cartoes)
        faltam += TFonteDaLegenda::Embutida().SemDesenho(TextoDaLegenda(layout.Opcoes(), cartao));
    return faltam;
}
