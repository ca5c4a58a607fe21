// The sheet program's job, from the command line to the final box: the batch
// images of one folder become one PDF beside that folder, opened in the
// system's viewer.
//
// Texts are UTF-8 throughout, folders and names included: every name goes to
// the system through its wide calls, so that any folder a user can make is
// read, whatever the code page. Everything the operator is told goes through
// the program's boxes (folha/CaixasDaFolha.h), and the viewer is started
// through the shell call below, so that tests answer both.
#pragma once

#include "folha/AcompanhamentoDaLeitura.h"
#include "folha/Cartao.h"
#include "folha/LayoutDaFolha.h"
#include "folha/OpcoesDaFolha.h"
#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

// Exit codes of the program.
constexpr int kFolhaPronta = 0;
constexpr int kFolhaNaoGravada = 1;
constexpr int kOpcaoInvalida = 2;

// Runs the program with these arguments (the program's name left out);
// pastaDoPrograma ends in a separator. Gives the exit code.
// Arguments and folder are UTF-8.
int ExecutarFolha(const std::vector<std::string>& argumentos, const std::string& pastaDoPrograma);

// The folder the operator means: the one given, or QRCodes beside the program.
std::string PastaDasImagens(const TOpcoesDaFolha& opcoes, const std::string& pastaDoPrograma);

// The generation step of one run, as the command line and the window take
// it: the sheet (or the calibration page) of the folder written, opened and
// told in the end box, or a box saying why not. Gives the exit code.
int GerarNaPasta(const TOpcoesDaFolha& opcoes, const std::string& pasta);

// A sheet written: where it and its list are, and what the end box tells.
struct TFolhaGravada {
    std::string arquivo;
    std::string lista;
    std::string resumo;
    std::string impressora; // the printer it was sent to (--imprimir), if any
};

// The generation step as the window takes it: the sheet and its list
// written and told back (neither opened nor boxed); a refusal gets the
// command line's box, and nothing.
std::optional<TFolhaGravada> GravarNaPasta(const TOpcoesDaFolha& opcoes, const std::string& pasta);

// The sheet in the system's viewer, the folder in the system's file browser
// (through the shell call below); a failure is told in a box.
void AbrirFolha(const std::string& arquivo);
void AbrirPasta(const std::string& pasta);

struct TImagensDaPasta {
    std::vector<TCartao> cartoes;
    int ignorados = 0;
};

// The batch's images of the folder, sorted by unit, then number (then domain,
// so that the order never depends on the listing); every other file is only
// counted. Subfolders are not looked into; a batch still writing into the
// folder (its run's folder for temporary files held open) raises. A file of
// the batch's name that is
// not one of its images, or whose code is not what its name asks for
// (ConferirCartoes), raises, with the box's text as the message; each card
// holds the address its code reads as. Each card read, then each checked, is
// told to acompanhamento, whose stop ends the reading (ELeituraInterrompida);
// with a first page asked for, its cards are read, checked and given to it
// before the others are read.
TImagensDaPasta LerImagens(const std::string& pasta,
                           const TAcompanhamentoDaLeitura& acompanhamento = {});
// The same cards read and sorted, not yet checked: no address filled in.
TImagensDaPasta LerCartoesDaPasta(const std::string& pasta,
                                  const TAcompanhamentoDaLeitura& acompanhamento = {});

// Each unit's numbers, a line a unit in the cards' order, with the gaps
// inside them, so that a partial folder is seen before it is printed:
// "Unidade 3: atendimentos 1 a 3100; faltam 891 a 3000". The cards are in
// LerImagens' order.
std::string NumerosDasUnidades(const std::vector<TCartao>& cartoes);

// "30 cartões em 1 página": the pages that layout gives these cards, so that
// the count told is the one of the layout that draws them.
std::string ContagemDaFolha(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes);

// The folder of a path, with its separator.
std::string PastaDoCaminho(const std::string& caminho);

// Where the sheet of a folder goes: beside it, named after it ("QRCodes.pdf"
// for the folder QRCodes).
std::string ArquivoDaFolha(const std::string& pasta);
// Where the list of the sheet's cards goes: beside the sheet, "QRCodes.csv".
std::string ArquivoDaLista(const std::string& pasta);
// Where the calibration page goes: beside the folder, "<name>-calibracao.pdf".
std::string ArquivoDaCalibracao(const std::string& pasta);

// The call that hands the sheet to the system's viewer: ShellExecuteW's own
// signature (above 32: started).
using TAbridorDoShell = std::function<HINSTANCE(HWND dono, LPCWSTR operacao, LPCWSTR arquivo,
                                                LPCWSTR parametros, LPCWSTR pasta, INT mostrar)>;

// Replaces that call for as long as the guard lives (tests).
class TTrocaDoAbridorDoShell : public vcl::TScopedOverride<TAbridorDoShell> {
public:
    explicit TTrocaDoAbridorDoShell(TAbridorDoShell abridor);
};
