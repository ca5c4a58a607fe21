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

class T_fmMain : public vcl::TForm, public TLoteHost, public TCodigoHost {
public:
    explicit T_fmMain(vcl::TComponent* owner);

    const char* ClassName() const noexcept override { return "T_fmMain"; }

    // The components, in the order of the window description's fields: the
    // one list of them, from which the fields are declared, bound and checked.
#define T_FMMAIN_FIELDS(FIELD)                                                                     \
    FIELD(vcl::TGroupBox, GroupBox1)                                                               \
    FIELD(TZintBarcodeComponent, qrCode)                                                           \
    FIELD(vcl::TMemo, memTexto)                                                                    \
    FIELD(vcl::TButton, btnGerar)                                                                  \
    FIELD(vcl::TButton, btnLer)                                                                    \
    FIELD(vcl::TComboBox, cbTipo)                                                                  \
    FIELD(vcl::TGroupBox, GroupBox2)                                                               \
    FIELD(vcl::TLabel, Label1)                                                                     \
    FIELD(vcl::TEdit, edDominio)                                                                   \
    FIELD(vcl::TSpinEdit, speAtIni)                                                                \
    FIELD(vcl::TSpinEdit, speAtFim)                                                                \
    FIELD(vcl::TLabel, Label2)                                                                     \
    FIELD(vcl::TLabel, Label3)                                                                     \
    FIELD(vcl::TSpinEdit, speQtdMax)                                                               \
    FIELD(vcl::TLabel, Label4)                                                                     \
    FIELD(vcl::TButton, btnGerarLote)                                                              \
    FIELD(vcl::TSpinEdit, speUnidade)                                                              \
    FIELD(vcl::TLabel, Label5)                                                                     \
    FIELD(vcl::TLabel, Label6)                                                                     \
    FIELD(vcl::TEdit, edPorta)                                                                     \
    FIELD(vcl::TLabel, Label7)
#define T_FMMAIN_DECLARE_FIELD(Type, name) Type* name = nullptr;
    T_FMMAIN_FIELDS(T_FMMAIN_DECLARE_FIELD)
#undef T_FMMAIN_DECLARE_FIELD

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
    int TipoIndex() override {
        return cbTipo->ItemIndex();
    }
    std::string MemTexto() override {
        return memTexto->Text();
    }
    void SetMemTexto(const std::string& text) override {
        memTexto->SetText(text);
    }
    void FocusMemTexto() override {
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
    std::string ProgramFolder() override {
        return programFolder_;
    }
    // While a run makes its images: the busy pointer over the program's
    // windows and the progress on the taskbar button, updated at most every
    // 100 ms (TWindowRunProgress).
    TRunProgress& RunProgress() override {
        return *runProgress_;
    }
    // Puts another in its place and gives back the one it replaces.
    std::unique_ptr<TRunProgress> SetRunProgress(std::unique_ptr<TRunProgress> progress) {
        runProgress_.swap(progress);
        return progress;
    }
    // The folder that the batch writes beside; the program's own by default.
    void SetProgramFolder(std::string folder) {
        programFolder_ = std::move(folder);
    }

    vcl::TNotifyEvent MethodAddress(std::string_view name) override;
    void BindField(std::string_view name, vcl::TComponent& component) override;

private:
    void CheckFields() const;

    std::string programFolder_;
    std::unique_ptr<TRunProgress> runProgress_;
};

// The names of the window's resources.
inline constexpr char kFmMainDescription[] = "T_FMMAIN";
inline constexpr char kFmMainIcon[] = "WINDOWICON";
