// The window's note on the fields' values, in the operator's words: the
// field's name and the values that fit the chosen sheet ("Tamanho do código:
// de 15 a 142 mm nesta folha"), never an option's name.
#pragma once

#include "folha/Cartao.h"
#include "folha/OpcoesDaFolha.h"

#include <optional>
#include <string>
#include <vector>

// A field's text, as the window gives it, and the option it is read by.
struct TValorDoCampo {
    const TOpcaoDaFolha* opcao;
    std::string valor;
};

// Why the sheet of these values (the fields that apply to the chosen sheet)
// and cards cannot be made: the first field whose value its option refuses or
// that does not fit this sheet with the other fields as they are, with the
// values that would; else the layout's own reason. Nothing when the sheet
// can be made.
std::optional<std::string> AvisoDosCampos(const std::vector<TValorDoCampo>& campos,
                                          const std::vector<TCartao>& cartoes);
