// The main window as the batch sees it (TJanelaDoLote, TJanelaDoCodigo),
// held in memory: the window's fields as the texts they hold, memTexto whose
// change event runs AtualizarCodigo as the window's does, and a symbol object
// with the window's settings. The batch's tests extend it to record what the
// batch does and the benchmarks to sample memory; the sheet program's tests
// and benchmarks make their input images with it.
#pragma once

#include "app/Lote.h"

#include <cstdint>
#include <memory>
#include <string>

class TZintBarcode;

class TInMemoryWindow : public TJanelaDoLote, public TJanelaDoCodigo {
public:
    // programFolder ends in a separator; the images go to its QRCodes
    // folder. The symbol object is the host's own.
    explicit TInMemoryWindow(std::string programFolder);
    // The host drives barcode, which the caller keeps and has set up.
    TInMemoryWindow(std::string programFolder, TZintBarcode& barcode);
    ~TInMemoryWindow() override;

    // One run of "Gerar Lote" for the numbers first to last, the question
    // answered No and no file browser opened; raises when the batch reported
    // a failure in a box.
    void RunBatch(std::int32_t unit, std::int32_t first, std::int32_t last);

    // The texts of the window's fields, the number fields read as the
    // window's read theirs (a text that is no number gives the field's
    // minimum).
    std::string unidade = "1", atIni = "1", atFim = "1", qtdMax = "1000000";
    std::string dominio = "www.example.com";
    std::string porta = "8682";
    int tipo = 1; // cbTipo: 0 AZTEC, 1 QRCODE
    std::string memTexto;
    std::string programFolder;

    std::int32_t Unidade() override;
    std::int32_t AtIni() override;
    std::int32_t AtFim() override;
    std::int32_t QtdMax() override;
    std::string Dominio() override { return dominio; }
    std::string Porta() override { return porta; }
    int IndiceDoTipo() override { return tipo; }
    std::string MemTexto() override { return memTexto; }
    // The same text raises no change event.
    void DefinirMemTexto(const std::string& text) final;
    void FocarMemTexto() override {}
    void AtualizarCodigo() override;
    void Repaint() override {}
    void Refresh() override {}
    void ProcessMessages() override {}
    TZintBarcode& Barcode() override { return barcode_; }
    std::string PastaDoPrograma() override { return programFolder; }

protected:
    // memTexto's change event: AtualizarCodigo, as in the window.
    virtual void MemTextoChange();

private:
    std::unique_ptr<TZintBarcode> ownBarcode_;
    TZintBarcode& barcode_;
};
