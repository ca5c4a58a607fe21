// The sheet program's entry: the runtime's and funcoes2's start steps (COM
// for the shell, the format settings), the window layer's boxes, then the
// job with the command line, read as UTF-16 and handed on in UTF-8.
#include "folha/Folha.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/AppState.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/Runtime.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/MessageDialogs.h"

#include <memory>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

constexpr char kTitle[] = "Orvandel - Brisolt - Mesavia 1.0 - Folha de impressão";

struct TLiberarArgumentos {
    void operator()(LPWSTR* argumentos) const noexcept { LocalFree(argumentos); }
};

// The command line's arguments after the program's name, in UTF-8.
std::vector<std::string> Argumentos() {
    int quantidade = 0;
    const std::unique_ptr<LPWSTR, TLiberarArgumentos> lista(
        CommandLineToArgvW(GetCommandLineW(), &quantidade));
    std::vector<std::string> argumentos;
    for (int i = 1; lista && i < quantidade; ++i)
        argumentos.push_back(vcl::WideToUtf8(lista.get()[i]));
    return argumentos;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vcl::SetApplicationTitle(kTitle);
    int codigo = kFolhaPronta;
    const int inicio = vcl::RunProgram(
        {
            {"System", [] { vcl::FormatSettings() = vcl::LocaleFormatSettings(); }, {}},
            {"funcoes2", funcoes2Initialization, funcoes2Finalization},
            {"Dialogs", [] { vcl::SetDefaultMessageBoxPresenter(&vcl::WindowMessageBoxes()); },
             [] { vcl::SetDefaultMessageBoxPresenter(nullptr); }},
        },
        [&] {
            codigo = ExecutarFolha(Argumentos(),
                                   PastaDoCaminho(vcl::WideToUtf8(vcl::WideProgramFileName())));
        });
    return inicio != 0 ? inicio : codigo;
}
