// The list of a sheet's cards, written beside the sheet as <folder>.csv.
//
// UTF-8 with a byte order mark, fields separated by ";" and CRLF line ends,
// so that a spreadsheet set up for Portuguese opens it as it is. The header
// arquivo;unidade;atendimento;endereco;pagina;posicao, then one row per card
// in the sheet's order: the image's file name, its unit and number, the
// address its code reads as, and where the card is: its page (from 1) and its
// place among the page's places or labels (from 1, row by row, counted from
// the sheet's first place: with --inicio=7 the first card is at 7), both as
// the layout puts it. A field holding ";", a quote or a line end is quoted; a
// field that begins with "=", "+", "-", "@", a tab or a carriage return gets
// an apostrophe before it, so that a spreadsheet never reads it as a formula.
#pragma once

#include "folha/Cartao.h"
#include "folha/LayoutDaFolha.h"

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ListaDosCartoes(const std::vector<TCartao>& cartoes,
                                          const TLayoutDaFolha& layout);
