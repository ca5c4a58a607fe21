// The sheet program's entry: the runtime's and funcoes2's start steps (COM
// for the shell, the format settings), then the window or the job with the
// command line. Started with no argument or with one folder (a double-click,
// or a folder dropped on the program's icon) it opens its window; any
// option runs without it, for scripts and shortcuts.
#include "folha/Folha.h"
#include "folha/window/fmFolha.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/AppState.h"
#include "vcl/core/Runtime.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

constexpr char kTitle[] = "Orvandel - Brisolt - Mesavia 1.0 - Folha de impressão";
// The program's icon (mesavia-folha.rc), which its window shows too.
constexpr char kIconeDoPrograma[] = "MAINICON";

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

bool AbreAJanela(const std::vector<std::string>& argumentos) {
    return argumentos.size() <= 1 &&
           std::none_of(argumentos.begin(), argumentos.end(),
                        [](const std::string& argumento) { return argumento.starts_with("--"); });
}

// The GUI unit's steps around the window's run.
class TUnidadeDaJanela {
public:
    TUnidadeDaJanela() { vcl::FormsInitialization(); }
    ~TUnidadeDaJanela() { vcl::FormsFinalization(); }
    TUnidadeDaJanela(const TUnidadeDaJanela&) = delete;
    TUnidadeDaJanela& operator=(const TUnidadeDaJanela&) = delete;
};

// The window until the operator closes it.
int ExecutarJanela(const std::string& pastaDoPrograma, const std::optional<std::string>& pasta) {
    const TUnidadeDaJanela unidade;
    vcl::Application->Initialize();
    vcl::Application->SetTitle(kTitle);
    T_fmFolha& janela = vcl::Application->CreateForm<T_fmFolha>();
    janela.SetIconResource(kIconeDoPrograma);
    janela.Iniciar(pastaDoPrograma, pasta);
    vcl::Application->Run();
    // The window and all it owns go before the unit stops.
    vcl::Application->DestroyMainForm();
    return kFolhaPronta;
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
            const std::vector<std::string> argumentos = Argumentos();
            const std::string pastaDoPrograma = vcl::ExtractFilePath(vcl::ProgramFileName());
            if (!AbreAJanela(argumentos)) {
                codigo = ExecutarFolha(argumentos, pastaDoPrograma);
                return;
            }
            codigo = ExecutarJanela(pastaDoPrograma, argumentos.empty()
                                                         ? std::nullopt
                                                         : std::optional(argumentos.front()));
        });
    return inicio != 0 ? inicio : codigo;
}
