// The sheet's PDF, written with libharu: every card's QR Code as filled
// squares of its module grid, its caption in Helvetica (WinAnsi), cut marks,
// and the request to viewers to print at 100 % (/PrintScaling /None).
#pragma once

#include "app/NomeDoAtendimento.h"
#include "folha/EnderecoDoCartao.h"
#include "folha/GradeDeModulos.h"
#include "folha/OpcoesDaFolha.h"

#include <cstdint>
#include <vector>

// libharu refused a step; the message carries its error numbers.
VCL_DECLARE_EXCEPTION(EPdfError, vcl::Exception);

struct TCartao {
    TNomeDoAtendimento nome;
    TGradeDeModulos grade;
    std::string arquivo;        // the image's file name, as the folder lists it
    TEnderecoDoCartao endereco; // what its code reads as, once checked
};

// The whole file of the sheet of these cards, in this order.
std::vector<std::uint8_t> PdfDaFolha(const std::vector<TCartao>& cartoes,
                                     const TOpcoesDaFolha& opcoes);

// One page to check a printer: a 100 mm square and a 150 mm ruler, moved by
// the offsets as the cards would be.
std::vector<std::uint8_t> PdfDeCalibracao(const TOpcoesDaFolha& opcoes);

// The caption's font size in points, before it shrinks to fit its card.
constexpr double kCorpoDaLegendaPt = 8;
