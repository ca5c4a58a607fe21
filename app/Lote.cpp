#include "app/Lote.h"

#include "funcoes2/funcoes2.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <exception>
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
// from the domain would put the file elsewhere, so such a name cannot be
// created, as one with a character that file names cannot hold.
void RecusarSeparador(const std::string& arquivo, const std::string& pastaSaida) {
    const std::wstring nome = vcl::AnsiToWide(arquivo.substr(pastaSaida.size()));
    if (nome.find_first_of(L"\\/") != std::wstring::npos)
        throw vcl::EFCreateError(vcl::CannotCreateFileMessage(arquivo, ERROR_INVALID_NAME));
}

} // namespace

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
    RecusarSeparador(arquivo, pastaSaida);
    bitmap.SaveToFile(arquivo);
}

namespace {

// The run's progress shown from the first image to the end of the last,
// also when an image fails.
class TProgressShown {
public:
    TProgressShown(TRunProgress& progress, std::int64_t total) : progress_(progress) {
        progress_.Start(total);
    }
    ~TProgressShown() { progress_.Finish(); }
    TProgressShown(const TProgressShown&) = delete;
    TProgressShown& operator=(const TProgressShown&) = delete;

private:
    TRunProgress& progress_;
};

// One bitmap serves the whole run and is released before the folder opens.
void GerarImagens(TLoteHost& host, const TFaixa& faixa, const std::string& pastaSaida,
                  std::int32_t unidade) {
    TBitmap bitmap;
    TRunProgress& progress = host.RunProgress();
    const TProgressShown shown(progress, faixa.Quantidade());
    for (std::int64_t n = faixa.primeiro; n <= faixa.ultimo; ++n) {
        GerarImagem(host, bitmap, pastaSaida, unidade, static_cast<std::int32_t>(n));
        progress.Step(n - faixa.primeiro + 1);
    }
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

// A link (reparse point: a symbolic link or junction) is never entered; it is
// removed as an entry of its own where the system allows, and what it points
// to is not visited.
void ApagarEntrada(const std::string& pasta, const WIN32_FIND_DATAA& entry) {
    const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const std::string path = pasta + entry.cFileName;
    if (isFolder && isLink)
        RemoveDirectoryA(path.c_str());
    else if (isFolder && !IsDotEntry(entry.cFileName))
        ApagarPasta(path);
    else if (!isFolder)
        DeleteFileA(path.c_str());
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

TRunProgress& TLoteHost::RunProgress() {
    class TNoProgress final : public TRunProgress {
    public:
        void Start(std::int64_t) override {}
        void Step(std::int64_t) override {}
        void Finish() noexcept override {}
    };
    static TNoProgress none;
    return none;
}

void AtualizarCodigo(TCodigoHost& host) {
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
    const std::string prefixo = ComSeparador(pasta);
    WIN32_FIND_DATAA entry{};
    if (const TSearch search(prefixo + "*.*", entry); search.Found()) {
        do
            ApagarEntrada(prefixo, entry);
        while (search.Next(entry));
    }
    RemoveDirectoryA(pasta.c_str());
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
