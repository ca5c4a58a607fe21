// Shared utility unit: text replacement, opening a path in the shell, and the
// unit's start step (COM for the main thread, the regional format settings).
#pragma once

#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <string>

#include <windows.h>

// Replaces every occurrence of find by replacement, scanning from the end of
// the text towards its start. Letters a to z match their capitals; every other
// character matches only itself. A replacement can take part in a further
// match with the characters before it.
std::string SubstituirTexto(std::string text, const std::string& find,
                            const std::string& replacement);

// Opens a path with the shell's default action; a failure the shell names is
// shown in the error box in Portuguese, any other is silent.
void AbrirNoShell(const std::string& path);

// Asks the shell to carry out the operation (null: the default action) on the
// path, with the application's window as owner and SW_SHOWNORMAL; gives
// ShellExecuteA's result (above 32: success).
INT_PTR ExecutarNoShell(LPCSTR operation, const std::string& path);

// The Portuguese text AbrirNoShell shows for a result of ShellExecuteA; empty
// for the results it leaves silent.
std::string MensagemDoShell(INT_PTR result);

// The call AbrirNoShell makes: ShellExecuteA's own signature.
using TShellOpener = std::function<HINSTANCE(HWND owner, LPCSTR operation, LPCSTR file,
                                             LPCSTR parameters, LPCSTR directory, INT show)>;

// Replaces the shell call for as long as the guard lives (tests).
class TScopedShellOpener : public vcl::TScopedOverride<TShellOpener> {
public:
    explicit TScopedShellOpener(TShellOpener opener);
};

// The unit's start step: COM for the main thread, then the regional format
// settings of the program.
void funcoes2Initialization();
// The unit's stop step: balances a COM initialisation that succeeded.
void funcoes2Finalization() noexcept;
