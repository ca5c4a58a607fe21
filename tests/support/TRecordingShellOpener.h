// A shell call for tests: records every path AbrirNoShell opens and answers
// success, so that no file browser ever opens.
#pragma once

#include "funcoes2/funcoes2.h"

#include <string>
#include <vector>

class TRecordingShellOpener {
public:
    std::vector<std::string> opened;

private:
    TTrocaDoExecutorNoShell scope_{[this](HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
        opened.push_back(file);
        return reinterpret_cast<HINSTANCE>(33); // above 32: success
    }};
};
