// Batches written by the batch's own code (GerarLote) outside the window:
// a host with the window's symbol settings, the question answered No and no
// file browser opened. The sheet program's tests and benchmark make their
// input images with it.
#pragma once

#include "app/Lote.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "tests/support/WindowSymbolSettings.h"
#include "vcl/core/Graphics.h"
#include "vcl/core/SysUtils.h"
#include "zint/uZintBarcode.h"

#include <cstdint>
#include <stdexcept>
#include <string>

class TLoteDeTeste final : public TJanelaDoLote, public TJanelaDoCodigo {
public:
    // programFolder ends in a separator; the images go to its QRCodes folder.
    explicit TLoteDeTeste(std::string programFolder) : programFolder_(std::move(programFolder)) {
        ConfigureLikeTheWindow(barcode_);
    }

    // One run of "Gerar Lote" for the numbers primeiro to ultimo; raises when
    // the batch reported a failure in a box.
    void Gerar(std::int32_t unidade, std::int32_t primeiro, std::int32_t ultimo) {
        unidade_ = unidade;
        primeiro_ = primeiro;
        ultimo_ = ultimo;
        TRecordingMessageBoxes boxes;
        TRecordingShellOpener shell;
        GerarLote(*this);
        for (const std::string& failure : boxes.Failures())
            throw std::runtime_error("the batch failed: " + failure);
    }

    std::string dominio = "www.example.com";
    std::string porta = "8682";
    int tipo = 1; // 0 AZTEC, 1 QRCODE

    std::int32_t Unidade() override { return unidade_; }
    std::int32_t AtIni() override { return primeiro_; }
    std::int32_t AtFim() override { return ultimo_; }
    std::int32_t QtdMax() override { return 1000000; }
    std::string Dominio() override { return dominio; }
    std::string Porta() override { return porta; }
    int IndiceDoTipo() override { return tipo; }
    std::string MemTexto() override { return memTexto_; }
    void DefinirMemTexto(const std::string& text) override {
        if (text == memTexto_)
            return;
        memTexto_ = text;
        AtualizarCodigo();
    }
    void FocarMemTexto() override {}
    void AtualizarCodigo() override { ::AtualizarCodigo(*this); }
    void Repaint() override {}
    void Refresh() override {}
    void ProcessMessages() override {}
    TZintBarcode& Barcode() override { return barcode_; }
    std::string PastaDoPrograma() override { return programFolder_; }

private:
    std::string programFolder_;
    std::int32_t unidade_ = 1, primeiro_ = 1, ultimo_ = 1;
    std::string memTexto_;
    TZintBarcode barcode_;
};
