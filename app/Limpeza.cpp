#include "app/Limpeza.h"

#include "vcl/core/FileSearch.h"
#include "vcl/core/FinalPath.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <optional>
#include <vector>

#include <windows.h>

namespace {

// An entry of a folder, opened as itself where the system allows (a link is
// then not followed), and held open, shared, until it has been deleted.
class TEntrada {
public:
    TEntrada(const std::string& caminho, DWORD opcoes)
        : handle_(CreateFileA(caminho.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, opcoes, nullptr)) {
        BY_HANDLE_FILE_INFORMATION informacao{};
        if (!handle_ || GetFileType(handle_.Get()) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(handle_.Get(), &informacao))
            return;
        finalPath_ = vcl::FinalPathName(handle_.Get());
        if (!finalPath_.empty())
            attributes_ = informacao.dwFileAttributes;
    }

    // False when what was opened is not a file or folder on a disk, or the
    // system cannot say where it lies.
    bool Examinada() const { return attributes_.has_value(); }
    // The path of what was opened, with every link on the way resolved.
    const std::string& CaminhoFinal() const { return finalPath_; }
    bool EhPasta() const { return (attributes_.value_or(0) & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool EhReparsePoint() const {
        return (attributes_.value_or(0) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }

private:
    vcl::TScopedKernelHandle handle_;
    std::optional<DWORD> attributes_;
    std::string finalPath_;
};

const DWORD kSemSeguirLinks = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

enum class TTipoDeEntrada { Arquivo, Pasta, Link, Incerto };

// What the opened entry `nome` of a folder is. Windows opens a link itself and
// marks it a reparse point; Wine follows it and marks nothing, but then what
// was opened does not lie at the entry's own place (the folder's final path
// and the name). Whatever cannot be told is uncertain, and stays.
TTipoDeEntrada TipoDaEntrada(const TEntrada& entrada, const std::string& finalDaPasta,
                             const std::string& nome) {
    if (!entrada.Examinada() || !vcl::LiesInPlace(entrada.CaminhoFinal(), finalDaPasta, nome))
        return TTipoDeEntrada::Incerto;
    if (entrada.EhReparsePoint())
        return TTipoDeEntrada::Link;
    return entrada.EhPasta() ? TTipoDeEntrada::Pasta : TTipoDeEntrada::Arquivo;
}

void ApagarPastaVerificada(const std::string& pasta, const std::string& finalDaPasta,
                           const TAcompanhamentoDaLimpeza& acompanhamento);

enum class TEntradaAceita { Qualquer, SoPasta };

// Deletes the entry `nome` of the folder `pasta` (whose final path is
// finalDaPasta), a subfolder with everything in it. A link is never entered
// and what it points to never touched: it is removed as an entry of its own
// only where the system opened the link itself (there, deleting it removes the
// link); a followed one stays, silently, like any entry that cannot be deleted.
// The folder being cleared is only ever removed as a folder.
void ApagarEntrada(const std::string& pasta, const std::string& finalDaPasta,
                   const std::string& nome, TEntradaAceita aceita,
                   const TAcompanhamentoDaLimpeza& acompanhamento = {}) {
    const std::string caminho = vcl::IncludeTrailingPathDelimiter(pasta) + nome;
    // Opening a device name would reach the device; no such entry is ours.
    if (vcl::IsDeviceName(caminho))
        return;
    const TEntrada entrada(caminho, kSemSeguirLinks);
    const TTipoDeEntrada tipo = TipoDaEntrada(entrada, finalDaPasta, nome);
    if (tipo == TTipoDeEntrada::Pasta)
        ApagarPastaVerificada(caminho, entrada.CaminhoFinal(), acompanhamento);
    else if (tipo == TTipoDeEntrada::Link && entrada.EhPasta())
        RemoveDirectoryA(caminho.c_str());
    else if (tipo != TTipoDeEntrada::Incerto && aceita == TEntradaAceita::Qualquer)
        DeleteFileA(caminho.c_str());
}

// The names in a folder, without "." and "..".
std::vector<std::string> EntradasDaPasta(const std::string& pasta) {
    std::vector<std::string> nomes;
    for (const WIN32_FIND_DATAA& entrada :
         vcl::TFileSearch(vcl::IncludeTrailingPathDelimiter(pasta) + "*.*"))
        nomes.emplace_back(entrada.cFileName);
    return nomes;
}

// Deletes every entry of a folder known to be a plain folder, then the
// folder; listed first, so that the count is known before the first goes.
void ApagarPastaVerificada(const std::string& pasta, const std::string& finalDaPasta,
                           const TAcompanhamentoDaLimpeza& acompanhamento) {
    const std::vector<std::string> nomes = EntradasDaPasta(pasta);
    if (acompanhamento.listada)
        acompanhamento.listada(static_cast<std::int64_t>(nomes.size()));
    for (const std::string& nome : nomes) {
        ApagarEntrada(pasta, finalDaPasta, nome, TEntradaAceita::Qualquer);
        if (acompanhamento.entradaTratada)
            acompanhamento.entradaTratada();
    }
    RemoveDirectoryA(pasta.c_str());
}

// The name of the folder's entry `nome` as the folder holds it: the system
// finds names in any case, and an entry is judged under its own letters.
// Nothing where no entry or more than one answers to it (a host file system
// may hold names that differ only in case), nor for "." and "..", which name
// no entry of the folder's own.
std::optional<std::string> NomeNaListagem(const std::string& pasta, const std::string& nome) {
    std::optional<std::string> achado;
    if (nome.empty())
        return achado;
    for (const WIN32_FIND_DATAA& entrada :
         vcl::TFileSearch(vcl::IncludeTrailingPathDelimiter(pasta) + "*")) {
        if (!vcl::SameText(entrada.cFileName, nome))
            continue;
        if (achado)
            return std::nullopt;
        achado = entrada.cFileName;
    }
    return achado;
}

} // namespace

void ApagarPasta(const std::string& pasta, const TAcompanhamentoDaLimpeza& acompanhamento) {
    // The folder itself is judged as an entry of its parent, like every entry
    // below it.
    std::string semSeparador = pasta;
    while (vcl::EndsWithPathDelimiter(semSeparador))
        semSeparador = vcl::ExcludeTrailingPathDelimiter(semSeparador);
    const std::string pai = vcl::ExtractFilePath(semSeparador);
    const std::optional<std::string> nome = NomeNaListagem(pai, vcl::ExtractFileName(semSeparador));
    if (pai.empty() || !nome)
        return;
    const TEntrada pastaPai(pai, FILE_FLAG_BACKUP_SEMANTICS);
    ApagarEntrada(pai, pastaPai.CaminhoFinal(), *nome, TEntradaAceita::SoPasta, acompanhamento);
}
