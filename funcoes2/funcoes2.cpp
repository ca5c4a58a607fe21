#include "funcoes2/funcoes2.h"

#include "vcl/core/AppState.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/SysUtils.h"

#include <string_view>
#include <utility>

#include <objbase.h>
#include <shellapi.h>

namespace {

TShellOpener& ShellOpener() {
    static TShellOpener opener = &ShellExecuteA;
    return opener;
}

// Whether the start step's CoInitialize has to be balanced at the end.
bool comInitialized = false;

} // namespace

std::string SubstituirTexto(std::string text, const std::string& find,
                            const std::string& replacement) {
    // Positions count from 1, as i walks from the last character to the first.
    const std::size_t length = find.size();
    std::size_t i = text.size();
    while (i > 0) {
        if (vcl::SameText(std::string_view(text).substr(i - 1, length), find))
            text.replace(i - 1, length, replacement);
        --i;
        if (i > text.size())
            i = text.size();
    }
    return text;
}

void AbrirNoShell(const std::string& path) {
    const std::string message = MensagemDoShell(ExecutarNoShell(nullptr, path));
    if (!message.empty())
        vcl::ShowErrorBox(message);
}

INT_PTR ExecutarNoShell(LPCSTR operation, const std::string& path) {
    const HINSTANCE result = ShellOpener()(vcl::ApplicationWindow(), operation, path.c_str(),
                                           nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result);
}

std::string MensagemDoShell(INT_PTR result) {
    switch (result) {
    case SE_ERR_FNF:
        return "O arquivo especificado não foi encontrado.";
    case SE_ERR_PNF:
        return "O caminho especificado não foi encontrado.";
    case SE_ERR_ACCESSDENIED:
        return "O sistema operacional não permitiu o acesso ao arquivo.";
    case SE_ERR_OOM:
        return "Não foi possivel reservar memória para a conclusão do processo..";
    case ERROR_BAD_FORMAT:
        return "O arquivo .EXE é inválido (não é um executável Win32 ou erro na imagem do "
               "arquivo).";
    case SE_ERR_SHARE:
        return "Violação no compartilhamento de memória.";
    case SE_ERR_ASSOCINCOMPLETE:
        return "A associação com o tipo de arquivo é incompleta ou inválida.";
    case SE_ERR_DDETIMEOUT:
        return "A transação DDE não foi completada pois excedeu o tempo limite.";
    case SE_ERR_DDEFAIL:
        return "A transação DDE falhou.";
    case SE_ERR_DDEBUSY:
        return "A transação DDE não foi completada porque outra transação DDE já foi iniciada.";
    case SE_ERR_NOASSOC:
        return "A existe associação.";
    case SE_ERR_DLLNOTFOUND:
        return "A dll especificada não foi encontrada.";
    default:
        return {};
    }
}

TScopedShellOpener::TScopedShellOpener(TShellOpener opener)
    : TScopedOverride(ShellOpener(), std::move(opener)) {}

void funcoes2Initialization() {
    comInitialized = SUCCEEDED(CoInitialize(nullptr));

    vcl::TFormatSettings& settings = vcl::FormatSettings();
    settings.CurrencyString = "R$";
    settings.CurrencyFormat = 2;
    settings.NegCurrFormat = 9;
    settings.ThousandSeparator = '.';
    settings.DecimalSeparator = ',';
    settings.CurrencyDecimals = 2;
    settings.DateSeparator = '/';
    settings.ShortDateFormat = "dd/mm/yyyy";
    settings.LongDateFormat = "dddd, d' de 'MMMM' de 'yyyy";
    settings.TimeSeparator = ':';
    settings.TimeAMString = "AM";
    settings.TimePMString = "PM";
    settings.ShortTimeFormat = "hh:mm";
    settings.LongTimeFormat = "hh:mm:ss";
    settings.ListSeparator = ';';
}

void funcoes2Finalization() noexcept {
    if (std::exchange(comInitialized, false))
        CoUninitialize();
}
