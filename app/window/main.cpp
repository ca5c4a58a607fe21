// The program's entry: the units' start steps in their order, the window and
// its message loop, then the stop steps in reverse.
#include "app/window/fmMain.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/Runtime.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"
#include "zint/uZintInterface.h"

#include "Product.h"

#include <windows.h>

namespace {

constexpr char kTitulo[] = MESAVIA_TITLE;

void AdotarFormatosRegionais() {
    vcl::FormatSettings() = vcl::LocaleFormatSettings();
}

void ExecutarJanelaPrincipal() {
    vcl::Application->Initialize();
    vcl::Application->SetTitle(kTitulo);
    vcl::Application->CreateForm<T_fmMain>();
    vcl::Application->Run();
    // The window and all it owns go before the units stop.
    vcl::Application->DestroyMainForm();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return vcl::RunProgram(
        {
            {"System", AdotarFormatosRegionais, {}},
            {"Forms", vcl::FormsInitialization, vcl::FormsFinalization},
            {"uZintInterface", uZintInterfaceInitialization, uZintInterfaceFinalization},
            {"funcoes2", IniciarFuncoes2, FinalizarFuncoes2},
            {"fmMain", {}, {}},
        },
        ExecutarJanelaPrincipal);
}
