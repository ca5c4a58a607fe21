#include "folha/window/DialogoDeImpressao.h"

#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <utility>

#include <commdlg.h>

namespace {

using TMemoriaGlobal = vcl::TScopedHandle<HGLOBAL, GlobalFree>;

// A movable block of the dialog's, locked for as long as it is read.
template <typename T> class TBlocoTravado {
public:
    explicit TBlocoTravado(HGLOBAL bloco)
        : bloco_(bloco), dados_(static_cast<T*>(GlobalLock(bloco))) {
        if (dados_ == nullptr)
            vcl::RaiseOutOfResources();
    }
    ~TBlocoTravado() { GlobalUnlock(bloco_); }
    TBlocoTravado(const TBlocoTravado&) = delete;
    TBlocoTravado& operator=(const TBlocoTravado&) = delete;

    T& operator*() const { return *dados_; }
    T* operator->() const { return dados_; }

private:
    HGLOBAL bloco_;
    T* dados_;
};

std::optional<TImpressoraEscolhida> DialogoDoSistema(HWND dono, TPagina pagina, int paginas) {
    PRINTPAGERANGE faixa{1, static_cast<DWORD>(paginas)};
    PRINTDLGEXW dialogo{};
    dialogo.lStructSize = sizeof dialogo;
    dialogo.hwndOwner = dono;
    // Copies come back in nCopies: the job prints each one.
    dialogo.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOCURRENTPAGE;
    dialogo.nPageRanges = 1;
    dialogo.nMaxPageRanges = 1;
    dialogo.lpPageRanges = &faixa;
    dialogo.nMinPage = 1;
    dialogo.nMaxPage = static_cast<DWORD>(paginas);
    dialogo.nCopies = 1;
    dialogo.nStartPage = START_PAGE_GENERAL;
    const HRESULT resultado = PrintDlgExW(&dialogo);
    const TMemoriaGlobal devmode(dialogo.hDevMode), devnames(dialogo.hDevNames);
    TDcDaImpressora dc(dialogo.hDC);
    if (FAILED(resultado))
        throw EFolhaNaoImpressa(vcl::Format("O diálogo de impressão não abriu (o sistema "
                                            "respondeu 0x%08lX).",
                                            static_cast<unsigned long>(resultado)));
    if (dialogo.dwResultAction != PD_RESULT_PRINT || !dc || !devmode || !devnames)
        return std::nullopt;
    std::string nome;
    {
        const TBlocoTravado<DEVNAMES> nomes(devnames.Get());
        nome = vcl::WideToUtf8(reinterpret_cast<const wchar_t*>(&*nomes) + nomes->wDeviceOffset);
    }
    {
        const TBlocoTravado<DEVMODEW> configuracao(devmode.Get());
        PapelDaFolhaNoDevmode(*configuracao, pagina);
        if (ResetDCW(dc.Get(), &*configuracao) == nullptr)
            throw EFolhaNaoImpressa("A impressora \"" + nome + "\" não aceitou o papel " +
                                    NomeDaPagina(pagina) + ".");
    }
    TPaginasDaImpressao escolhidas{0, paginas - 1, std::max<int>(dialogo.nCopies, 1)};
    if ((dialogo.Flags & PD_PAGENUMS) != 0) {
        escolhidas.primeira = std::clamp(static_cast<int>(faixa.nFromPage) - 1, 0, paginas - 1);
        escolhidas.ultima =
            std::clamp(static_cast<int>(faixa.nToPage) - 1, escolhidas.primeira, paginas - 1);
    }
    return TImpressoraEscolhida{std::move(nome), std::move(dc), escolhidas};
}

TDialogoDeImpressao& Dialogo() {
    static TDialogoDeImpressao dialogo = &DialogoDoSistema;
    return dialogo;
}

} // namespace

std::optional<TImpressoraEscolhida> EscolherImpressora(HWND dono, TPagina pagina, int paginas) {
    return Dialogo()(dono, pagina, paginas);
}

TTrocaDoDialogoDeImpressao::TTrocaDoDialogoDeImpressao(TDialogoDeImpressao dialogo)
    : TScopedOverride(Dialogo(), std::move(dialogo)) {}
