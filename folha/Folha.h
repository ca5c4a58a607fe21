// The sheet program's job, from the command line to the final box: the batch
// images of one folder become one PDF beside that folder, opened in the
// system's viewer.
//
// Everything the operator is told goes through the program's boxes
// (vcl/core/Dialogs.h), and the viewer is started through funcoes2's shell call,
// so that tests answer both.
#pragma once

#include <string>
#include <vector>

// Exit codes of the program.
constexpr int kFolhaPronta = 0;
constexpr int kFolhaNaoGravada = 1;
constexpr int kOpcaoInvalida = 2;

// Runs the program with these arguments (the program's name left out);
// pastaDoPrograma ends in a separator. Gives the exit code.
int ExecutarFolha(const std::vector<std::string>& argumentos, const std::string& pastaDoPrograma);

// Where the sheet of a folder goes: beside it, named after it ("QRCodes.pdf"
// for the folder QRCodes).
std::string ArquivoDaFolha(const std::string& pasta);
// Where the list of the sheet's cards goes: beside the sheet, "QRCodes.csv".
std::string ArquivoDaLista(const std::string& pasta);
// Where the calibration page goes: beside the folder, "<name>-calibracao.pdf".
std::string ArquivoDaCalibracao(const std::string& pasta);

// Writes the line to standard error when the program has one (started from
// a console or with its output redirected); nothing otherwise.
void EscreverNoConsole(const std::string& linha);
