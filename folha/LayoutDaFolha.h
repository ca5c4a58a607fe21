// Where everything of the sheet goes, in millimetres from the page's top-left
// corner as the operator sees the page.
//
// A card is the QR Code's square (the symbol with its 4-module quiet zone,
// the --simbolo side) with a 2 mm allowance around it, so that a cut a little
// off never eats into the quiet zone, and an 8 mm band below it for the
// caption. Cards touch each other in a grid centred inside the 10 mm page
// margins, as many as fit (5 × 6 on A4 and on Carta with the 30 mm default);
// the offsets move everything for a printer that does not print centred. Cut
// marks continue the used cards' edges into the margins, from 1 mm outside
// the grid.
#pragma once

#include "folha/OpcoesDaFolha.h"

#include <vector>

struct TRetanguloMm {
    double x = 0, y = 0, largura = 0, altura = 0;
};

struct TSegmentoMm {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TLugarDoCartao {
    int pagina = 0;             // from 0
    TRetanguloMm cartao;        // the whole card, allowance and caption band included
    TRetanguloMm quadrado;      // the symbol with its quiet zone
    double baseDaLegendaMm = 0; // the caption's baseline, centred under the square
};

class TLayoutDaFolha {
public:
    explicit TLayoutDaFolha(const TOpcoesDaFolha& opcoes);

    double LarguraDaPaginaMm() const { return larguraDaPagina_; }
    double AlturaDaPaginaMm() const { return alturaDaPagina_; }
    int Colunas() const { return colunas_; }
    int Linhas() const { return linhas_; }
    int CartoesPorPagina() const { return colunas_ * linhas_; }
    int Paginas(int cartoes) const;

    // The place of the card of that index (from 0) of the sheet.
    TLugarDoCartao Lugar(int indice) const;
    // The cut marks of a page that holds `usados` cards (1 to CartoesPorPagina).
    std::vector<TSegmentoMm> MarcasDeCorte(int usados) const;

private:
    double larguraDaPagina_;
    double alturaDaPagina_;
    double lado_;
    double larguraDoCartao_;
    double alturaDoCartao_;
    int colunas_;
    int linhas_;
    double esquerda_; // the grid's top-left corner, offsets included
    double topo_;
};

// The page's size in millimetres.
double LarguraDaPaginaMm(TPagina pagina);
double AlturaDaPaginaMm(TPagina pagina);
constexpr double kMargemMm = 10;
