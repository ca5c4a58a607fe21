// The batch behind "Gerar Lote": one BMP image per attendance number in the
// folder QRCodes beside the program, then the folder opened in the shell.
//
// The batch needs nothing of the window but the operations of TJanelaDoLote, so
// that the main window and the tests host it alike.
#pragma once

#include "atendimento/Atendimento.h"
#include "vcl/core/WholeFile.h"

#include <cstdint>
#include <string>

class TBitmap;
class TZintBarcode;
namespace vcl {
class TWholeFileFolder;
}

// What a run shows while its images are made (in the window: the busy
// pointer and the taskbar button's progress). Iniciar comes before the
// clearing of the output folder (its entries are the first steps) or, without
// one, before the first image; Avancar after each entry cleared and each image
// saved, Encerrar after the last one and also when the run ends in a failure.
class TProgressoDoLote {
public:
    virtual ~TProgressoDoLote() = default;
    virtual void Iniciar(std::int64_t total) = 0;
    virtual void Avancar(std::int64_t feitos) = 0;
    virtual void Encerrar() noexcept = 0;
};

// What the batch requires of the window that hosts it.
class TJanelaDoLote {
public:
    virtual ~TJanelaDoLote() = default;

    // Values of the number fields, as the window's fields read their texts
    // (TSpinEdit::Value).
    virtual std::int32_t Unidade() = 0; // speUnidade
    virtual std::int32_t AtIni() = 0;   // speAtIni
    virtual std::int32_t AtFim() = 0;   // speAtFim
    virtual std::int32_t QtdMax() = 0;  // speQtdMax
    virtual std::string Dominio() = 0;  // edDominio, unaltered
    virtual std::string Porta() = 0;    // edPorta, unaltered
    // Sets memTexto's text; when it differs, the change event runs
    // AtualizarCodigo before this returns, and its failure passes out.
    virtual void DefinirMemTexto(const std::string& texto) = 0;
    virtual void AtualizarCodigo() = 0;
    virtual void Repaint() = 0;
    virtual void Refresh() = 0;
    virtual void ProcessMessages() = 0;
    // The one symbol object of the window's preview.
    virtual TZintBarcode& Barcode() = 0;
    // The folder of the program's file, ending in a separator.
    virtual std::string PastaDoPrograma() = 0;
    // What shows the run's progress; by default nothing does.
    virtual TProgressoDoLote& ProgressoDoLote();
};

// What AtualizarCodigo reads and writes in the window.
class TJanelaDoCodigo {
public:
    virtual ~TJanelaDoCodigo() = default;

    virtual int IndiceDoTipo() = 0;     // cbTipo's selected index, -1 for none
    virtual std::string MemTexto() = 0; // memTexto's text
    // Moves the keyboard focus into memTexto (raises when it cannot).
    virtual void FocarMemTexto() = 0;
    // The one symbol object of the window's preview.
    virtual TZintBarcode& Barcode() = 0;
};

// The body of btnGerarLoteClick.
void GerarLote(TJanelaDoLote& janela);

// One image of a run, attendance number n: its URL and file name, memTexto
// set to the URL, AtualizarCodigo, the repaint and refresh, the pending
// messages, the rendering into the run's bitmap and the file, written whole
// into the run's output folder.
void GerarImagem(TJanelaDoLote& janela, TBitmap& bitmap, vcl::TWholeFileFolder& saida,
                 std::int32_t unidade, std::int32_t atendimento);

// The body of AtualizarCodigo: applies the type choice and memTexto to the
// symbol object.
void AtualizarCodigo(TJanelaDoCodigo& janela);

// The image file of attendance number n (its URL: UrlDoAtendimento).
std::string ArquivoDoAtendimento(const std::string& pastaSaida, const std::string& dominio,
                                 std::int32_t unidade, std::int32_t atendimento);
