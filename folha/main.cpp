// The sheet program's entry: the runtime's and funcoes2's start steps (COM
// for the shell, the format settings), then the job with the command line.
#include "folha/Folha.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/AppState.h"
#include "vcl/core/Runtime.h"
#include "vcl/core/SysUtils.h"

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

// The command line's arguments after the program's name, in the ANSI code page.
std::vector<std::string> Argumentos() {
    int quantidade = 0;
    const std::unique_ptr<LPWSTR, TLiberarArgumentos> lista(
        CommandLineToArgvW(GetCommandLineW(), &quantidade));
    std::vector<std::string> argumentos;
    for (int i = 1; lista && i < quantidade; ++i)
        argumentos.push_back(vcl::WideToAnsi(lista.get()[i]));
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
        },
        [&] {
            codigo = ExecutarFolha(Argumentos(), vcl::ExtractFilePath(vcl::ProgramFileName()));
        });
    return inicio != 0 ? inicio : codigo;
}
