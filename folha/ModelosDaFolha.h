// The layouts a sheet can take: the two free sheets, where the cards are laid
// out to fit the code's size and are cut apart, and the adhesive label sheets
// our operators buy, one card to a label, and the table tents, a sheet
// folded in half that stands on the table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TPagina { A4, Carta };

struct TModeloDaFolha {
    const char* identificador; // as --modelo takes it: "livre-a4", "pimaco-6180"
    const char* nome;          // the maker's name and part, or "Folha livre A4"
    TPagina pagina;
    // A label sheet's grid, in millimetres from the page's top-left corner;
    // all zero on a free sheet.
    int colunas = 0;
    int linhas = 0;
    double larguraMm = 0; // of one label
    double alturaMm = 0;
    double margemEsquerdaMm = 0; // to the first label's left edge
    double margemTopoMm = 0;     // to the first label's top edge
    double passoXMm = 0;         // from one label's left edge to the next one's
    double passoYMm = 0;
    // A table tent: one card a page, its face the page's lower half, the
    // same face turned 180° above the fold.
    bool mesa = false;

    bool Livre() const { return colunas == 0; }
    int Etiquetas() const { return colunas * linhas; }
};

// Every layout, the free sheets first.
const std::vector<TModeloDaFolha>& ModelosDaFolha();

// The layout of that identifier (compared case-blind); nothing when none has it.
const TModeloDaFolha* ProcurarModelo(std::string_view identificador);

// The free sheet of a page.
const TModeloDaFolha& FolhaLivre(TPagina pagina);

// The name the operator is shown: "Folha livre A4", or the label sheet with
// its page and labels, "Pimaco 6180 (Carta, 30 etiquetas de 66,7 × 25,4 mm)".
std::string NomeDoModelo(const TModeloDaFolha& modelo);

// The name with the sizes, as --modelos lists it: a free sheet with its
// page's, "Folha livre A4 (210 × 297 mm)"; a label sheet as NomeDoModelo.
std::string DescricaoDoModelo(const TModeloDaFolha& modelo);

// The page's size in millimetres.
double LarguraDaPaginaMm(TPagina pagina);
double AlturaDaPaginaMm(TPagina pagina);
// The page's name as the operator reads it: "A4", "Carta".
const char* NomeDaPagina(TPagina pagina);
