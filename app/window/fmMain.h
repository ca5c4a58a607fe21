// The program's only window, T_fmMain.
//
// How a click becomes a file: "Gerar Lote" (btnGerarLote) calls
// btnGerarLoteClick, which runs the batch GerarLote (app/Lote.h) with this
// window as its host. For every attendance number the batch sets the hidden
// text box memTexto to the number's URL; its change event runs
// AtualizarCodigo, which writes the type choice (cbTipo) and the text into
// the symbol object of the display control qrCode. The batch then renders
// that symbol object into a bitmap and saves it as a BMP file in the folder
// QRCodes beside the program, and at the end opens the folder in the shell.
//
// The window's components, their places and settings (the symbol settings of
// qrCode included) come from its stored description (app/window/fmMain.txt, the
// resource T_FMMAIN); the fields below are bound to them by name.
#pragma once

#include "app/Lote.h"
#include "vcl/window/Forms.h"
#include "vcl/window/Spin.h"
#include "vcl/window/StdCtrls.h"
#include "zint/window/uZintBarcodeComponent.h"

#include <memory>
#include <string>

class T_fmMain : public vcl::TForm, public TJanelaDoLote, public TJanelaDoCodigo {
public:
    explicit T_fmMain(vcl::TComponent* owner);

    const char* ClassName() const noexcept override { return "T_fmMain"; }

    // The components, in the order of the window description's fields: the
    // one list of them, from which the fields are declared, bound and checked.
#define T_FMMAIN_CAMPOS(CAMPO)                                                                     \
    CAMPO(vcl::TGroupBox, GroupBox1)                                                               \
    CAMPO(TZintBarcodeComponent, qrCode)                                                           \
    CAMPO(vcl::TMemo, memTexto)                                                                    \
    CAMPO(vcl::TButton, btnGerar)                                                                  \
    CAMPO(vcl::TButton, btnLer)                                                                    \
    CAMPO(vcl::TComboBox, cbTipo)                                                                  \
    CAMPO(vcl::TGroupBox, GroupBox2)                                                               \
    CAMPO(vcl::TLabel, Label1)                                                                     \
    CAMPO(vcl::TEdit, edDominio)                                                                   \
    CAMPO(vcl::TSpinEdit, speAtIni)                                                                \
    CAMPO(vcl::TSpinEdit, speAtFim)                                                                \
    CAMPO(vcl::TLabel, Label2)                                                                     \
    CAMPO(vcl::TLabel, Label3)                                                                     \
    CAMPO(vcl::TSpinEdit, speQtdMax)                                                               \
    CAMPO(vcl::TLabel, Label4)                                                                     \
    CAMPO(vcl::TButton, btnGerarLote)                                                              \
    CAMPO(vcl::TSpinEdit, speUnidade)                                                              \
    CAMPO(vcl::TLabel, Label5)                                                                     \
    CAMPO(vcl::TLabel, Label6)                                                                     \
    CAMPO(vcl::TEdit, edPorta)                                                                     \
    CAMPO(vcl::TLabel, Label7)
    T_FMMAIN_CAMPOS(VCL_DECLARE_FIELD)

    void btnLerClick(vcl::TPersistent* sender);
    void btnGerarClick(vcl::TPersistent* sender);
    void cbTipoChange(vcl::TPersistent* sender);
    void memTextoChange(vcl::TPersistent* sender);
    void btnGerarLoteClick(vcl::TPersistent* sender);

    // Applies the type choice and memTexto's text to qrCode's symbol object.
    void AtualizarCodigo() override;

    // What the batch reads and drives.
    std::int32_t Unidade() override {
        return speUnidade->Value();
    }
    std::int32_t AtIni() override {
        return speAtIni->Value();
    }
    std::int32_t AtFim() override {
        return speAtFim->Value();
    }
    std::int32_t QtdMax() override {
        return speQtdMax->Value();
    }
    std::string Dominio() override {
        return edDominio->Text();
    }
    std::string Porta() override {
        return edPorta->Text();
    }
    int IndiceDoTipo() override {
        return cbTipo->ItemIndex();
    }
    std::string MemTexto() override {
        return memTexto->Text();
    }
    void DefinirMemTexto(const std::string& texto) override {
        memTexto->SetText(texto);
    }
    void FocarMemTexto() override {
        memTexto->SetFocus();
    }
    // The window redraws itself: what the system holds as invalid in it and
    // its children, changed or uncovered. What a run changes lies under the
    // hidden panel (memTexto, qrCode), which nobody sees, so redrawing the
    // unchanged rest would only cost round trips to the window server.
    void Repaint() override {
        Update();
    }
    void Refresh() override {
        Update();
    }
    void ProcessMessages() override;
    TZintBarcode& Barcode() override {
        return qrCode->Barcode();
    }
    std::string PastaDoPrograma() override {
        return pastaDoPrograma_;
    }
    // While a run makes its images: the busy pointer over the program's
    // windows and the progress on the taskbar button, updated at most every
    // 100 ms (TProgressoNaJanela).
    TProgressoDoLote& ProgressoDoLote() override {
        return *progressoDoLote_;
    }
    // Puts another in its place and gives back the one it replaces.
    std::unique_ptr<TProgressoDoLote>
    TrocarProgressoDoLote(std::unique_ptr<TProgressoDoLote> progresso) {
        progressoDoLote_.swap(progresso);
        return progresso;
    }
    // The folder that the batch writes beside; the program's own by default.
    void DefinirPastaDoPrograma(std::string pasta) {
        pastaDoPrograma_ = std::move(pasta);
    }

    vcl::TNotifyEvent MethodAddress(std::string_view name) override;
    void BindField(std::string_view name, vcl::TComponent& component) override;

private:
    void ConferirCampos() const;

    std::string pastaDoPrograma_;
    std::unique_ptr<TProgressoDoLote> progressoDoLote_;
};

// The names of the window's resources.
inline constexpr char kDescricaoDoFmMain[] = "T_FMMAIN";
inline constexpr char kIconeDoFmMain[] = "WINDOWICON";
