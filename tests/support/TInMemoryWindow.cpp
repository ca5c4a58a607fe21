/*
 * Stands in for the window with plain text fields, so that batches and code updates run without
 * controls on screen. The number getters parse those fields on each call, and a text change leads
 * through MemTextoChange to the free function AtualizarCodigo.
 */
#include "tests/support/TInMemoryWindow.h"

#include "atendimento/SimboloDaJanela.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "vcl/core/SysUtils.h"
#include "zint/uZintBarcode.h"

#include <stdexcept>
#include <utility>

namespace {

std::unique_ptr<TZintBarcode> BarcodeLikeTheWindow() {
    auto barcode = std::make_unique<TZintBarcode>();
    ConfigurarComoAJanela(*barcode);
    return barcode;
}

} // namespace

TInMemoryWindow::TInMemoryWindow(std::string programFolder)
    : programFolder(std::move(programFolder)), ownBarcode_(BarcodeLikeTheWindow()),
      barcode_(*ownBarcode_) {}

// Takes the caller's barcode as it is, without applying ConfigurarComoAJanela.
TInMemoryWindow::TInMemoryWindow(std::string programFolder, TZintBarcode& barcode)
    : programFolder(std::move(programFolder)), barcode_(barcode) {}

TInMemoryWindow::~TInMemoryWindow() = default;

void TInMemoryWindow::RunBatch(std::int32_t unit, std::int32_t first, std::int32_t last) {
    unidade = std::to_string(unit);
    atIni = std::to_string(first);
    atFim = std::to_string(last);
    // Both recorders are created before GerarLote and live until the failures have been read; the
    // first failure becomes the exception.
    TRecordingMessageBoxes boxes;
    TRecordingShellOpener shell;
    GerarLote(*this);
    for (const std::string& failure : boxes.Failures())
        throw std::runtime_error("the batch failed: " + failure);
}

// The minimums of speUnidade, speAtIni, speAtFim and speQtdMax.
std::int32_t TInMemoryWindow::Unidade() {
    // Text that is not a number gives the default, so an empty field reads as 0 here and as 1 in
    // the others.
    return vcl::StrToIntDef(unidade, 0);
}
std::int32_t TInMemoryWindow::AtIni() {
    return vcl::StrToIntDef(atIni, 1);
}
std::int32_t TInMemoryWindow::AtFim() {
    return vcl::StrToIntDef(atFim, 1);
}
std::int32_t TInMemoryWindow::QtdMax() {
    return vcl::StrToIntDef(qtdMax, 1);
}

void TInMemoryWindow::DefinirMemTexto(const std::string& text) {
    if (text == memTexto)
        return;
    // Stored before the change step, which has to see the new text; setting an equal text triggers
    // nothing.
    memTexto = text;
    MemTextoChange();
}

void TInMemoryWindow::AtualizarCodigo() {
    ::AtualizarCodigo(*this);
}

void TInMemoryWindow::MemTextoChange() {
    AtualizarCodigo();
}
