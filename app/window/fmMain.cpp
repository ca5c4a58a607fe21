/*
 * Connects the main window to its stored description and to the code that draws symbols and runs
 * batches. Reading the description fills the component fields through BindField and finds event
 * handlers by name through MethodAddress. The handlers hold no logic of their own: they pass the
 * window itself to AtualizarCodigo or GerarLote, or show the symbol's data.
 */
#include "app/window/fmMain.h"

#include "app/window/ProgressoNaJanela.h"
#include "vcl/core/Dialogs.h"
#include "vcl/window/FormReader.h"

#include <utility>

namespace {

const vcl::THandlerEntry<T_fmMain> kHandlers[] = {
    {"btnLerClick", &T_fmMain::btnLerClick},
    {"btnGerarClick", &T_fmMain::btnGerarClick},
    {"cbTipoChange", &T_fmMain::cbTipoChange},
    {"memTextoChange", &T_fmMain::memTextoChange},
    {"btnGerarLoteClick", &T_fmMain::btnGerarLoteClick},
};

} // namespace

T_fmMain::T_fmMain(vcl::TComponent* owner)
    : vcl::TForm(owner), pastaDoPrograma_(vcl::ExtractFilePath(vcl::ProgramFileName())),
      progressoDoLote_(std::make_unique<TProgressoNaJanela>(Handle())) {
    // The class is registered before the description is read, because qrCode is created from it by
    // class name.
    vcl::RegisterComponentClass<TZintBarcodeComponent>("TZintBarcodeComponent");
    vcl::ReadComponentResource(*this, kDescricaoDoFmMain);
    // Checked right after reading, since the handlers and accessors use the fields without testing
    // them for null.
    ConferirCampos();
    SetIconResource(kIconeDoFmMain);
}

void T_fmMain::btnLerClick(vcl::TPersistent*) {
    vcl::ShowMessage(vcl::WideToAnsi(qrCode->Barcode().Data()));
}

void T_fmMain::btnGerarClick(vcl::TPersistent*) {
    AtualizarCodigo();
}

void T_fmMain::cbTipoChange(vcl::TPersistent*) {
    AtualizarCodigo();
}

void T_fmMain::memTextoChange(vcl::TPersistent*) {
    AtualizarCodigo();
}

void T_fmMain::btnGerarLoteClick(vcl::TPersistent*) {
    GerarLote(*this);
}

// The "::" in the body selects the free function; the bare name would find this method, which
// takes no argument.
void T_fmMain::AtualizarCodigo() {
    ::AtualizarCodigo(*this);
}

void T_fmMain::ProcessMessages() {
    // Without an application object there is no queue to serve, and the call does nothing.
    if (vcl::Application != nullptr)
        vcl::Application->ProcessMessages();
}

vcl::TNotifyEvent T_fmMain::MethodAddress(std::string_view name) {
    if (vcl::TNotifyEvent handler = vcl::FindHandler(*this, kHandlers, name))
        return handler;
    // Names outside the table are left to the base class.
    return vcl::TForm::MethodAddress(name);
}

void T_fmMain::BindField(std::string_view name, vcl::TComponent& component) {
    T_FMMAIN_CAMPOS(VCL_BIND_FIELD)
}

// A description that lacks a component would leave a field empty.
void T_fmMain::ConferirCampos() const {
    vcl::CheckFieldsBound({T_FMMAIN_CAMPOS(VCL_FIELD_ADDRESS)}, "T_fmMain");
}
