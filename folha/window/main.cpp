// The sheet program's entry: the runtime's and funcoes2's start steps (COM
// for the shell, the format settings), the window layer's boxes, then the
// window or the job with the command line, read as UTF-16 and handed on in
// UTF-8. Started with no argument or with one folder (a double-click, or a
// folder dropped on the program's icon) it opens its window; any option runs
// without it, for scripts and shortcuts.
#include "folha/Folha.h"
#include "folha/OpcoesDaFolha.h"
#include "folha/window/fmFolha.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/AppState.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/Runtime.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"
#include "vcl/window/MessageDialogs.h"

#include "Product.h"

#include <optional>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

constexpr char kTitulo[] = MESAVIA_TITLE " - Folha de impressão";
// The program's icon (mesavia-folha.rc), which its window shows too.
constexpr char kIconeDoPrograma[] = "MAINICON";

// The command line's arguments after the program's name, in UTF-8.
std::vector<std::string> Argumentos() {
    int quantidade = 0;
    const vcl::TScopedHandle<LPWSTR*, LocalFree> lista(
        CommandLineToArgvW(GetCommandLineW(), &quantidade));
    std::vector<std::string> argumentos;
    for (int i = 1; lista && i < quantidade; ++i)
        argumentos.push_back(vcl::WideToUtf8(lista.Get()[i]));
    return argumentos;
}

// No argument, or one that the options read as the folder: every option,
// a bad one included, is the command line's.
bool AbreAJanela(const std::vector<std::string>& argumentos) {
    if (argumentos.empty())
        return true;
    try {
        return argumentos.size() == 1 && LerOpcoes(argumentos).pasta.has_value();
    } catch (const EOpcaoInvalida&) {
        // The command line's run tells it.
        return false;
    }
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
    vcl::Application->SetTitle(kTitulo);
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
    vcl::SetApplicationTitle(kTitulo);
    int codigo = kFolhaPronta;
    const int inicio = vcl::RunProgram(
        {
            {"System", [] { vcl::FormatSettings() = vcl::LocaleFormatSettings(); }, {}},
            {"funcoes2", IniciarFuncoes2, FinalizarFuncoes2},
            {"Dialogs", [] { vcl::SetDefaultMessageBoxPresenter(&vcl::WindowMessageBoxes()); },
             [] { vcl::SetDefaultMessageBoxPresenter(nullptr); }},
        },
        [&] {
            const std::vector<std::string> argumentos = Argumentos();
            const std::string pastaDoPrograma =
                PastaDoCaminho(vcl::WideToUtf8(vcl::WideProgramFileName()));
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
