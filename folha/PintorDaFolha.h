// One walk of a sheet's page that drives a painter: the PDF is one painter,
// the window's preview another, both painted from the same layout.
#pragma once

#include "folha/Cartao.h"
#include "folha/GradeDeModulos.h"
#include "folha/LayoutDaFolha.h"
#include "folha/OpcoesDaFolha.h"

#include <optional>
#include <string>
#include <vector>

// What a page is drawn with, in millimetres from the page's top-left corner.
class TPintorDaFolha {
public:
    virtual ~TPintorDaFolha() = default;

    // A filled dark rectangle.
    virtual void Retangulo(const TRetanguloMm& retangulo) = 0;
    // A dark line of that thickness.
    virtual void Linha(const TSegmentoMm& segmento, double espessuraMm) = 0;
    // UTF-8 text in the caption's font (FonteDaLegenda.h), its baseline
    // starting at x.
    virtual void Texto(const std::string& texto, double xMm, double baseMm, double corpoPt) = 0;
    // The dark modules of a code over the printed code's place; by default one
    // rectangle for each run of dark modules in a row.
    virtual void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo);
};

// Every run of dark modules of the grid, row by row: fazer(linha, primeira
// coluna, coluna após a última).
template <typename F> void ParaCadaTrechoEscuro(const TGradeDeModulos& grade, F&& fazer) {
    const int lado = grade.Lado();
    for (int linha = 0; linha < lado; ++linha) {
        for (int coluna = 0; coluna < lado;) {
            if (!grade.Escuro(linha, coluna)) {
                ++coluna;
                continue;
            }
            const int inicio = coluna;
            while (coluna < lado && grade.Escuro(linha, coluna))
                ++coluna;
            fazer(linha, inicio, coluna);
        }
    }
}

// The caption of a card as the options write it, from the address its code
// reads as, in UTF-8.
std::string TextoDaLegenda(const TOpcoesDaFolha& opcoes, const TCartao& cartao);

// Draws that page (from 0) of the sheet of these cards: codes, captions and
// cut marks. A caption that fits no card is left out: RecusaDaFolha tells it.
void DesenharPagina(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes, int pagina,
                    TPintorDaFolha& pintor);

// The first caption that fits no card: its text and the card's place.
struct TLegendaQueNaoCabe {
    std::string texto;
    TRetanguloMm cartao;
    bool etiqueta; // a label's, not a free sheet's card
};
std::optional<TLegendaQueNaoCabe> LegendaQueNaoCabe(const TLayoutDaFolha& layout,
                                                    const std::vector<TCartao>& cartoes);
// Why it does not fit, quoting the caption as shown (shortened, in a note).
std::string PorqueALegendaNaoCabe(const TLegendaQueNaoCabe& legenda, const std::string& mostrada);

// Why these cards cannot be printed with this layout (Recusa, or a caption
// that fits no card), in the words of the option's box; nothing when they can.
std::optional<std::string> RecusaDaFolha(const TLayoutDaFolha& layout,
                                         const std::vector<TCartao>& cartoes);
// Raises EOpcaoInvalida with that reason.
void VerificarFolha(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes);

// The characters of the captions the font has no glyph for.
int CaracteresSemDesenho(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes);
