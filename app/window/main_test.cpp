// The program file itself: its version record and a real start and close.
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

// Must equal the title that the program sets for itself, because the search below recognises its
// window by the exact text.
const char* const kTitulo = "Orvandel - Brisolt - Mesavia 1.0";

// The program is expected in the same folder as the running test program.
std::string CaminhoDoPrograma() {
    return vcl::ExtractFilePath(vcl::ProgramFileName()) + "mesavia.exe";
}

std::string TextoDaVersao(const std::vector<char>& record, const char* name) {
    struct TTraducao {
        WORD language, codePage;
    }* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(record.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof *translation)
        return "<no translation>";
    const std::string path = vcl::Format("\\StringFileInfo\\%04x%04x\\%s", translation->language,
                                         translation->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&value), &size))
        return "<missing>";
    return value;
}

TEST(ArquivoDoPrograma, VersionRecordNamesTheProduct) {
    const std::string path = CaminhoDoPrograma();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << path;
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, record.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(TextoDaVersao(record, "FileDescription"), "Brisolt");
    EXPECT_EQ(TextoDaVersao(record, "InternalName"), "Brisolt");
    EXPECT_EQ(TextoDaVersao(record, "ProductName"), "Brisolt - Mesavia");
    EXPECT_EQ(TextoDaVersao(record, "CompanyName"), "Orvandel");
    EXPECT_EQ(TextoDaVersao(record, "FileVersion"), "1.1.0.1");
    EXPECT_EQ(TextoDaVersao(record, "ProductVersion"), "1.0.0.0");
    EXPECT_NE(TextoDaVersao(record, "LegalCopyright").find("Orvandel"), std::string::npos);
}

TEST(ArquivoDoPrograma, CarriesTheMainIconAndTheWindowIcon) {
    // Loaded as data only, so the resources can be looked up without running any of the program's
    // code.
    const vcl::TScopedHandle<HMODULE, FreeLibrary> program(
        LoadLibraryExA(CaminhoDoPrograma().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(program);
    EXPECT_NE(FindResourceA(program.Get(), "MAINICON", RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(program.Get(), "WINDOWICON", RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(program.Get(), "T_FMMAIN", RT_RCDATA), nullptr);
}

struct TJanelaAchada {
    // The process to look for is filled in by the caller; the window stays null until the search
    // finds it.
    DWORD process;
    HWND window = nullptr;
};

BOOL CALLBACK AcharJanelaDoPrograma(HWND window, LPARAM data) {
    auto& found = *reinterpret_cast<TJanelaAchada*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    // A process can own further top-level windows, so the owner, the visibility and the title must
    // match together. Returning FALSE ends the enumeration.
    if (process == found.process && IsWindowVisible(window) && std::string(title) == kTitulo) {
        found.window = window;
        return FALSE;
    }
    return TRUE;
}

// The real program starts, shows its window, and ends with 0 when closed.
TEST(ExecucaoDoPrograma, ClosingTheWindowEndsTheProgramWithZero) {
    // The path is quoted in case it contains spaces, and the string is not const because
    // CreateProcessA takes a writable buffer.
    std::string commandLine = vcl::Format("\"%s\"", CaminhoDoPrograma().c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    const vcl::TScopedKernelHandle heldProcess(process.hProcess), heldThread(process.hThread);
    TJanelaAchada found{process.dwProcessId};
    // Up to 300 tries, 100 ms apart, give the window about 30 seconds to appear.
    for (int i = 0; i < 300 && found.window == nullptr; ++i) {
        Sleep(100);
        EnumWindows(AcharJanelaDoPrograma, reinterpret_cast<LPARAM>(&found));
    }
    EXPECT_NE(found.window, nullptr) << "the window did not appear";
    if (found.window != nullptr)
        PostMessageA(found.window, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    // A program that has not ended in time is stopped, so that a failed test leaves no process
    // behind.
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    // Starts at a value other than 0, so a failed query cannot pass for a clean exit.
    DWORD exitCode = 12345;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
