/*
 * Replaces text, opens paths through the Windows shell, and sets up COM and the program's regional
 * formats. Opening goes through a replaceable callable, whose result is read as a number and
 * turned into a message; an empty message means no box. Start and stop share one flag, so each
 * start is to be paired with one stop on the same thread.
 */
#include "funcoes2/funcoes2.h"

#include "vcl/core/AppState.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/SysUtils.h"

#include <string_view>
#include <utility>

#include <objbase.h>
#include <shellapi.h>

namespace {

// Returned by reference so that the guard can swap the callable in place; the local static is
// built on first use, whatever the order of start-up.
TExecutorNoShell& ExecutorNoShell() {
    static TExecutorNoShell executor = &ShellExecuteA;
    return executor;
}

// Whether the start step's CoInitialize has to be balanced at the end.
bool comIniciado = false;

} // namespace

std::string SubstituirTexto(std::string texto, const std::string& procurado,
                            const std::string& substituto) {
    // Positions count from 1, as i walks from the last character to the first.
    const std::size_t tamanho = procurado.size();
    std::size_t i = texto.size();
    while (i > 0) {
        // Near the end substr gives a piece shorter than procurado, which cannot match. With
        // "aaa", "aa" and "a", i = 2 leaves "aa", then i = 1 matches again and leaves "a".
        if (vcl::SameText(std::string_view(texto).substr(i - 1, tamanho), procurado))
            texto.replace(i - 1, tamanho, substituto);
        --i;
        if (i > texto.size())
            i = texto.size();
    }
    return texto;
}

void AbrirNoShell(const std::string& caminho) {
    const std::string mensagem = MensagemDoShell(ExecutarNoShell(nullptr, caminho));
    if (!mensagem.empty())
        vcl::ShowErrorBox(mensagem);
}

INT_PTR ExecutarNoShell(LPCSTR operacao, const std::string& caminho) {
    const HINSTANCE resultado = ExecutorNoShell()(vcl::ApplicationWindow(), operacao,
                                                  caminho.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The handle is only a number in disguise and must not be used as a module.
    return reinterpret_cast<INT_PTR>(resultado);
}

std::string MensagemDoShell(INT_PTR resultado) {
    switch (resultado) {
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
        // Success (above 32) and unlisted failures such as 0 both end here, so the text alone
        // cannot tell them apart.
        return {};
    }
}

TTrocaDoExecutorNoShell::TTrocaDoExecutorNoShell(TExecutorNoShell executor)
    : TScopedOverride(ExecutorNoShell(), std::move(executor)) {}

void IniciarFuncoes2() {
    // S_FALSE, for a thread already initialised in this mode, also counts as success and needs its
    // own CoUninitialize.
    comIniciado = SUCCEEDED(CoInitialize(nullptr));

    vcl::TFormatSettings& ajustes = vcl::FormatSettings();
    ajustes.CurrencyString = "R$";
    ajustes.CurrencyFormat = 2;
    ajustes.NegCurrFormat = 9;
    ajustes.ThousandSeparator = '.';
    ajustes.DecimalSeparator = ',';
    ajustes.CurrencyDecimals = 2;
    ajustes.DateSeparator = '/';
    ajustes.ShortDateFormat = "dd/mm/yyyy";
    // The quotes keep "de" literal, so its d is not read as a day field.
    ajustes.LongDateFormat = "dddd, d' de 'MMMM' de 'yyyy";
    ajustes.TimeSeparator = ':';
    ajustes.TimeAMString = "AM";
    ajustes.TimePMString = "PM";
    ajustes.ShortTimeFormat = "hh:mm";
    ajustes.LongTimeFormat = "hh:mm:ss";
    ajustes.ListSeparator = ';';
}

void FinalizarFuncoes2() noexcept {
    // Clearing the flag while reading it makes a repeated stop harmless to COM's count.
    if (std::exchange(comIniciado, false))
        CoUninitialize();
}
