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

#include "folha/Cartao.h"
#include "folha/FonteDaLegenda.h"
#include "folha/LogotipoDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "folha/OpcoesDaFolha.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>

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
    TRetanguloMm cartao;         // the card to cut, the label, or a table tent's face
    TRetanguloMm quadrado;       // the code with the quiet zone kept for it
    TRetanguloMm codigo;         // the printed code, dark modules' edge to edge
    TRetanguloMm caixaDosTextos; // where the texts' ink may go
    // Each text's lines, from the first one's ink top to the last one's ink
    // bottom (no height where the sheet has no such text).
    TRetanguloMm titulo, destaque, legenda;
    // The logo as it is printed, its proportions kept (none: no height).
    TRetanguloMm logotipo;
};

// A line of text as a painter draws it.
struct TTextoNaPagina {
    std::string texto; // UTF-8
    double xMm = 0;    // where the line starts
    double baseMm = 0; // its baseline
    double corpoPt = 0;
    bool negrito = false; // the highlight's bold face
    bool girado = false;  // turned 180° (a table tent's upper face): it runs leftwards from x
};

// The sheet's three texts: a title above the code, the highlight in bold and
// the caption below it.
enum class TParteDoTexto { Titulo, Destaque, Legenda };

// One of the three texts as every card of the sheet prints it: one size and
// the same break for all, decided from the sheet's longest texts.
struct TTextoDaFolha {
    bool negrito = false;
    int quebra = -1;    // the break (from 0, TTextoDaFolha::Quebras) every card breaks at; -1: none
    double corpoPt = 0; // 0: no such text on the sheet
    bool cabe = true;   // false: it fits no card even at its least size
    double larguraEm = 0; // of the sheet's longest line
    TTintaEm tinta;       // the highest and lowest ink of its lines
    int Linhas() const { return quebra < 0 ? 1 : 2; }
    // From the first line's ink top to the last one's ink bottom, in mm.
    double AlturaMm() const;
    // Where a text may break: each " · " and each other space, as the part
    // the break takes out.
    static std::vector<std::pair<std::size_t, std::size_t>> Quebras(std::string_view texto);
    // The text's lines broken there.
    std::vector<std::string> LinhasDe(const std::string& texto) const;
};

// The least size of the title and the caption, and of a shrunk one; the
// highlight's least on a free sheet and on a label, and on a table tent.
constexpr double kCorpoDaLegendaPt = 8;
constexpr double kMenorCorpoDaLegendaPt = 6;
constexpr double kMenorDestaquePt = 14;
constexpr double kMenorDestaqueNaEtiquetaPt = 8;
constexpr double kMenorDestaqueNaMesaPt = 48;
constexpr double kAreaSemImpressaoMm = 4;

// A length as the operator reads it: one decimal, after a comma ("42,3").
std::string Milimetros(double mm);

// The printed code's size and how far a phone reads it, by the ten-to-one
// rule: "Código de 18 mm: lê-se a até uns 18 cm", with a warning under 25 mm.
std::string AlcanceDoCodigo(double codigoMm);

class TLayoutDaFolha {
public:
    // The layout of these cards: the quiet zone kept for their smallest
    // code, the texts' sizes and breaks decided from their longest texts.
    // EOpcaoInvalida when the options name no layout of the table.
    // The logo, when given, is printed on every card from that one image.
    explicit TLayoutDaFolha(const TOpcoesDaFolha& opcoes, const std::vector<TCartao>& cartoes = {},
                            std::shared_ptr<const TLogotipo> logotipo = {});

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

    // The printed code's side.
    double CodigoMm() const { return codigo_; }
    // Whether the sheet is a table tent: one card a page, its face repeated
    // turned 180° above the fold.
    bool Mesa() const { return modelo_.mesa; }
    // The fold of a table tent, across the page's middle, kept off the
    // printer's margin; nothing on other sheets.
    std::optional<TSegmentoMm> Dobra() const;
    // A rectangle of the face turned 180° about the page's centre (moved by
    // the offsets, as everything printed is).
    TRetanguloMm Girado(const TRetanguloMm& retangulo) const;

    // The logo printed on every card, if any.
    const TLogotipo* Logotipo() const { return logotipo_.get(); }

    // How the sheet prints that text.
    const TTextoDaFolha& Texto(TParteDoTexto parte) const {
        return textos_[static_cast<std::size_t>(parte)];
    }
    // The texts of the card of that index: title, highlight and caption
    // lines at the sheet's sizes, broken where the sheet breaks them.
    std::vector<TTextoNaPagina> Textos(int indice, const TCartao& cartao) const;

    // The cut marks of that page of a sheet of that many cards: none on a
    // label sheet or without --marcas; kept off the printer's margin.
    std::vector<TSegmentoMm> MarcasDeCorte(int pagina, int cartoes) const;

    // Why this layout cannot be printed (ink within 4 mm of the paper's
    // edge, a code or card off the page, a first label past the sheet's
    // last, a text that fits no card), in the words of the option's box;
    // nothing when it can.
    std::optional<std::string> Recusa() const;

    // The first of the sheet's texts that fits no card: the longest of
    // its cards' texts, and why it does not fit and what to do ("não cabe
    // num cartão de … Encurte a legenda …"), for the refusal's words.
    struct TTextoQueNaoCabe {
        TParteDoTexto parte;
        std::string maisLongo;
        std::string porque;
    };
    std::optional<TTextoQueNaoCabe> TextoQueNaoCabe() const;

private:
    // The place at that position of a page (from 0, row by row).
    TLugarDoCartao LugarNaPagina(int posicao) const;
    std::vector<TSegmentoMm> Marcas(int primeira, int ultima) const;
    void MontarFolhaLivre();
    void MontarEtiquetaLarga(double bordaMm);
    void MontarEtiquetaQuadrada();
    // The logo fitted in its box, its proportions kept, centred.
    void PorLogotipo(const TRetanguloMm& caixa);
    // The quiet zone beside a code of that side: 4 modules of the sheet's
    // smallest code.
    double ZonaDeSilencio(double codigo) const;
    // The title's and the caption's sizes and breaks in a width.
    void DisporTitulos(double larguraMm);
    // The highlight as large as the box allows, refused under `menor`.
    void DisporDestaque(double larguraMm, double alturaMm, double menor);
    double EntreDestaqueELegenda() const;

    TOpcoesDaFolha opcoes_;
    TModeloDaFolha modelo_;
    int menorLado_ = 21;                         // modules of the sheet's smallest code
    std::array<std::vector<std::string>, 3> de_; // each text of every card
    // Each text's ways of being set (none: no such text), measured once.
    std::array<std::vector<TTextoDaFolha>, 3> maneiras_;
    std::array<TTextoDaFolha, 3> textos_;
    double menorDestaque_ = kMenorDestaquePt;
    // The code's square and the texts' blocks relative to the card's top-left.
    TRetanguloMm quadradoNoCartao_;
    std::array<TRetanguloMm, 3> blocos_;
    std::shared_ptr<const TLogotipo> logotipo_;
    TRetanguloMm logotipoNoCartao_; // the logo fitted in its box
    bool textosAoLado_ = false;     // beside the code, from its side; else centred below
    double larguraDaPagina_;
    double alturaDaPagina_;
    double codigo_ = 0;          // the printed code's side
    double larguraDoCartao_ = 0; // a free sheet's card
    double alturaDoCartao_ = 0;
    int colunas_ = 0;
    int linhas_ = 0;
    double esquerda_ = 0; // the grid's top-left corner, offsets included
    double topo_ = 0;
};
