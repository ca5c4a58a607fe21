// The sheet program's entry: the runtime's and funcoes2's start steps (COM
// for the shell, the format settings), the window layer's boxes, then the
// window or the job with the command line, read as UTF-16 and handed on in
// UTF-8. Started with no argument or with one folder (a double-click, or a
// folder dropped on the program's icon) it opens its window; any option runs
// without it, for scripts and shortcuts.
#include "folha/Folha.h"
#include "folha/window/fmFolha.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/AppState.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/Runtime.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"
#include "vcl/window/MessageDialogs.h"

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

// The program's folder, with its separator, in UTF-8.
std::string PastaDoPrograma() {
    const std::wstring programa = vcl::WideProgramFileName();
    return vcl::WideToUtf8(programa.substr(0, programa.find_last_of(L"\\/:") + 1));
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
            {"Dialogs", [] { vcl::SetDefaultMessageBoxPresenter(&vcl::WindowMessageBoxes()); },
             [] { vcl::SetDefaultMessageBoxPresenter(nullptr); }},
        },
        [&] {
            const std::vector<std::string> argumentos = Argumentos();
            const std::string pastaDoPrograma = PastaDoPrograma();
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
