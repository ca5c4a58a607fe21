// The sheet's PDF, written with libharu: the painter of the sheet's pages
// (PintorDaFolha.h) on PDF pages, every code as filled squares of its module
// grid, the texts in the program's own fonts (embedded, Unicode), the
// document's title, creator and creation date, and the request to viewers to
// print at 100 % (/PrintScaling /None).
#pragma once

#include "folha/Cartao.h"
#include "folha/LayoutDaFolha.h"
#include "folha/OpcoesDaFolha.h"
#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"

#include "Product.h"

#include <cstdint>
#include <string>
#include <vector>

// libharu refused a step; the message carries its error numbers.
VCL_DECLARE_EXCEPTION(EPdfNaoGerado, vcl::Exception);

// The program and its version, as the PDF's creator.
constexpr char kCriadorDoPdf[] =
    MESAVIA_NAME_AND_VERSION " - Folha de impressão (mesavia-folha " MESAVIA_PRODUCT_VERSION ")";

// The whole file of the sheet of these cards, in this order, laid out by
// that layout (made for them) and titled (the folder's name), written into
// `destino` as it is made; the stream's own failures (EStreamError) come
// through as it raised them. The cards must fit the layout (VerificarFolha).
void EscreverPdfDaFolha(const std::vector<TCartao>& cartoes, const TLayoutDaFolha& layout,
                        const std::string& titulo, vcl::TStream& destino);
// The same file in memory.
std::vector<std::uint8_t> PdfDaFolha(const std::vector<TCartao>& cartoes,
                                     const TLayoutDaFolha& layout, const std::string& titulo);

// One page to check a printer: a 100 mm square and a 150 mm ruler, moved by
// the offsets as the cards would be.
void EscreverPdfDeCalibracao(const TOpcoesDaFolha& opcoes, const std::string& titulo,
                             vcl::TStream& destino);
