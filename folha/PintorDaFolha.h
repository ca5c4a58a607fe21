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
    // A line of UTF-8 text in the sheet's fonts (FonteDaLegenda.h), its
    // baseline starting at x, bold or turned as it says.
    virtual void Texto(const TTextoNaPagina& texto) = 0;
    // The logo over that place (its proportions the place's), turned 180°
    // where it says; every call of a sheet draws the same one image.
    virtual void Imagem(const TLogotipo& logotipo, const TRetanguloMm& onde, bool girado) = 0;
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

// Draws that page (from 0) of the sheet of these cards (the ones the layout
// was made for): codes, texts, cut marks, and on a table tent the face again
// turned above the dashed fold; the logo on every card. A text that fits no card is left out: the
// layout's Recusa tells it.
void DesenharPagina(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes, int pagina,
                    TPintorDaFolha& pintor);

// Raises EOpcaoInvalida with the layout's refusal, if any.
void VerificarFolha(const TLayoutDaFolha& layout);

// The characters of the cards' texts their fonts have no glyph for.
int CaracteresSemDesenho(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes);
