// The exact check of a card's code: its module grid must be, module for
// module, the code that the batch's own symbol settings (those the main
// window stores, atendimento/SimboloDaJanela.h) make of its address, at the
// version, error-correction level and mask that the grid's format
// information states. Error correction would read a damaged, mirrored or
// foreign code as the right text; this check prints only the batch's own.
#pragma once

#include "folha/GradeDeModulos.h"

#include <memory>
#include <optional>
#include <string>

class TZintBarcode;

// What a code's format information states; the level as the symbol
// object's Option1 counts it: 1 L, 2 M, 3 Q, 4 H.
struct TFormatoDoCodigo {
    int versao = 0;
    int nivel = 0;
    int mascara = 0; // 0 to 7
    bool operator==(const TFormatoDoCodigo&) const = default;
};

// The format of a grid as it stands, read from the better of its two
// copies of format information (each within the 3 wrong bits its code
// corrects) and, from version 7, of version information, which must give
// the version of the grid's size.
struct TLeituraDoFormato {
    std::optional<TFormatoDoCodigo> formato;
    // The format information reads only where a grid turned over its
    // diagonal has it: the code is mirrored.
    bool espelhado = false;
};
TLeituraDoFormato LerFormatoDoCodigo(const TGradeDeModulos& grade);

// The comparison of grids with the batch's code of their addresses, through
// a symbol object of its own: one for each thread that compares.
class TCodigoExato {
public:
    TCodigoExato();
    ~TCodigoExato();

    // Why grade is not the batch's code of endereco (UTF-8), in the box's
    // words ("o código tem 3 módulos diferentes do código do endereço");
    // nothing when it is that code exactly.
    std::optional<std::string> Diferenca(const TGradeDeModulos& grade, const std::string& endereco);

private:
    std::unique_ptr<TZintBarcode> simbolo_;
};

// The box of a card refused for its code: the file and the reason.
std::string RecusaDoCodigo(const std::string& arquivo, const std::string& motivo);
