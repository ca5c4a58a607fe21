/*
 * Prints the sheet on a Windows printer through GDI, after working out whether it fits that
 * printer's paper. DesenharPagina sends the same drawing calls to either of two painters:
 * TMedidorDeTinta, which gathers the bounds of the ink, and TPintorDaImpressora, which puts it on
 * the device. AbrirImpressora gives the context, PapelDaImpressora reads its paper and
 * RecusaDaImpressora compares that with the ink. ImprimirFolha does not repeat the comparison, so
 * it belongs before the job. A sheet that does not fit comes back as text, while a refusal by the
 * system is thrown as EFolhaNaoImpressa.
 */
#include "folha/ImpressaoDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "folha/ModelosDaFolha.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <winspool.h>

namespace {

constexpr double kMmPorPolegada = 25.4;
constexpr double kMmPorPt = kMmPorPolegada / 72;
// A driver rounds its paper to its own units: Letter comes back from one at
// 215.9 mm, from another at 216.
constexpr double kFolgaDoPapelMm = 1;
// A device pixel at 300 dpi, what rounding moves an edge by.
constexpr double kFolgaDaMargemMm = 0.1;

// Works from the far edges, not the sizes: x 10 with width 20 and x 25 with width 15 give x 10
// with width 30.
TRetanguloMm Unir(const TRetanguloMm& a, const TRetanguloMm& b) {
    const double esquerda = std::min(a.x, b.x);
    const double topo = std::min(a.y, b.y);
    return {esquerda, topo, std::max(a.x + a.largura, b.x + b.largura) - esquerda,
            std::max(a.y + a.altura, b.y + b.altura) - topo};
}

// Half the thickness is added past the ends as well as the sides: (10, 20) to (50, 20) at 0.2 mm
// gives x 9.9, y 19.9, width 40.2, height 0.2. The measurer and the printer's painter share it, so
// the ink checked is the ink drawn. A slanted segment would give its bounding box.
TRetanguloMm RetanguloDaLinha(const TSegmentoMm& s, double espessuraMm) {
    const double meia = espessuraMm / 2;
    return {std::min(s.x1, s.x2) - meia, std::min(s.y1, s.y2) - meia,
            std::abs(s.x2 - s.x1) + espessuraMm, std::abs(s.y2 - s.y1) + espessuraMm};
}

// A painter that only measures where the ink goes.
class TMedidorDeTinta final : public TPintorDaFolha {
public:
    void Retangulo(const TRetanguloMm& retangulo) override { Incluir(retangulo); }
    void Linha(const TSegmentoMm& segmento, double espessuraMm) override {
        Incluir(RetanguloDaLinha(segmento, espessuraMm));
    }
    // The box takes the font's full ascent and descent, whatever the letters, so a text in small
    // letters counts as tall as one in accented capitals.
    void Texto(const TTextoNaPagina& t) override {
        const TFonteDaLegenda& fonte = TFonteDaLegenda::Do(t.negrito);
        const double em = t.corpoPt * kMmPorPt;
        const double largura = fonte.LarguraEm(t.texto) * em;
        // Turned, the line runs leftwards from x and hangs below its baseline.
        Incluir({t.girado ? t.xMm - largura : t.xMm,
                 t.baseMm - (t.girado ? fonte.Descendente() : fonte.Ascendente()) * em, largura,
                 (fonte.Ascendente() + fonte.Descendente()) * em});
    }
    void Imagem(const TLogotipo&, const TRetanguloMm& onde, bool) override { Incluir(onde); }
    // The code's place runs from dark module to dark module.
    void Simbolo(const TGradeDeModulos&, const TRetanguloMm& codigo) override { Incluir(codigo); }

    const std::optional<TRetanguloMm>& Tinta() const { return tinta_; }

private:
    // The first rectangle is taken as it is; starting from an empty one at (0, 0) would stretch
    // the ink to the paper's corner.
    void Incluir(const TRetanguloMm& r) { tinta_ = tinta_ ? Unir(*tinta_, r) : r; }

    std::optional<TRetanguloMm> tinta_;
};

// Both distances are in millimetres inwards from the same paper edge, so they compare directly.
struct TLadoDoPapel {
    const char* nome;
    double margem; // the printer's, from that edge
    double tinta;  // the sheet's nearest ink to that edge
};

// The text and the system's reason for the last call's failure, where it
// gives one.
[[noreturn]] void RecusarComOMotivo(const std::string& texto) {
    // Zero means the system gave no reason, and the message then ends with the text itself.
    const DWORD erro = GetLastError();
    throw EFolhaNaoImpressa(
        texto + (erro == 0 ? std::string() : "\r\n" + vcl::Utf8SysErrorMessageTrimmed(erro) + "."));
}

// `passo` completes the Portuguese sentence after "não aceitou", without the full stop, which is
// added here.
[[noreturn]] void RecusarImpressao(const std::string& impressora, const std::string& passo) {
    RecusarComOMotivo("A impressora \"" + impressora + "\" não aceitou " + passo + ".");
}

// Returned by reference so that TTrocaDoListadorDeImpressoras can replace the function Impressoras
// calls.
TListadorDeImpressoras& ListadorDeImpressoras() {
    static TListadorDeImpressoras listador = &EnumPrintersW;
    return listador;
}

[[noreturn]] void RecusarALista() {
    RecusarComOMotivo("Não foi possível listar as impressoras deste computador.");
}

using TImpressoraAberta = vcl::TScopedHandle<HANDLE, ClosePrinter>;

// The job from StartDoc on: cancelled unless it was ended whole.
class TTrabalhoDeImpressao {
public:
    // If StartDocW fails the constructor throws, so the destructor does not run and no AbortDoc is
    // sent for a job that never began.
    TTrabalhoDeImpressao(HDC dc, const std::string& titulo, const std::string& impressora)
        : dc_(dc), impressora_(impressora) {
        const std::wstring nome = vcl::Utf8ToWide(titulo);
        DOCINFOW documento{};
        documento.cbSize = sizeof documento;
        documento.lpszDocName = nome.c_str();
        if (StartDocW(dc_, &documento) <= 0)
            RecusarImpressao(impressora_, "o trabalho");
    }
    // Reached with the job unfinished when a page is refused or its drawing throws.
    ~TTrabalhoDeImpressao() {
        if (!terminado_)
            AbortDoc(dc_);
    }
    // A copy would abort or end the same job a second time.
    TTrabalhoDeImpressao(const TTrabalhoDeImpressao&) = delete;
    TTrabalhoDeImpressao& operator=(const TTrabalhoDeImpressao&) = delete;

    // `numero` counts from 0 and the messages from 1. If `desenhar` throws, EndPage is skipped and
    // the destructor cancels the job.
    template <typename F> void Pagina(int numero, F&& desenhar) {
        if (StartPage(dc_) <= 0)
            RecusarImpressao(impressora_, vcl::Format("a página %d", numero + 1));
        desenhar();
        if (EndPage(dc_) <= 0)
            RecusarImpressao(impressora_, vcl::Format("o fim da página %d", numero + 1));
    }
    // Marked as finished after EndDoc succeeds, so a failed EndDoc still leads to AbortDoc.
    void Terminar() {
        if (EndDoc(dc_) <= 0)
            RecusarImpressao(impressora_, "o fim do trabalho");
        terminado_ = true;
    }

private:
    HDC dc_;
    // A reference, not a copy: the name has to outlive the job.
    const std::string& impressora_;
    bool terminado_ = false;
};

} // namespace

TTrocaDoListadorDeImpressoras::TTrocaDoListadorDeImpressoras(TListadorDeImpressoras listador)
    : TScopedOverride(ListadorDeImpressoras(), std::move(listador)) {}

std::vector<std::string> Impressoras() {
    constexpr DWORD kOnde = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    const TListadorDeImpressoras& listar = ListadorDeImpressoras();
    DWORD bytes = 0, quantas = 0;
    // Asked with no room, the system answers how much the list takes.
    if (!listar(kOnde, nullptr, 4, nullptr, 0, &bytes, &quantas) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        RecusarALista();
    // The call with no room succeeds when there is nothing to list, and the size stays 0.
    if (bytes == 0)
        return {};
    // The buffer holds the entries and also the strings they point to, so the names are converted
    // before it goes.
    std::vector<std::uint8_t> lista(bytes);
    // A list that grew since the first call no longer fits and is refused like other failures.
    if (!listar(kOnde, nullptr, 4, lista.data(), bytes, &bytes, &quantas))
        RecusarALista();
    const auto* impressoras = reinterpret_cast<const PRINTER_INFO_4W*>(lista.data());
    std::vector<std::string> nomes;
    for (DWORD i = 0; i < quantas; ++i)
        nomes.push_back(vcl::WideToUtf8(impressoras[i].pPrinterName));
    return nomes;
}

// No default printer and a failed call both give nullopt.
std::optional<std::string> ImpressoraPadrao() {
    DWORD tamanho = 0;
    GetDefaultPrinterW(nullptr, &tamanho);
    std::wstring nome(tamanho, L'\0');
    if (tamanho == 0 || !GetDefaultPrinterW(nome.data(), &tamanho))
        return std::nullopt;
    // The size counts the closing null: a name of 3 characters comes back as 4, and the null must
    // not stay in the string.
    nome.resize(tamanho - 1);
    return vcl::WideToUtf8(nome);
}

// Leaves the driver's other settings alone. dmFields tells the driver which members to heed; the
// explicit length and width are switched off because they would override dmPaperSize. A scale of
// 100 keeps the sheet's millimetres true on paper.
void PapelDaFolhaNoDevmode(DEVMODEW& devmode, TPagina pagina) {
    devmode.dmPaperSize = pagina == TPagina::A4 ? DMPAPER_A4 : DMPAPER_LETTER;
    devmode.dmOrientation = DMORIENT_PORTRAIT;
    devmode.dmScale = 100;
    devmode.dmFields = (devmode.dmFields | DM_PAPERSIZE | DM_ORIENTATION | DM_SCALE) &
                       ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH);
}

TDcDaImpressora AbrirImpressora(const std::string& nome, TPagina pagina) {
    std::wstring largo = vcl::Utf8ToWide(nome);
    HANDLE aberta = nullptr;
    if (!OpenPrinterW(largo.data(), &aberta, nullptr))
        RecusarImpressao(nome, "ser aberta");
    // Owned from here on, so the refusals below close the printer too.
    const TImpressoraAberta impressora(aberta);
    // The driver may keep private data after the DEVMODEW, so the size has to be asked for and
    // cannot be taken from sizeof.
    const LONG bytes =
        DocumentPropertiesW(nullptr, impressora.Get(), largo.data(), nullptr, nullptr, 0);
    if (bytes <= 0)
        RecusarImpressao(nome, "dar as suas configurações");
    std::vector<std::uint8_t> memoria(static_cast<std::size_t>(bytes));
    auto* devmode = reinterpret_cast<DEVMODEW*>(memoria.data());
    if (DocumentPropertiesW(nullptr, impressora.Get(), largo.data(), devmode, nullptr,
                            DM_OUT_BUFFER) != IDOK)
        RecusarImpressao(nome, "dar as suas configurações");
    PapelDaFolhaNoDevmode(*devmode, pagina);
    // The driver merges the paper into its settings and checks it.
    if (DocumentPropertiesW(nullptr, impressora.Get(), largo.data(), devmode, devmode,
                            DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
        RecusarImpressao(nome, "o papel " + std::string(NomeDaPagina(pagina)));
    TDcDaImpressora dc(CreateDCW(L"WINSPOOL", largo.c_str(), nullptr, devmode));
    if (!dc)
        RecusarImpressao(nome, "desenhar");
    return dc;
}

// The axes are converted apart, as a printer may have a different resolution on each. At 600 dpi
// there are 23.62 pixels a millimetre, so 4960 pixels of width read as about 210 mm.
TPapelDaImpressora PapelDaImpressora(HDC dc) {
    const double porMmX = GetDeviceCaps(dc, LOGPIXELSX) / kMmPorPolegada;
    const double porMmY = GetDeviceCaps(dc, LOGPIXELSY) / kMmPorPolegada;
    TPapelDaImpressora papel;
    papel.larguraMm = GetDeviceCaps(dc, PHYSICALWIDTH) / porMmX;
    papel.alturaMm = GetDeviceCaps(dc, PHYSICALHEIGHT) / porMmY;
    papel.impressao = {GetDeviceCaps(dc, PHYSICALOFFSETX) / porMmX,
                       GetDeviceCaps(dc, PHYSICALOFFSETY) / porMmY,
                       GetDeviceCaps(dc, HORZRES) / porMmX, GetDeviceCaps(dc, VERTRES) / porMmY};
    return papel;
}

// Unites the ink of the layout's pages, even when fewer are going to be printed; nullopt when
// nothing was drawn.
std::optional<TRetanguloMm> TintaDaFolha(const TLayoutDaFolha& layout,
                                         const std::vector<TCartao>& cartoes) {
    TMedidorDeTinta medidor;
    for (int pagina = 0; pagina < layout.Paginas(static_cast<int>(cartoes.size())); ++pagina)
        DesenharPagina(layout, cartoes, pagina, medidor);
    return medidor.Tinta();
}

std::optional<std::string> RecusaDaImpressora(const TLayoutDaFolha& layout,
                                              const std::vector<TCartao>& cartoes,
                                              const TPapelDaImpressora& papel,
                                              const std::string& impressora) {
    const TPagina pagina = layout.Modelo().pagina;
    const std::string daImpressora = "A impressora \"" + impressora + "\"";
    const std::string nada = "\r\nNada foi impresso.";
    // Letter in the printer for an A4 sheet is 5.9 mm too wide, well past the tolerance. The paper
    // is settled first because the right and bottom margins below are counted from its size.
    if (std::abs(papel.larguraMm - LarguraDaPaginaMm(pagina)) > kFolgaDoPapelMm ||
        std::abs(papel.alturaMm - AlturaDaPaginaMm(pagina)) > kFolgaDoPapelMm)
        return daImpressora + " está com papel de " + Milimetros(papel.larguraMm) + " × " +
               Milimetros(papel.alturaMm) + " mm, e a folha é " + NomeDaPagina(pagina) + " (" +
               Milimetros(LarguraDaPaginaMm(pagina)) + " × " +
               Milimetros(AlturaDaPaginaMm(pagina)) + " mm). Ponha nela papel " +
               NomeDaPagina(pagina) + " ou escolha outra impressora." + nada;
    const auto tinta = TintaDaFolha(layout, cartoes);
    if (!tinta)
        return std::nullopt;
    const TRetanguloMm& area = papel.impressao;
    // Right and bottom are turned into distances from their own edges: on 210 mm paper, an area
    // from 4 with width 202 leaves a margin of 4, and ink from 10 with width 195 ends 5 mm from
    // the edge.
    const TLadoDoPapel lados[] = {
        {"esquerda", area.x, tinta->x},
        {"de cima", area.y, tinta->y},
        {"direita", papel.larguraMm - (area.x + area.largura),
         papel.larguraMm - (tinta->x + tinta->largura)},
        {"de baixo", papel.alturaMm - (area.y + area.altura),
         papel.alturaMm - (tinta->y + tinta->altura)},
    };
    // Names the first edge that fails. With a margin of 4.2 mm, ink at 4.15 passes and ink at 4.0
    // is refused.
    for (const TLadoDoPapel& lado : lados)
        if (lado.tinta < lado.margem - kFolgaDaMargemMm)
            return daImpressora + " não imprime a menos de " + Milimetros(lado.margem) +
                   " mm da borda " + lado.nome + " do papel, e a folha tem tinta a " +
                   Milimetros(lado.tinta) +
                   " mm dela. Escolha outra impressora, ou desloque a folha ou diminua o código "
                   "para que caiba." +
                   nada;
    return std::nullopt;
}

// --- TPintorDaImpressora ---

TPintorDaImpressora::TPintorDaImpressora(HDC dc)
    : dc_(dc), pixelsPorMmX_(GetDeviceCaps(dc, LOGPIXELSX) / kMmPorPolegada),
      pixelsPorMmY_(GetDeviceCaps(dc, LOGPIXELSY) / kMmPorPolegada),
      deslocamentoX_(GetDeviceCaps(dc, PHYSICALOFFSETX)),
      deslocamentoY_(GetDeviceCaps(dc, PHYSICALOFFSETY)) {}

// The sheet is measured from the paper's corner, but the context's origin is the corner of the
// printable area, hence the subtraction. At 600 dpi with an offset of 100, 10 mm is pixel 236 of
// the paper and 136 of the context.
int TPintorDaImpressora::X(double mm) const {
    return static_cast<int>(std::lround(mm * pixelsPorMmX_)) - deslocamentoX_;
}

int TPintorDaImpressora::Y(double mm) const {
    return static_cast<int>(std::lround(mm * pixelsPorMmY_)) - deslocamentoY_;
}

// Rounds the edges rather than the size, so rectangles that share an edge in millimetres meet on
// the same pixel.
void TPintorDaImpressora::Retangulo(const TRetanguloMm& r) {
    RECT area{X(r.x), Y(r.y), X(r.x + r.largura), Y(r.y + r.altura)};
    // FillRect leaves out the right and bottom edges, so a line thinner than a pixel could round
    // to nothing; it is kept at one pixel.
    area.right = std::max(area.right, area.left + 1);
    area.bottom = std::max(area.bottom, area.top + 1);
    FillRect(dc_, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TPintorDaImpressora::Linha(const TSegmentoMm& segmento, double espessuraMm) {
    Retangulo(RetanguloDaLinha(segmento, espessuraMm));
}

// The em height comes from the vertical resolution: 10 pt at 600 dpi is 83 pixels.
void TPintorDaImpressora::Texto(const TTextoNaPagina& t) {
    legenda_.Escrever(
        dc_, t.texto, X(t.xMm), Y(t.baseMm),
        std::max(1, static_cast<int>(std::lround(t.corpoPt * kMmPorPt * pixelsPorMmY_))), t.negrito,
        t.girado);
}

void TPintorDaImpressora::Imagem(const TLogotipo& logotipo, const TRetanguloMm& r, bool girado) {
    DesenharLogotipo(dc_, logotipo, {X(r.x), Y(r.y), X(r.x + r.largura), Y(r.y + r.altura)},
                     girado);
}

// Pages count from 0 and `ultima` is included. Copies come out as whole sets: two copies of pages
// 0 to 2 print 0, 1, 2, 0, 1, 2, in a single job, so a failure in the second set cancels the job
// as a whole.
void ImprimirFolha(HDC dc, const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes,
                   const std::string& titulo, const TPaginasDaImpressao& paginas,
                   const std::string& impressora) {
    TTrabalhoDeImpressao trabalho(dc, titulo, impressora);
    TPintorDaImpressora pintor(dc);
    for (int copia = 0; copia < paginas.copias; ++copia)
        for (int pagina = paginas.primeira; pagina <= paginas.ultima; ++pagina)
            trabalho.Pagina(pagina, [&] { DesenharPagina(layout, cartoes, pagina, pintor); });
    // Without this call the destructor would abort the job.
    trabalho.Terminar();
}
