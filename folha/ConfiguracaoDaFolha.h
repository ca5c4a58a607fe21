// The window's last choices, kept in mesavia-folha.ini beside the program:
// one "nome=valor" line a setting under [Folha], for each option that the
// options' table keeps (TabelaDasOpcoes), named and read as that option.
//
// A file that is missing, unreadable or larger than 64 KB, and every line whose value the option
// would refuse, leave the defaults in place without a word. The folder and
// the choices that belong to one run (the first label of a partly used
// sheet, --calibracao) are not kept.
#pragma once

#include "folha/OpcoesDaFolha.h"

#include <string>

// The settings file's name beside the program (pastaDoPrograma ends in a
// separator). Names are UTF-8.
std::string ArquivoDaConfiguracao(const std::string& pastaDoPrograma);

// The settings of the file's text over the defaults.
TOpcoesDaFolha LerConfiguracao(const std::string& texto);
// The file's text for these settings.
std::string TextoDaConfiguracao(const TOpcoesDaFolha& opcoes);

// The settings of the file, or the defaults when it cannot be read.
TOpcoesDaFolha CarregarConfiguracao(const std::string& arquivo);
// Writes the file whole; false, with nothing changed, when it cannot be.
bool GuardarConfiguracao(const std::string& arquivo, const TOpcoesDaFolha& opcoes);
