#include "app/window/fmMain.h"

#include "app/window/WindowRunProgress.h"
#include "vcl/core/Dialogs.h"
#include "vcl/window/FormReader.h"

#include <utility>

namespace {

using THandler = void (T_fmMain::*)(vcl::TPersistent*);

const std::pair<const char*, THandler> kHandlers[] = {
    {"btnLerClick", &T_fmMain::btnLerClick},
    {"btnGerarClick", &T_fmMain::btnGerarClick},
    {"cbTipoChange", &T_fmMain::cbTipoChange},
    {"memTextoChange", &T_fmMain::memTextoChange},
    {"btnGerarLoteClick", &T_fmMain::btnGerarLoteClick},
};

} // namespace

T_fmMain::T_fmMain(vcl::TComponent* owner)
    : vcl::TForm(owner), programFolder_(vcl::ExtractFilePath(vcl::ProgramFileName())),
      runProgress_(std::make_unique<TWindowRunProgress>(Handle())) {
    vcl::RegisterComponentClass<TZintBarcodeComponent>("TZintBarcodeComponent");
    ReadDescription(kFmMainDescription);
    CheckFields();
    SetIconResource(kFmMainIcon);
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

void T_fmMain::AtualizarCodigo() {
    ::AtualizarCodigo(*this);
}

void T_fmMain::ProcessMessages() {
    if (vcl::Application != nullptr)
        vcl::Application->ProcessMessages();
}

vcl::TNotifyEvent T_fmMain::MethodAddress(std::string_view name) {
    for (const auto& [handlerName, handler] : kHandlers) {
        if (name == handlerName)
            return [this, handler](vcl::TPersistent* sender) { (this->*handler)(sender); };
    }
    return vcl::TForm::MethodAddress(name);
}

void T_fmMain::BindField(std::string_view name, vcl::TComponent& component) {
    auto bind = [&]<class T>(T*& field, const char* fieldName) {
        if (name != fieldName)
            return false;
        field = dynamic_cast<T*>(&component);
        if (field == nullptr)
            throw vcl::EReadError(vcl::Format("Field %s of the wrong class", fieldName));
        return true;
    };
#define T_FMMAIN_BIND_FIELD(Type, field)                                                           \
    if (bind(field, #field))                                                                       \
        return;
    T_FMMAIN_FIELDS(T_FMMAIN_BIND_FIELD)
#undef T_FMMAIN_BIND_FIELD
}

// A description that lacks a component would leave a field empty.
void T_fmMain::CheckFields() const {
    const void* const fields[] = {
#define T_FMMAIN_FIELD_ADDRESS(Type, field) field,
        T_FMMAIN_FIELDS(T_FMMAIN_FIELD_ADDRESS)
#undef T_FMMAIN_FIELD_ADDRESS
    };
    for (const void* field : fields) {
        if (field == nullptr)
            throw vcl::EReadError("The window description lacks a component of T_fmMain");
    }
}
