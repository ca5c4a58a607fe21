#include "folha/ModelosDaFolha.h"

#include "vcl/core/SysUtils.h"

#include <algorithm>

namespace {

constexpr double kPolegadaMm = 25.4;
constexpr double kPontoMm = 25.4 / 72;

constexpr double Pol(double polegadas) {
    return polegadas * kPolegadaMm;
}

constexpr double Pt(double pontos) {
    return pontos * kPontoMm;
}

// Label sheets: page, columns, rows, label, left and top margins, pitch.
const std::vector<TModeloDaFolha>& Tabela() {
    static const std::vector<TModeloDaFolha> tabela{
        {"livre-a4", "Folha livre A4", TPagina::A4},
        {"livre-carta", "Folha livre Carta", TPagina::Carta},
        // Pimaco's published sheet: 2,54 × 6,67 cm, side margins 0,48 cm,
        // top 1,27 cm, pitch 6,985 cm across (the 5160 geometry).
        {"pimaco-6180", "Pimaco 6180", TPagina::Carta, 3, 10, Pol(2.625), Pol(1), Pol(0.1875),
         Pol(0.5), Pol(2.75), Pol(1)},
        // glabels-data 3.4.1, its US Letter templates, part 5161 (the same sheet).
        {"pimaco-6181", "Pimaco 6181", TPagina::Carta, 2, 10, Pol(4), Pol(1), Pol(0.15625),
         Pol(0.5), Pol(4.1875), Pol(1)},
        // glabels-data 3.4.1, its US Letter templates, part 5162 (the same sheet).
        {"pimaco-6182", "Pimaco 6182", TPagina::Carta, 2, 7, Pol(4), Pol(4.0 / 3), Pol(0.15625),
         Pol(0.833333333), Pol(4.1875), Pol(4.0 / 3)},
        // glabels-data 3.4.1, its US Letter templates, part 5163 (the same sheet).
        {"pimaco-6183", "Pimaco 6183", TPagina::Carta, 2, 5, Pol(4), Pol(2), Pol(0.1625), Pol(0.5),
         Pol(4.1875), Pol(2)},
        // glabels-data 3.4.1, its ISO templates, part 7160 (L7160): pitch
        // 187.2 × 108 pt; the labels of 63,5 × 38,1 mm centred on the page as
        // the maker's sheet gives them (margins 7,21 and 15,15 mm).
        {"a4-63x38", "Etiquetas 7160", TPagina::A4, 3, 7, 63.5, 38.1, 7.21, 15.15, Pt(187.2),
         Pt(108)},
        // glabels-data 3.4.1, hisago-templates.xml, part OP3030.
        {"hisago-op3030", "Hisago OP3030", TPagina::A4, 5, 7, 40, 40, 5, 8.5, 40, 40},
        // glabels-data 3.4.1, endisch-templates.xml, part 6503333x.
        {"endisch-6503333", "Endisch 6503333", TPagina::A4, 6, 8, 33, 33, 6, 16.5, 33, 33},
        // A plain sheet folded across its middle: the face is the lower half.
        {"mesa-a4", "Display de mesa A4 (dobrar ao meio)", TPagina::A4, 1, 1, 210, 297.0 / 2, 0,
         297.0 / 2, 0, 0, true},
        {"mesa-carta", "Display de mesa Carta (dobrar ao meio)", TPagina::Carta, 1, 1, 215.9,
         279.4 / 2, 0, 279.4 / 2, 0, 0, true},
    };
    return tabela;
}

// One decimal after a comma, or none when the value is whole.
std::string Medida(double mm) {
    std::string texto = vcl::Format("%.1f", mm);
    if (texto.ends_with(".0"))
        texto.resize(texto.size() - 2);
    std::replace(texto.begin(), texto.end(), '.', ',');
    return texto;
}

} // namespace

const std::vector<TModeloDaFolha>& ModelosDaFolha() {
    return Tabela();
}

const TModeloDaFolha* ProcurarModelo(std::string_view identificador) {
    for (const TModeloDaFolha& modelo : Tabela())
        if (vcl::SameText(modelo.identificador, identificador))
            return &modelo;
    return nullptr;
}

const TModeloDaFolha& FolhaLivre(TPagina pagina) {
    return Tabela()[pagina == TPagina::A4 ? 0 : 1];
}

std::string NomeDoModelo(const TModeloDaFolha& modelo) {
    if (modelo.Livre() || modelo.mesa)
        return modelo.nome;
    return std::string(modelo.nome) + " (" + NomeDaPagina(modelo.pagina) + ", " +
           std::to_string(modelo.Etiquetas()) + " etiquetas de " + Medida(modelo.larguraMm) +
           " × " + Medida(modelo.alturaMm) + " mm)";
}

std::string DescricaoDoModelo(const TModeloDaFolha& modelo) {
    if (!modelo.Livre() && !modelo.mesa)
        return NomeDoModelo(modelo);
    return NomeDoModelo(modelo) + " (" + Medida(LarguraDaPaginaMm(modelo.pagina)) + " × " +
           Medida(AlturaDaPaginaMm(modelo.pagina)) + " mm)";
}

double LarguraDaPaginaMm(TPagina pagina) {
    return pagina == TPagina::A4 ? 210 : 215.9;
}

double AlturaDaPaginaMm(TPagina pagina) {
    return pagina == TPagina::A4 ? 297 : 279.4;
}

const char* NomeDaPagina(TPagina pagina) {
    return pagina == TPagina::A4 ? "A4" : "Carta";
}
