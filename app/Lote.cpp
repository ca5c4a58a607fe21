#include "app/Lote.h"

#include "funcoes2/funcoes2.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <exception>
#include <optional>
#include <string_view>

#include <windows.h>

namespace {

// Trims characters of code 32 or below at both ends.
std::string SemBrancos(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

std::string ComSeparador(const std::string& path) {
    return vcl::EndsWithPathDelimiter(path) ? path : path + '\\';
}

// True when the folder exists afterwards.
bool GarantirPasta(const std::string& pasta) {
    return vcl::DirectoryExists(pasta) || CreateDirectoryA(pasta.c_str(), nullptr) != 0;
}

void MostrarErroDaPasta(const std::string& pastaPrograma) {
    vcl::ShowErrorBox("Veja as permissões da pasta \"" + pastaPrograma +
                      "\" pois não foi possível criar nela a pasta \"QRCodes\".");
}

// Only one run at a time: the symbol object holds one image's type and URL
// from the moment the text box is set until that image is saved, and a second
// press dispatched while the run processes messages would overwrite them.
bool loteEmAndamento = false;

class TLoteEmAndamento {
public:
    TLoteEmAndamento() { loteEmAndamento = true; }
    ~TLoteEmAndamento() { loteEmAndamento = false; }
    TLoteEmAndamento(const TLoteEmAndamento&) = delete;
    TLoteEmAndamento& operator=(const TLoteEmAndamento&) = delete;
};

struct TFaixa {
    std::int32_t primeiro;
    std::int32_t ultimo;

    // Counted in 64 bits: the whole 32-bit range holds 2^32 numbers.
    std::int64_t Quantidade() const {
        return ultimo >= primeiro ? std::int64_t{ultimo} - primeiro + 1 : 0;
    }
};

// Shows the error box and gives false when the range holds more numbers than
// the maximum; an empty range always passes.
bool DentroDoMaximo(const TFaixa& faixa, std::int32_t qtdMax) {
    if (faixa.ultimo < faixa.primeiro || faixa.Quantidade() <= qtdMax)
        return true;
    vcl::ShowErrorBox(
        vcl::Format("O lote teria %lld QRCodes, mais que a quantidade máxima por lote (%d).",
                    static_cast<long long>(faixa.Quantidade()), static_cast<int>(qtdMax)));
    return false;
}

// Asks whether to clear the output folder and clears it on Yes. Gives false
// when the run has to end; any failure on the way is reported here.
bool LimparPastaSeConfirmado(const std::string& pastaPrograma, const std::string& pastaSaida) {
    try {
        if (vcl::ShowConfirmationBox("Apagar os arquivos existentes na pasta antes?") !=
            vcl::TModalResult::mrYes)
            return true;
        ApagarPasta(pastaSaida);
        if (GarantirPasta(pastaSaida))
            return true;
        MostrarErroDaPasta(pastaPrograma);
        return false;
    } catch (const std::exception& error) {
        vcl::ShowErrorBox("Erro ao tentar limpar o diretório \"" + pastaSaida + "\".\"\r\n" +
                          error.what());
        return false;
    }
}

// An image's name is a file name inside the output folder: a separator taken
// from the domain would put the file elsewhere, and a name the system reads as
// a device ("nul.com.br_U…") would send the bytes to that device, so such a
// name cannot be created, as one with a character that file names cannot hold.
void RecusarNomeInvalido(const std::string& arquivo, const std::string& pastaSaida) {
    const std::wstring nome = vcl::AnsiToWide(arquivo.substr(pastaSaida.size()));
    if (nome.find_first_of(L"\\/") != std::wstring::npos || vcl::IsDeviceName(arquivo))
        throw vcl::EFCreateError(vcl::CannotCreateFileMessage(arquivo, ERROR_INVALID_NAME));
}

void GerarImagem(TLoteHost& host, TBitmap& bitmap, const std::string& pastaSaida,
                 std::int32_t unidade, std::int32_t atendimento) {
    const std::string url = UrlDoAtendimento(host.Dominio(), host.Porta(), unidade, atendimento);
    const std::string arquivo =
        ArquivoDoAtendimento(pastaSaida, host.Dominio(), unidade, atendimento);
    host.SetMemTexto(url);
    // Also when the text box held the URL already and raised no change event.
    host.AtualizarCodigo();
    host.Repaint();
    host.Refresh();
    host.ProcessMessages();
    host.Barcode().RenderToBitmap(bitmap);
    RecusarNomeInvalido(arquivo, pastaSaida);
    bitmap.SaveToFile(arquivo);
}

// One bitmap serves the whole run and is released before the folder opens.
void GerarImagens(TLoteHost& host, const TFaixa& faixa, const std::string& pastaSaida,
                  std::int32_t unidade) {
    TBitmap bitmap;
    for (std::int64_t n = faixa.primeiro; n <= faixa.ultimo; ++n)
        GerarImagem(host, bitmap, pastaSaida, unidade, static_cast<std::int32_t>(n));
}

// A search of FindFirstFileA, ended when it goes out of scope.
class TSearch {
public:
    TSearch(const std::string& pattern, WIN32_FIND_DATAA& entry)
        : handle_(FindFirstFileA(pattern.c_str(), &entry)) {}
    ~TSearch() {
        if (Found())
            FindClose(handle_);
    }
    TSearch(const TSearch&) = delete;
    TSearch& operator=(const TSearch&) = delete;

    bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAA& entry) const { return FindNextFileA(handle_, &entry) != 0; }

private:
    HANDLE handle_;
};

bool IsDotEntry(const char* name) {
    return std::string_view(name) == "." || std::string_view(name) == "..";
}

// An entry of a folder, opened as itself where the system allows (a link is
// then not followed), and held open, shared, while it is deleted.
class TEntrada {
public:
    TEntrada(const std::string& path, DWORD flags)
        : handle_(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr)) {}
    ~TEntrada() {
        if (Aberta())
            CloseHandle(handle_);
    }
    TEntrada(const TEntrada&) = delete;
    TEntrada& operator=(const TEntrada&) = delete;

    bool Aberta() const { return handle_ != INVALID_HANDLE_VALUE; }

    // The path of what was opened, with every link on the way resolved;
    // empty when the system cannot tell.
    std::string CaminhoFinal() const {
        char buffer[MAX_PATH * 4] = {};
        const DWORD length = Aberta() ? GetFinalPathNameByHandleA(handle_, buffer, sizeof buffer,
                                                                  FILE_NAME_NORMALIZED)
                                      : 0;
        return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
    }

    // The attributes of a file on a disk; nothing for anything else.
    std::optional<DWORD> Atributos() const {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!Aberta() || GetFileType(handle_) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(handle_, &info))
            return std::nullopt;
        return info.dwFileAttributes;
    }

private:
    HANDLE handle_;
};

const DWORD kSemSeguirLinks = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

enum class TTipoDeEntrada { Arquivo, Pasta, Link, Incerto };

// What the opened entry `nome` of a folder is. Windows opens a link itself and
// marks it a reparse point; Wine follows it and marks nothing, but then what
// was opened is not found at the entry's own place (the folder's final path
// and the name). Whatever cannot be told is uncertain, and stays.
TTipoDeEntrada TipoDaEntrada(const TEntrada& entrada, const std::string& finalDaPasta,
                             const std::string& nome) {
    const std::optional<DWORD> atributos = entrada.Atributos();
    const std::string final = entrada.CaminhoFinal();
    if (!atributos || finalDaPasta.empty() || final != ComSeparador(finalDaPasta) + nome)
        return TTipoDeEntrada::Incerto;
    if ((*atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return TTipoDeEntrada::Link;
    return (*atributos & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TTipoDeEntrada::Pasta
                                                        : TTipoDeEntrada::Arquivo;
}

void ApagarPastaVerificada(const std::string& pasta, const std::string& finalDaPasta);

// Deletes the entry `nome` of the folder `pasta` (whose final path is
// finalDaPasta), a subfolder with everything in it. A link is never entered
// and what it points to never touched: it is removed as an entry of its own
// only where the system opened the link itself (there, deleting it removes the
// link); a followed one stays, silently, like any entry that cannot be deleted.
void ApagarEntrada(const std::string& pasta, const std::string& finalDaPasta,
                   const std::string& nome) {
    const std::string path = ComSeparador(pasta) + nome;
    // Opening a device name would reach the device; no such entry is ours.
    if (vcl::IsDeviceName(path))
        return;
    const TEntrada entrada(path, kSemSeguirLinks);
    const DWORD atributos = entrada.Atributos().value_or(0);
    switch (TipoDaEntrada(entrada, finalDaPasta, nome)) {
    case TTipoDeEntrada::Pasta:
        ApagarPastaVerificada(path, entrada.CaminhoFinal());
        break;
    case TTipoDeEntrada::Link:
        if ((atributos & FILE_ATTRIBUTE_DIRECTORY) != 0)
            RemoveDirectoryA(path.c_str());
        else
            DeleteFileA(path.c_str());
        break;
    case TTipoDeEntrada::Arquivo:
        DeleteFileA(path.c_str());
        break;
    case TTipoDeEntrada::Incerto:
        break;
    }
}

// Deletes every entry of a folder known to be a plain folder, then the folder.
void ApagarPastaVerificada(const std::string& pasta, const std::string& finalDaPasta) {
    WIN32_FIND_DATAA entry{};
    if (const TSearch search(ComSeparador(pasta) + "*.*", entry); search.Found()) {
        do {
            if (!IsDotEntry(entry.cFileName))
                ApagarEntrada(pasta, finalDaPasta, entry.cFileName);
        } while (search.Next(entry));
    }
    RemoveDirectoryA(pasta.c_str());
}

} // namespace

std::string UrlDoAtendimento(const std::string& dominio, const std::string& porta,
                             std::int32_t unidade, std::int32_t atendimento) {
    std::string url = "http://" + dominio;
    if (!SemBrancos(porta).empty())
        url += ":" + porta;
    return url + "/mesavia.html?" +
           vcl::Format("und=%d&atd=%d", static_cast<int>(unidade), static_cast<int>(atendimento));
}

std::string ArquivoDoAtendimento(const std::string& pastaSaida, const std::string& dominio,
                                 std::int32_t unidade, std::int32_t atendimento) {
    return pastaSaida + SubstituirTexto(dominio, ":", "-") +
           vcl::Format("_U%.7dA%.7d.bmp", static_cast<int>(unidade), static_cast<int>(atendimento));
}

void AtualizarCodigo(TLoteHost& host) {
    const int tipo = host.TipoIndex();
    if (host.MemTexto().empty()) {
        vcl::ShowMessage("Entre com o texto do QRCode");
        host.FocusMemTexto();
        return;
    }
    TZintBarcode& barcode = host.Barcode();
    barcode.SetBarcodeType(tipo == 0 ? TZBType::tBARCODE_AZTEC : TZBType::tBARCODE_QRCODE);
    barcode.SetData(vcl::AnsiToWide(host.MemTexto()));
}

void ApagarPasta(const std::string& pasta) {
    // The folder itself is judged as an entry of its parent, like every entry
    // below it; only a plain folder is entered, and a link is removed as itself.
    std::string semSeparador = pasta;
    while (vcl::EndsWithPathDelimiter(semSeparador))
        semSeparador.pop_back();
    const std::string pai = vcl::ExtractFilePath(semSeparador);
    const std::string nome = vcl::ExtractFileName(semSeparador);
    if (pai.empty() || nome.empty())
        return;
    const TEntrada pastaPai(pai, FILE_FLAG_BACKUP_SEMANTICS);
    const TEntrada entrada(semSeparador, kSemSeguirLinks);
    const TTipoDeEntrada tipo = TipoDaEntrada(entrada, pastaPai.CaminhoFinal(), nome);
    if (tipo == TTipoDeEntrada::Pasta)
        ApagarPastaVerificada(semSeparador, entrada.CaminhoFinal());
    else if (tipo == TTipoDeEntrada::Link &&
             (entrada.Atributos().value_or(0) & FILE_ATTRIBUTE_DIRECTORY) != 0)
        RemoveDirectoryA(semSeparador.c_str());
}

void GerarLote(TLoteHost& host) {
    if (loteEmAndamento) {
        MessageBeep(MB_OK);
        return;
    }
    const TLoteEmAndamento emAndamento;

    const std::int32_t unidade = host.Unidade();
    const TFaixa faixa{host.AtIni(), host.AtFim()};
    if (!DentroDoMaximo(faixa, host.QtdMax()))
        return;

    const std::string pastaPrograma = host.ProgramFolder();
    const std::string pastaSaida = pastaPrograma + "QRCodes\\";
    if (!GarantirPasta(pastaSaida)) {
        MostrarErroDaPasta(pastaPrograma);
        return;
    }
    if (!LimparPastaSeConfirmado(pastaPrograma, pastaSaida))
        return;

    GerarImagens(host, faixa, pastaSaida, unidade);
    AbrirNoShell(pastaSaida);
}
