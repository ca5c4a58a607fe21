// The sheet program's command line: at most one folder (the one dropped on
// the program) and options of the form --nome=valor, each one row of the
// options' table (TabelaDasOpcoes, in OpcoesDaFolha.cpp: its name, how it is
// read, the window's field that shows it, whether mesavia-folha.ini keeps it
// and how its value is written back), which the command line, the window,
// the kept choices and the list of options in the refusal all read.
//
// Millimetres are ASCII digits with a decimal comma or point (and a
// hyphen-minus for a negative offset); words compare with the case of every
// letter ignored (--marcas=NÃO is não). An argument that starts with "-" or
// "/" is an option: one not in the table is refused as a bad option.
#pragma once

#include "atendimento/Atendimento.h"
#include "vcl/core/SysUtils.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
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
    std::string titulo; // above the code; empty: none
    std::string destaque = "{atendimento}";
    std::string logo; // the logo's image file, as given; empty: none
    std::string legenda = "Unidade {unidade} · Atendimento {atendimento}";
    bool calibracao = false;
    bool imprimir = false;  // to a printer instead of the viewer
    std::string impressora; // its name; empty: the default printer
};

// What kind of value the window's field of an option holds.
enum class TCampoDaOpcao {
    Modelo,     // a list of ModelosDaFolha(), by identifier
    Texto,      // an edit box, the value as it stands
    Milimetros, // an edit box, millimetres with a decimal comma
    Marca,      // a check box: sim or nao
};

// The sheets an option applies to: the window disables its field on the others.
enum class TFolhasDaOpcao { Todas, Livres, DeEtiquetas };

// The values a numeric option takes, in whole steps, and their unit.
struct TFaixaDaOpcao {
    int menor;
    int maior;
    const char* unidade; // " mm", or "" for a count
};

// Where the window shows an option: its component and that component's label,
// by their names in the window's description, and how the window's note
// speaks of it.
struct TCampoNaJanela {
    const char* campo;
    const char* rotulo; // nullptr: the component is its own label
    TCampoDaOpcao tipo;
    TFolhasDaOpcao folhas = TFolhasDaOpcao::Todas;
    const char* nome = nullptr; // the field's name in the note ("Tamanho do código")
    // A numeric option's values (the note gives those that fit the chosen
    // sheet); without one, what the field takes in the operator's words.
    std::optional<TFaixaDaOpcao> faixa = std::nullopt;
    const char* aceita = nullptr;
};

// One option of the command line.
struct TOpcaoDaFolha {
    const char* nome; // "simbolo": --simbolo on the command line, simbolo= in the ini
    // Takes the option's value (none: the option was given without "=") into
    // the options, or raises EOpcaoInvalida naming the argument as given.
    void (*ler)(const std::string& argumento, const std::optional<std::string>& valor,
                TOpcoesDaFolha& opcoes);
    // The value as the option reads it back; nullptr for an option that
    // neither the window shows nor the ini keeps.
    std::string (*valor)(const TOpcoesDaFolha& opcoes) = nullptr;
    bool guardada = false; // mesavia-folha.ini keeps it
    std::optional<TCampoNaJanela> campo = std::nullopt;
};

// Every option, in the order the refusal lists them.
std::span<const TOpcaoDaFolha> TabelaDasOpcoes();

// Takes the value over the options when that option reads it; false, the
// options unchanged, when it refuses it (a kept choice or a field's value
// read on its own).
bool LerValorDaOpcao(const TOpcaoDaFolha& opcao, const std::string& valor, TOpcoesDaFolha& opcoes);

// Millimetres as the options read them: the shortest exact decimal, with a
// point ("30", "25.5").
std::string TextoDeMilimetros(double mm);

// The options of a command line (the program's name left out).
TOpcoesDaFolha LerOpcoes(const std::vector<std::string>& argumentos);

// A card's text (its title, highlight or caption): the template with its
// names replaced by the parts of the address its code reads as ({endereco}
// the whole address).
std::string Legenda(const std::string& modelo, const TEnderecoDoCartao& endereco);
