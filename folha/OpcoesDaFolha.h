// The sheet program's command line: at most one folder (the one dropped on
// the program) and options of the form --nome=valor.
//
//   --modelo=ID                 the layout (ModelosDaFolha.h): a free sheet or a
//                               label sheet (livre-a4)
//   --modelos                   lists the layouts instead of making a sheet
//   --pagina=A4|Carta           the free sheet of that page (--modelo=livre-a4, livre-carta)
//   --inicio=N                  the first place of the first page to use (1)
//   --simbolo=MM                the printed code's side, quiet zone outside it, 15 to 180 (30)
//   --marcas=sim|nao            cut marks in the margins, on the cards' edges (sim)
//   --deslocamento-x=MM         moves everything right (negative: left), -10 to 10 (0)
//   --deslocamento-y=MM         moves everything down (negative: up), -10 to 10 (0)
//   --titulo=TEXTO              a title above the code, with the caption's fields (none)
//   --destaque=TEXTO            the highlight, in bold, with the caption's fields
//                               ({atendimento})
//   --legenda=TEXTO             caption with {unidade}, {atendimento}, {dominio},
//                               {porta}, {endereco}
//   --calibracao                one calibration page instead of the cards
//
// Millimetres are ASCII digits with a decimal comma or point (and a
// hyphen-minus for a negative offset); words compare with the case of every
// letter ignored (--marcas=NÃO is não). An argument that starts with "-" or
// "/" is an option: one not listed here is refused as a bad option.
#pragma once

#include "folha/EnderecoDoCartao.h"
#include "vcl/core/SysUtils.h"

#include <optional>
#include <string>
#include <vector>

// A bad command line; the message names the option and what it accepts.
VCL_DECLARE_EXCEPTION(EOpcaoInvalida, vcl::Exception);

struct TOpcoesDaFolha {
    std::optional<std::string> pasta; // as given; none: QRCodes beside the program
    std::string modelo = "livre-a4";  // an identifier of ModelosDaFolha()
    int inicio = 1;                   // from 1
    bool listarModelos = false;
    double simboloMm = 30;
    bool marcasDeCorte = true;
    double deslocamentoXMm = 0;
    double deslocamentoYMm = 0;
    std::string titulo;
    std::string destaque = "{atendimento}";
    std::string legenda = "Unidade {unidade} · Atendimento {atendimento}";
    bool calibracao = false;
};

// The options of a command line (the program's name left out).
TOpcoesDaFolha LerOpcoes(const std::vector<std::string>& argumentos);

// The caption of one card: the template with its names replaced by the parts
// of the address its code reads as ({endereco} the whole address).
std::string Legenda(const std::string& modelo, const TEnderecoDoCartao& endereco);
