#include "folha/ConsoleDaFolha.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <string>

#include <windows.h>

namespace {

// A line in UTF-8 and as characters.
struct TLinha {
    std::string bytes;
    std::wstring caracteres;
};

// A console shows its own code page, not UTF-8: it is given the characters
// themselves. A pipe or a file gets the UTF-8 bytes.
void Escrever(HANDLE destino, const TLinha& texto) {
    DWORD modo = 0;
    DWORD escritos = 0;
    if (GetConsoleMode(destino, &modo))
        WriteConsoleW(destino, texto.caracteres.data(), static_cast<DWORD>(texto.caracteres.size()),
                      &escritos, nullptr);
    else
        WriteFile(destino, texto.bytes.data(), static_cast<DWORD>(texto.bytes.size()), &escritos,
                  nullptr);
}

// The console this program is attached to; its handle is closed on return,
// before the console is let go.
void EscreverNoConsoleAnexado(const TLinha& texto) {
    const vcl::TScopedKernelHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                       OPEN_EXISTING, 0, nullptr));
    if (console)
        Escrever(console.Get(), texto);
}

} // namespace

void EscreverNoConsole(const std::string& linha) {
    // Converted before any handle is taken: nothing below raises.
    const TLinha texto{linha + "\r\n", vcl::Utf8ToWide(linha + "\r\n")};
    // Redirected, or a console program's child: the handle is there already.
    HANDLE erros = GetStdHandle(STD_ERROR_HANDLE);
    if (erros != nullptr && erros != INVALID_HANDLE_VALUE) {
        Escrever(erros, texto);
        return;
    }
    // A window program started from a console gets no handles of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    EscreverNoConsoleAnexado(texto);
    FreeConsole();
}
