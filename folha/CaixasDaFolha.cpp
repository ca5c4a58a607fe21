/*
 * Builds the error and notice boxes, passing both through one helper that marks their text as
 * UTF-8, and hands them to vcl::ShowBox; only the error box has its caption replaced.
 */
#include "folha/CaixasDaFolha.h"

#include <utility>

namespace {

vcl::TMessageBox EmUtf8(vcl::TMessageBox caixa) {
    caixa.utf8 = true;
    return caixa;
}

} // namespace

vcl::TMessageBox CaixaDeErro(std::string texto) {
    vcl::TMessageBox caixa = EmUtf8(vcl::ErrorBox(std::move(texto)));
    caixa.caption = "Erro";
    return caixa;
}

vcl::TMessageBox CaixaDeAviso(std::string texto) {
    return EmUtf8(vcl::PlainMessageBox(std::move(texto)));
}

void MostrarErro(std::string texto) {
    vcl::ShowBox(CaixaDeErro(std::move(texto)));
}

void MostrarAviso(std::string texto) {
    vcl::ShowBox(CaixaDeAviso(std::move(texto)));
}
