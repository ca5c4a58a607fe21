// One card of the sheet: a batch image as the folder holds it, what the job
// passes from the reading of the folder to the check, the layout, the PDF,
// the list and the window's preview.
#pragma once

#include "atendimento/Atendimento.h"
#include "folha/GradeDeModulos.h"

#include <string>

struct TCartao {
    TNomeDoAtendimento nome;
    TGradeDeModulos grade;
    std::string arquivo;        // the image's file name, as the folder lists it
    TEnderecoDoCartao endereco; // what its code reads as, once checked
};
