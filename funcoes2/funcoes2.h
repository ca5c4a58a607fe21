// Shared utility unit: text replacement, opening a path in the shell, and the
// unit's start step (COM for the main thread, the regional format settings).
#pragma once

#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <string>

#include <windows.h>

// Replaces every occurrence of procurado by substituto, scanning from the end of
// the text towards its start. Letters a to z match their capitals; every other
// character matches only itself. A replacement can take part in a further
// match with the characters before it.
std::string SubstituirTexto(std::string texto, const std::string& procurado,
                            const std::string& substituto);

// Opens a path with the shell's default action; a failure the shell names is
// shown in the error box in Portuguese, any other is silent.
void AbrirNoShell(const std::string& caminho);

// Asks the shell to carry out the operation (operacao; null: the default
// action) on the path, with the application's window as owner and
// SW_SHOWNORMAL; gives ShellExecuteA's result (above 32: success).
INT_PTR ExecutarNoShell(LPCSTR operacao, const std::string& caminho);

// The Portuguese text AbrirNoShell shows for a result of ShellExecuteA; empty
// for the results it leaves silent.
std::string MensagemDoShell(INT_PTR resultado);

// The call AbrirNoShell makes: ShellExecuteA's own signature.
using TExecutorNoShell = std::function<HINSTANCE(HWND dono, LPCSTR operacao, LPCSTR arquivo,
                                                 LPCSTR parametros, LPCSTR pasta, INT mostrar)>;

// Replaces the shell call for as long as the guard lives (tests).
class TTrocaDoExecutorNoShell : public vcl::TScopedOverride<TExecutorNoShell> {
public:
    explicit TTrocaDoExecutorNoShell(TExecutorNoShell executor);
};

// The unit's start step: COM for the main thread, then the regional format
// settings of the program.
void IniciarFuncoes2();
// The unit's stop step: balances a COM initialisation that succeeded.
void FinalizarFuncoes2() noexcept;
