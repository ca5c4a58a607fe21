/*
 * Builds a single symbol object from the window description that the assembler places in read-only
 * data, and hands its settings to other symbol objects.
 */
#include "atendimento/SimboloDaJanela.h"

#include "vcl/core/FormText.h"
#include "zint/uZintBarcode.h"

#include <cstdint>
#include <memory>
#include <string_view>

// The window's description, its bytes as the window's resource holds them;
// the build names the file (MESAVIA_DESCRICAO_DA_JANELA).
asm(".section .rdata,\"dr\"\n"
    ".globl _mesaviaDescricaoDaJanelaInicio\n"
    "_mesaviaDescricaoDaJanelaInicio:\n"
    ".incbin \"" MESAVIA_DESCRICAO_DA_JANELA "\"\n"
    ".globl _mesaviaDescricaoDaJanelaFim\n"
    "_mesaviaDescricaoDaJanelaFim:\n"
    ".text\n");
// The labels carry the underscore that 32-bit Windows puts before C names, which extern "C"
// matches.
extern "C" const char mesaviaDescricaoDaJanelaInicio[];
extern "C" const char mesaviaDescricaoDaJanelaFim[];

const TZintBarcode& SimboloDaJanela() {
    static const std::unique_ptr<TZintBarcode> simbolo = [] {
        auto lido = std::make_unique<TZintBarcode>();
        // .incbin adds no terminating zero, so the length is the distance between the two labels.
        vcl::ReadPublishedObjectText(
            std::string_view(mesaviaDescricaoDaJanelaInicio,
                             static_cast<std::size_t>(mesaviaDescricaoDaJanelaFim -
                                                      mesaviaDescricaoDaJanelaInicio)),
            "qrCode", "Barcode", *lido);
        return lido;
    }();
    return *simbolo;
}

// The first call, here or above, does the reading.
void ConfigurarComoAJanela(TZintBarcode& simbolo) {
    simbolo.Assign(&SimboloDaJanela());
}
