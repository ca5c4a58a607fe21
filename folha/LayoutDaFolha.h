// Where everything of the sheet goes, in millimetres from the page's top-left
// corner as the operator sees the page. The PDF and the window's preview are
// both painted from it.
//
// The code's size is the printed code itself, from the edge of its dark
// modules to the other; its quiet zone of 4 modules lies outside it, kept
// for the smallest QR Code (21 modules), so every card of a sheet has the
// same places whatever its version.
//
// On a free sheet a card is the code's square (code and quiet zone) with a
// 2 mm allowance around it, so that a cut a little off never eats into the
// quiet zone, and a band below it for two lines of caption. Cards touch each
// other in a grid centred inside the 10 mm page margins; cut marks continue
// the used cards' edges into the margins. On a label sheet a card is a label
// of the layout's table: on a wide label the code stands at its left with the
// caption beside it, on a square one the caption goes below; nothing is
// printed within 1.5 mm of a label's edge, and there are no cut marks. The
// offsets move everything; the cards fill the places row by row from the
// first one chosen (--inicio).
#pragma once

#include "folha/ModelosDaFolha.h"
#include "folha/OpcoesDaFolha.h"

#include <optional>
#include <string>
#include <vector>

struct TRetanguloMm {
    double x = 0, y = 0, largura = 0, altura = 0;
};

struct TSegmentoMm {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TLugarDoCartao {
    int pagina = 0;              // from 0
    int posicao = 0;             // its place on the page, from 1, row by row
    TRetanguloMm cartao;         // the card to cut, or the label
    TRetanguloMm quadrado;       // the code with the quiet zone kept for it
    TRetanguloMm codigo;         // the printed code, dark modules' edge to edge
    TRetanguloMm caixaDaLegenda; // where the caption's ink may go
};

struct TLinhaDaLegenda {
    std::string texto; // UTF-8
    double xMm = 0;    // where the line starts
    double baseMm = 0; // its baseline
};

// The caption of one card as it is printed: one or two lines in one size.
struct TLegendaDoCartao {
    std::vector<TLinhaDaLegenda> linhas;
    double corpoPt = 0;
};

// The caption's size when it fits, the least it may shrink to, and the
// nearest a printer prints to the paper's edge.
constexpr double kCorpoDaLegendaPt = 8;
constexpr double kMenorCorpoDaLegendaPt = 6;
constexpr double kAreaSemImpressaoMm = 4;

class TLayoutDaFolha {
public:
    // EOpcaoInvalida when the options name no layout of the table.
    explicit TLayoutDaFolha(const TOpcoesDaFolha& opcoes);

    const TOpcoesDaFolha& Opcoes() const { return opcoes_; }
    const TModeloDaFolha& Modelo() const { return modelo_; }
    double LarguraDaPaginaMm() const { return larguraDaPagina_; }
    double AlturaDaPaginaMm() const { return alturaDaPagina_; }
    int Colunas() const { return colunas_; }
    int Linhas() const { return linhas_; }
    int CartoesPorPagina() const { return colunas_ * linhas_; }
    // The pages that many cards take from the first place chosen.
    int Paginas(int cartoes) const;

    // The place of the card of that index (from 0) of the batch.
    TLugarDoCartao Lugar(int indice) const;

    // The caption (UTF-8) of the card of that index, measured with the
    // caption's font: in one line at its full size where it fits, else in
    // two, else shrunk, to no less than 6 pt; nothing when even that does not
    // fit (RecusaDaFolha tells it).
    std::optional<TLegendaDoCartao> Legenda(int indice, const std::string& texto) const;

    // The cut marks of that page of a sheet of that many cards: none on a
    // label sheet or without --marcas; kept off the printer's margin.
    std::vector<TSegmentoMm> MarcasDeCorte(int pagina, int cartoes) const;

    // Why this layout cannot be printed (ink within 4 mm of the paper's
    // edge, a code or card off the page, a first label past the sheet's
    // last), in the words of the option's box; nothing when it can.
    std::optional<std::string> Recusa() const;

private:
    // The place at that position of a page (from 0, row by row).
    TLugarDoCartao LugarNaPagina(int posicao) const;
    std::vector<TSegmentoMm> Marcas(int primeira, int ultima) const;

    TOpcoesDaFolha opcoes_;
    TModeloDaFolha modelo_;
    double larguraDaPagina_;
    double alturaDaPagina_;
    double codigo_;              // the printed code's side
    double quadrado_;            // with its quiet zone
    double larguraDoCartao_ = 0; // a free sheet's card
    double alturaDoCartao_ = 0;
    int colunas_ = 0;
    int linhas_ = 0;
    double esquerda_ = 0; // the grid's top-left corner, offsets included
    double topo_ = 0;
};
