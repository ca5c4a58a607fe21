#include "app/Lote.h"

#include "app/Limpeza.h"
#include "atendimento/Atendimento.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <exception>

#include <windows.h>

namespace {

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

// The run's progress, from the start of the clearing (or the first image) to
// the last image. Ended before any box of the run and before the folder
// opens, and also when the run fails.
class TAndamento {
public:
    explicit TAndamento(TProgressoDoLote& progresso) : progresso_(progresso) {}
    ~TAndamento() { Encerrar(); }
    TAndamento(const TAndamento&) = delete;
    TAndamento& operator=(const TAndamento&) = delete;

    // Shows the progress of total steps, unless it is shown already.
    void Iniciar(std::int64_t total) {
        if (iniciado_)
            return;
        progresso_.Iniciar(total);
        iniciado_ = true;
    }
    void Passo() { progresso_.Avancar(++feitos_); }
    void Encerrar() noexcept {
        if (iniciado_)
            progresso_.Encerrar();
        iniciado_ = false;
    }

private:
    TProgressoDoLote& progresso_;
    bool iniciado_ = false;
    std::int64_t feitos_ = 0;
};

// Asks whether to clear the output folder and clears it on Yes, each entry
// of the folder one step of the run's progress, the window answering
// meanwhile. Gives false when the run has to end; any failure on the way is
// reported here, once the progress has ended.
bool LimparPastaSeConfirmado(TJanelaDoLote& janela, const std::string& pastaPrograma,
                             const std::string& pastaSaida, std::int64_t imagens,
                             TAndamento& andamento) {
    try {
        if (vcl::ShowConfirmationBox("Apagar os arquivos existentes na pasta antes?") !=
            vcl::TModalResult::mrYes)
            return true;
        ApagarPasta(pastaSaida,
                    {[&](std::int64_t entradas) { andamento.Iniciar(entradas + imagens); },
                     [&] {
                         andamento.Passo();
                         janela.ProcessMessages();
                     }});
        if (GarantirPasta(pastaSaida))
            return true;
        andamento.Encerrar();
        MostrarErroDaPasta(pastaPrograma);
        return false;
    } catch (const std::exception& erro) {
        andamento.Encerrar();
        vcl::ShowErrorBox("Erro ao tentar limpar o diretório \"" + pastaSaida + "\".\"\r\n" +
                          erro.what());
        return false;
    }
}

// An image's name is a file name inside the output folder: a separator taken
// from the domain would put the file elsewhere, so such a name cannot be
// created, as one with a character that file names cannot hold. (A name the
// system reads as a device, "nul.com.br_U…", the save itself refuses.)
void RecusarNomeInvalido(const std::string& arquivo, const std::string& pastaSaida) {
    const std::wstring nome = vcl::AnsiToWide(arquivo.substr(pastaSaida.size()));
    if (nome.find_first_of(L"\\/") != std::wstring::npos)
        throw vcl::EFCreateError(vcl::CannotCreateFileMessage(arquivo, ERROR_INVALID_NAME));
}

} // namespace

void GerarImagem(TJanelaDoLote& janela, TBitmap& bitmap, vcl::TWholeFileFolder& saida,
                 std::int32_t unidade, std::int32_t atendimento) {
    const std::string& pastaSaida = saida.Folder();
    const std::string url =
        UrlDoAtendimento(janela.Dominio(), janela.Porta(), unidade, atendimento);
    const std::string arquivo =
        ArquivoDoAtendimento(pastaSaida, janela.Dominio(), unidade, atendimento);
    janela.DefinirMemTexto(url);
    // Also when the text box held the URL already and raised no change event.
    janela.AtualizarCodigo();
    janela.Repaint();
    janela.Refresh();
    janela.ProcessMessages();
    janela.Barcode().RenderToBitmap(bitmap);
    RecusarNomeInvalido(arquivo, pastaSaida);
    saida.WriteWholeFile(arquivo, [&](vcl::TStream& stream) { vcl::WriteBmp(bitmap, stream); });
}

namespace {

// One bitmap serves the whole run and is released, like the run's folder
// for temporary files, before the folder opens.
void GerarImagens(TJanelaDoLote& janela, const TFaixa& faixa, const std::string& pastaSaida,
                  std::int32_t unidade, TAndamento& andamento) {
    andamento.Iniciar(faixa.Quantidade());
    TBitmap bitmap;
    vcl::TWholeFileFolder saida(pastaSaida);
    for (std::int64_t n = faixa.primeiro; n <= faixa.ultimo; ++n) {
        GerarImagem(janela, bitmap, saida, unidade, static_cast<std::int32_t>(n));
        andamento.Passo();
    }
}

} // namespace

std::string ArquivoDoAtendimento(const std::string& pastaSaida, const std::string& dominio,
                                 std::int32_t unidade, std::int32_t atendimento) {
    return pastaSaida + NomeDoAtendimento(dominio, unidade, atendimento);
}

TProgressoDoLote& TJanelaDoLote::ProgressoDoLote() {
    class TSemProgresso final : public TProgressoDoLote {
    public:
        void Iniciar(std::int64_t) override {}
        void Avancar(std::int64_t) override {}
        void Encerrar() noexcept override {}
    };
    static TSemProgresso none;
    return none;
}

void AtualizarCodigo(TJanelaDoCodigo& janela) {
    const int tipo = janela.IndiceDoTipo();
    if (janela.MemTexto().empty()) {
        vcl::ShowMessage("Entre com o texto do QRCode");
        janela.FocarMemTexto();
        return;
    }
    TZintBarcode& barcode = janela.Barcode();
    barcode.SetBarcodeType(tipo == 0 ? TZBType::tBARCODE_AZTEC : TZBType::tBARCODE_QRCODE);
    barcode.SetData(vcl::AnsiToWide(janela.MemTexto()));
}

void GerarLote(TJanelaDoLote& janela) {
    if (loteEmAndamento) {
        MessageBeep(MB_OK);
        return;
    }
    const TLoteEmAndamento emAndamento;

    const std::int32_t unidade = janela.Unidade();
    const TFaixa faixa{janela.AtIni(), janela.AtFim()};
    if (!DentroDoMaximo(faixa, janela.QtdMax()))
        return;

    const std::string pastaPrograma = janela.PastaDoPrograma();
    const std::string pastaSaida = pastaPrograma + "QRCodes\\";
    if (!GarantirPasta(pastaSaida)) {
        MostrarErroDaPasta(pastaPrograma);
        return;
    }
    TAndamento andamento(janela.ProgressoDoLote());
    if (!LimparPastaSeConfirmado(janela, pastaPrograma, pastaSaida, faixa.Quantidade(), andamento))
        return;

    GerarImagens(janela, faixa, pastaSaida, unidade, andamento);
    andamento.Encerrar();
    AbrirNoShell(pastaSaida);
}
