#include "folha/PdfDaFolha.h"

#include "folha/LayoutDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include <hpdf.h>
#include <windows.h>

namespace {

constexpr double kPontosPorMm = 72 / 25.4;
constexpr int kZonaDeSilencio = 4; // modules on every side
constexpr double kEspessuraDaMarcaPt = 0.3;
constexpr UINT kWinAnsi = 1252;

HPDF_REAL Pt(double mm) {
    return static_cast<HPDF_REAL>(mm * kPontosPorMm);
}

// The font's encoding, WinAnsi, is Windows-1252: a character it lacks
// becomes "?".
std::string EmWinAnsi(const std::string& utf8) {
    const std::wstring largo = vcl::Utf8ToWide(utf8);
    if (largo.empty())
        return {};
    const int tamanho = WideCharToMultiByte(
        kWinAnsi, 0, largo.data(), static_cast<int>(largo.size()), nullptr, 0, nullptr, nullptr);
    std::string texto(static_cast<std::size_t>(tamanho), '\0');
    WideCharToMultiByte(kWinAnsi, 0, largo.data(), static_cast<int>(largo.size()), texto.data(),
                        tamanho, nullptr, nullptr);
    return texto;
}

// A libharu document. libharu is C: its error handler only records the
// failure, and every step's result is checked here, so that no exception
// crosses the library's frames.
class TDocumentoPdf {
public:
    TDocumentoPdf() : documento_(HPDF_New(&TDocumentoPdf::AoErrar, this)) {
        if (documento_ == nullptr)
            throw EPdfError("Não foi possível criar o documento PDF.");
        Verificar(HPDF_SetCompressionMode(Documento(), HPDF_COMP_ALL));
        Verificar(HPDF_SetViewerPreference(Documento(), HPDF_PRINT_SCALING_NONE));
        fonte_ = HPDF_GetFont(Documento(), "Helvetica", "WinAnsiEncoding");
        Verificar(fonte_ != nullptr ? HPDF_OK : HPDF_GetError(Documento()));
    }

    // The library holds the document's address for its error handler.
    TDocumentoPdf(const TDocumentoPdf&) = delete;
    TDocumentoPdf& operator=(const TDocumentoPdf&) = delete;

    HPDF_Doc Documento() const { return documento_.get(); }
    HPDF_Font Fonte() const { return fonte_; }

    HPDF_Page NovaPagina(TPagina tamanho) {
        HPDF_Page pagina = HPDF_AddPage(Documento());
        Verificar(pagina != nullptr ? HPDF_OK : HPDF_GetError(Documento()));
        Verificar(HPDF_Page_SetWidth(pagina, Pt(LarguraDaPaginaMm(tamanho))));
        Verificar(HPDF_Page_SetHeight(pagina, Pt(AlturaDaPaginaMm(tamanho))));
        return pagina;
    }

    // Raises the first failure libharu reported, or a failing result.
    void Verificar(HPDF_STATUS resultado) const {
        if (erro_ != HPDF_OK || resultado != HPDF_OK)
            throw EPdfError(vcl::Format("Não foi possível gerar o PDF (libharu %04X, %u).",
                                        static_cast<unsigned>(erro_ != HPDF_OK ? erro_ : resultado),
                                        static_cast<unsigned>(detalhe_)));
    }

    std::vector<std::uint8_t> Conteudo() {
        Verificar(HPDF_SaveToStream(Documento()));
        std::vector<std::uint8_t> bytes(HPDF_GetStreamSize(Documento()));
        HPDF_UINT32 tamanho = static_cast<HPDF_UINT32>(bytes.size());
        Verificar(HPDF_GetContents(Documento(), bytes.data(), &tamanho));
        bytes.resize(tamanho);
        return bytes;
    }

private:
    static void AoErrar(HPDF_STATUS erro, HPDF_STATUS detalhe, void* dados) noexcept {
        auto* documento = static_cast<TDocumentoPdf*>(dados);
        if (documento->erro_ == HPDF_OK) {
            documento->erro_ = erro;
            documento->detalhe_ = detalhe;
        }
    }

    struct TLiberar {
        void operator()(HPDF_Doc documento) const noexcept { HPDF_Free(documento); }
    };
    HPDF_STATUS erro_ = HPDF_OK;
    HPDF_STATUS detalhe_ = HPDF_OK;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, TLiberar> documento_;
    HPDF_Font fonte_ = nullptr;
};

// Turns the page's own coordinates (points from the bottom-left) into the
// operator's view: millimetres from the top-left.
class TPaginaEmMm {
public:
    TPaginaEmMm(TDocumentoPdf& documento, TPagina tamanho)
        : documento_(documento), pagina_(documento.NovaPagina(tamanho)),
          altura_(AlturaDaPaginaMm(tamanho)) {}

    HPDF_Page Pagina() const { return pagina_; }
    HPDF_REAL X(double mm) const { return Pt(mm); }
    HPDF_REAL Y(double mm) const { return Pt(altura_ - mm); }

    // The lines as one stroked path; the width is set before the path starts,
    // as the page's content requires.
    void Tracar(const std::vector<TSegmentoMm>& linhas, double espessuraPt) {
        if (linhas.empty())
            return;
        Ok(HPDF_Page_SetLineWidth(pagina_, static_cast<HPDF_REAL>(espessuraPt)));
        for (const TSegmentoMm& s : linhas) {
            Ok(HPDF_Page_MoveTo(pagina_, X(s.x1), Y(s.y1)));
            Ok(HPDF_Page_LineTo(pagina_, X(s.x2), Y(s.y2)));
        }
        Ok(HPDF_Page_Stroke(pagina_));
    }
    // Text (UTF-8) centred on x, baseline at y, shrunk to fit the width.
    void TextoCentrado(const std::string& textoUtf8, double xMm, double yMm, double larguraMm,
                       double corpoPt) {
        const std::string texto = EmWinAnsi(textoUtf8);
        if (texto.empty())
            return;
        // libharu measures in thousandths of the font size.
        const HPDF_TextWidth medida = HPDF_Font_TextWidth(
            documento_.Fonte(), reinterpret_cast<const HPDF_BYTE*>(texto.data()),
            static_cast<HPDF_UINT>(texto.size()));
        const double largura = medida.width * corpoPt / 1000;
        const double cabe = Pt(larguraMm);
        if (largura > cabe)
            corpoPt *= cabe / largura;
        TextoEm(texto, X(xMm) - std::min(largura, cabe) / 2, Y(yMm), corpoPt);
    }
    void TextoEm(const std::string& texto, double xPt, double yPt, double corpoPt) {
        Ok(HPDF_Page_BeginText(pagina_));
        Ok(HPDF_Page_SetFontAndSize(pagina_, documento_.Fonte(), static_cast<HPDF_REAL>(corpoPt)));
        Ok(HPDF_Page_TextOut(pagina_, static_cast<HPDF_REAL>(xPt), static_cast<HPDF_REAL>(yPt),
                             texto.c_str()));
        Ok(HPDF_Page_EndText(pagina_));
    }
    void Ok(HPDF_STATUS resultado) const { documento_.Verificar(resultado); }

private:
    TDocumentoPdf& documento_;
    HPDF_Page pagina_;
    double altura_;
};

// The dark modules as one filled path, in module units (one unit a module,
// rows downwards) so that the page's content holds small whole numbers; each
// row's runs of dark modules are one rectangle.
void DesenharSimbolo(TPaginaEmMm& pagina, const TGradeDeModulos& grade,
                     const TRetanguloMm& quadrado) {
    const int lado = grade.Lado();
    const double moduloMm = quadrado.largura / (lado + 2 * kZonaDeSilencio);
    const double modulo = Pt(moduloMm);
    HPDF_Page p = pagina.Pagina();
    pagina.Ok(HPDF_Page_GSave(p));
    pagina.Ok(HPDF_Page_Concat(p, static_cast<HPDF_REAL>(modulo), 0, 0,
                               static_cast<HPDF_REAL>(-modulo),
                               pagina.X(quadrado.x + kZonaDeSilencio * moduloMm),
                               pagina.Y(quadrado.y + kZonaDeSilencio * moduloMm)));
    for (int linha = 0; linha < lado; ++linha) {
        for (int coluna = 0; coluna < lado;) {
            if (!grade.Escuro(linha, coluna)) {
                ++coluna;
                continue;
            }
            const int inicio = coluna;
            while (coluna < lado && grade.Escuro(linha, coluna))
                ++coluna;
            pagina.Ok(HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(inicio),
                                          static_cast<HPDF_REAL>(linha),
                                          static_cast<HPDF_REAL>(coluna - inicio), 1));
        }
    }
    pagina.Ok(HPDF_Page_Fill(p));
    pagina.Ok(HPDF_Page_GRestore(p));
}

// A length as the operator reads it: one decimal, after a comma.
std::string Milimetros(double mm) {
    std::string texto = vcl::Format("%.1f", mm);
    std::replace(texto.begin(), texto.end(), '.', ',');
    return texto;
}

// The ruler: a line with a tick every millimetre, longer ones every 5 and
// 10, and the centimetres numbered.
void DesenharRegua(TPaginaEmMm& pagina, double xMm, double yMm, int comprimentoMm) {
    std::vector<TSegmentoMm> linhas{{xMm, yMm, xMm + comprimentoMm, yMm}};
    for (int mm = 0; mm <= comprimentoMm; ++mm) {
        const double traco = mm % 10 == 0 ? 6 : mm % 5 == 0 ? 4 : 2;
        linhas.push_back({xMm + mm, yMm, xMm + mm, yMm + traco});
    }
    pagina.Tracar(linhas, 0.3);
    for (int cm = 0; cm * 10 <= comprimentoMm; ++cm)
        pagina.TextoCentrado(std::to_string(cm), xMm + cm * 10, yMm + 10, 8, 8);
}

} // namespace

std::vector<std::uint8_t> PdfDaFolha(const std::vector<TCartao>& cartoes,
                                     const TOpcoesDaFolha& opcoes) {
    const TLayoutDaFolha layout(opcoes);
    TDocumentoPdf documento;
    std::unique_ptr<TPaginaEmMm> pagina;
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        const TLugarDoCartao lugar = layout.Lugar(static_cast<int>(i));
        if (!pagina || static_cast<std::size_t>(lugar.pagina) * layout.CartoesPorPagina() == i) {
            pagina = std::make_unique<TPaginaEmMm>(documento, opcoes.pagina);
            const int restantes = static_cast<int>(cartoes.size() - i);
            if (opcoes.marcasDeCorte)
                pagina->Tracar(layout.MarcasDeCorte(std::min(restantes, layout.CartoesPorPagina())),
                               kEspessuraDaMarcaPt);
        }
        const TCartao& cartao = cartoes[i];
        DesenharSimbolo(*pagina, cartao.grade, lugar.quadrado);
        pagina->TextoCentrado(Legenda(opcoes.legenda, cartao.endereco),
                              lugar.quadrado.x + lugar.quadrado.largura / 2, lugar.baseDaLegendaMm,
                              lugar.cartao.largura - 2, kCorpoDaLegendaPt);
    }
    return documento.Conteudo();
}

std::vector<std::uint8_t> PdfDeCalibracao(const TOpcoesDaFolha& opcoes) {
    constexpr double kLadoDoQuadradoMm = 100;
    constexpr int kReguaMm = 150;
    TDocumentoPdf documento;
    TPaginaEmMm pagina(documento, opcoes.pagina);
    const double centro = LarguraDaPaginaMm(opcoes.pagina) / 2 + opcoes.deslocamentoXMm;
    const double topo = kMargemMm + 20 + opcoes.deslocamentoYMm;

    pagina.TextoCentrado("Folha de calibração: imprima em tamanho real (100 %).", centro,
                         kMargemMm + 8 + opcoes.deslocamentoYMm, 180, 11);
    const double esquerda = centro - kLadoDoQuadradoMm / 2;
    const double direita = esquerda + kLadoDoQuadradoMm;
    const double base = topo + kLadoDoQuadradoMm;
    pagina.Tracar({{esquerda, topo, direita, topo},
                   {direita, topo, direita, base},
                   {direita, base, esquerda, base},
                   {esquerda, base, esquerda, topo}},
                  0.5);
    pagina.TextoCentrado("O quadrado deve medir 100 mm de lado.", centro,
                         topo + kLadoDoQuadradoMm / 2, 90, 10);
    // Where the square should stand, so that the operator can measure the
    // printer's own offset against it.
    pagina.TextoCentrado("Da borda esquerda da folha ao quadrado: " + Milimetros(esquerda) +
                             " mm; da borda de cima: " + Milimetros(topo) + " mm.",
                         centro, topo + kLadoDoQuadradoMm / 2 + 6, 90, 9);

    const double topoDaRegua = topo + kLadoDoQuadradoMm + 20;
    DesenharRegua(pagina, centro - kReguaMm / 2.0, topoDaRegua, kReguaMm);
    pagina.TextoCentrado(vcl::Format("A régua deve medir %d mm. Se a folha sair deslocada, corrija "
                                     "com --deslocamento-x e --deslocamento-y.",
                                     kReguaMm),
                         centro, topoDaRegua + 20, 180, 10);
    return documento.Conteudo();
}
