#include "folha/PdfDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "folha/LayoutDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <hpdf.h>
// libharu's own parts, to load the embedded font from memory as its file
// loader does from a file, and to mend the font's ToUnicode map.
#include <hpdf_doc.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>

#include <windows.h>

namespace {

constexpr double kPontosPorMm = 72 / 25.4;
constexpr double kMargemDaCalibracaoMm = 10;
constexpr HPDF_UINT kBlocoDaFonte = 64 * 1024; // of the memory stream that holds the font

HPDF_REAL Pt(double mm) {
    return static_cast<HPDF_REAL>(mm * kPontosPorMm);
}

// A libharu document. libharu is C: its error handler only records the
// failure, and every step's result is checked here, so that no exception
// crosses the library's frames.
class TDocumentoPdf {
public:
    explicit TDocumentoPdf(const std::string& titulo)
        : documento_(HPDF_New(&TDocumentoPdf::AoErrar, this)) {
        if (documento_ == nullptr)
            throw EPdfNaoGerado("Não foi possível criar o documento PDF.");
        Verificar(HPDF_SetCompressionMode(Documento(), HPDF_COMP_ALL));
        Verificar(HPDF_SetViewerPreference(Documento(), HPDF_PRINT_SCALING_NONE));
        Verificar(HPDF_UseUTFEncodings(Documento()));
        Verificar(HPDF_SetCurrentEncoder(Documento(), "UTF-8"));
        fonte_ = CarregarFonte(BytesDaFonte(), "HPDFAA");
        negrita_ = CarregarFonte(BytesDaFonteNegrita(), "HPDFAB");
        Verificar(HPDF_SetInfoAttr(Documento(), HPDF_INFO_TITLE, titulo.c_str()));
        Verificar(HPDF_SetInfoAttr(Documento(), HPDF_INFO_CREATOR, kCriadorDoPdf));
        Verificar(HPDF_SetInfoDateAttr(Documento(), HPDF_INFO_CREATION_DATE, Agora()));
    }

    // The library holds the document's address for its error handler.
    TDocumentoPdf(const TDocumentoPdf&) = delete;
    TDocumentoPdf& operator=(const TDocumentoPdf&) = delete;

    HPDF_Doc Documento() const { return documento_.get(); }
    HPDF_Font Fonte(bool negrito = false) const { return negrito ? negrita_ : fonte_; }

    // The logo as one image of the document, its opacity as its soft mask,
    // loaded at its first drawing and drawn from there on every card.
    HPDF_Image Imagem(const TLogotipo& logotipo) {
        if (logotipo_ == &logotipo)
            return imagem_;
        HPDF_Doc pdf = Documento();
        const auto largura = static_cast<HPDF_UINT>(logotipo.largura);
        const auto altura = static_cast<HPDF_UINT>(logotipo.altura);
        HPDF_Image imagem = HPDF_LoadRawImageFromMem(pdf, logotipo.rgb.data(), largura, altura,
                                                     HPDF_CS_DEVICE_RGB, 8);
        Verificar(imagem != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        if (!logotipo.opacidade.empty()) {
            HPDF_Image mascara = HPDF_LoadRawImageFromMem(pdf, logotipo.opacidade.data(), largura,
                                                          altura, HPDF_CS_DEVICE_GRAY, 8);
            Verificar(mascara != nullptr ? HPDF_OK : HPDF_GetError(pdf));
            Verificar(HPDF_Image_AddSMask(imagem, mascara));
        }
        logotipo_ = &logotipo;
        imagem_ = imagem;
        return imagem;
    }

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
            throw EPdfNaoGerado(
                vcl::Format("Não foi possível gerar o PDF (libharu %04X, %u).",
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

    // One of the program's fonts, embedded: its bytes in one of the
    // document's memory streams, read by libharu's TrueType reader, which
    // keeps in the file only the glyphs the pages use; the subset named by
    // its tag.
    HPDF_Font CarregarFonte(std::span<const std::uint8_t> bytes, const char (&etiqueta)[7]) {
        HPDF_Doc pdf = Documento();
        HPDF_Stream dados = HPDF_MemStream_New(pdf->mmgr, kBlocoDaFonte);
        Verificar(dados != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        Verificar(HPDF_Stream_Write(dados, bytes.data(), static_cast<HPDF_UINT>(bytes.size())));
        // The definition owns the stream from here on, even when it fails.
        HPDF_FontDef definicao = HPDF_TTFontDef_Load(pdf->mmgr, dados, HPDF_TRUE);
        Verificar(definicao != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        if (HPDF_List_Add(pdf->fontdef_list, definicao) != HPDF_OK) {
            HPDF_FontDef_Free(definicao);
            Verificar(HPDF_GetError(pdf));
        }
        // The subset's tag, as libharu's file loader names its fonts.
        std::memcpy(pdf->ttfont_tag, etiqueta, 6);
        HPDF_TTFontDef_SetTagName(definicao, reinterpret_cast<char*>(pdf->ttfont_tag));
        HPDF_Font fonte = HPDF_GetFont(pdf, definicao->base_font, "UTF-8");
        Verificar(fonte != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        CorrigirMapaUnicode(fonte);
        return fonte;
    }

    // libharu gives its UTF-8 font, as the ToUnicode map, the encoding's own
    // CMap ("begincidrange"), which readers reject: its content becomes the
    // map it stands for, every code the character of that number (the UTF-8
    // encoder's codes are Unicode's basic plane).
    void CorrigirMapaUnicode(HPDF_Font fonte) {
        const auto* atributos = static_cast<HPDF_FontAttr>(fonte->attr);
        HPDF_Stream conteudo = atributos->cmap_stream->stream;
        HPDF_MemStream_FreeData(conteudo);
        Verificar(HPDF_Stream_WriteStr(conteudo, MapaUnicode().c_str()));
    }

    // A ToUnicode CMap of the identity over the basic plane, surrogates left
    // out: ranges that vary in their last byte only, at most 100 a block.
    static std::string MapaUnicode() {
        std::vector<std::string> faixas;
        for (unsigned alto = 0; alto <= 0xFF; ++alto)
            if (alto < 0xD8 || alto > 0xDF)
                faixas.push_back(vcl::Format("<%02X00> <%02XFF> <%02X00>\n", alto, alto, alto));
        std::string mapa = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                           "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        for (std::size_t i = 0; i < faixas.size(); i += 100) {
            const std::size_t fim = std::min(faixas.size(), i + 100);
            mapa += std::to_string(fim - i) + " beginbfrange\n";
            for (std::size_t f = i; f < fim; ++f)
                mapa += faixas[f];
            mapa += "endbfrange\n";
        }
        return mapa + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    }

    static HPDF_Date Agora() {
        SYSTEMTIME agora{};
        GetSystemTime(&agora);
        return {agora.wYear,
                agora.wMonth,
                agora.wDay,
                agora.wHour,
                agora.wMinute,
                agora.wSecond,
                'Z',
                0,
                0};
    }

    struct TLiberar {
        void operator()(HPDF_Doc documento) const noexcept { HPDF_Free(documento); }
    };
    HPDF_STATUS erro_ = HPDF_OK;
    HPDF_STATUS detalhe_ = HPDF_OK;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, TLiberar> documento_;
    HPDF_Font fonte_ = nullptr;
    HPDF_Font negrita_ = nullptr;
    const TLogotipo* logotipo_ = nullptr;
    HPDF_Image imagem_ = nullptr;
};

// The sheet's painter on one PDF page: the operator's view (millimetres from
// the top-left) turned into the page's own (points from the bottom-left).
class TPaginaEmMm : public TPintorDaFolha {
public:
    TPaginaEmMm(TDocumentoPdf& documento, TPagina tamanho)
        : documento_(documento), pagina_(documento.NovaPagina(tamanho)),
          altura_(AlturaDaPaginaMm(tamanho)) {}

    void Retangulo(const TRetanguloMm& r) override {
        Ok(HPDF_Page_Rectangle(pagina_, X(r.x), Y(r.y + r.altura), Pt(r.largura), Pt(r.altura)));
        Ok(HPDF_Page_Fill(pagina_));
    }
    void Linha(const TSegmentoMm& s, double espessuraMm) override {
        // The width is set before the path starts, as the page's content requires.
        Ok(HPDF_Page_SetLineWidth(pagina_, Pt(espessuraMm)));
        Ok(HPDF_Page_MoveTo(pagina_, X(s.x1), Y(s.y1)));
        Ok(HPDF_Page_LineTo(pagina_, X(s.x2), Y(s.y2)));
        Ok(HPDF_Page_Stroke(pagina_));
    }
    void Texto(const TTextoNaPagina& texto) override {
        if (texto.texto.empty())
            return;
        Ok(HPDF_Page_BeginText(pagina_));
        Ok(HPDF_Page_SetFontAndSize(pagina_, documento_.Fonte(texto.negrito),
                                    static_cast<HPDF_REAL>(texto.corpoPt)));
        // Turned: the text matrix of a half turn at the line's start.
        const HPDF_REAL sentido = texto.girado ? -1 : 1;
        Ok(HPDF_Page_SetTextMatrix(pagina_, sentido, 0, 0, sentido, X(texto.xMm), Y(texto.baseMm)));
        Ok(HPDF_Page_ShowText(pagina_, texto.texto.c_str()));
        Ok(HPDF_Page_EndText(pagina_));
    }
    void Imagem(const TLogotipo& logotipo, const TRetanguloMm& r, bool girado) override {
        HPDF_Image imagem = documento_.Imagem(logotipo);
        // The image's unit square over the place, upside down when turned.
        const HPDF_REAL largura = Pt(r.largura);
        const HPDF_REAL altura = Pt(r.altura);
        Ok(HPDF_Page_GSave(pagina_));
        if (girado)
            Ok(HPDF_Page_Concat(pagina_, -largura, 0, 0, -altura, X(r.x + r.largura), Y(r.y)));
        else
            Ok(HPDF_Page_Concat(pagina_, largura, 0, 0, altura, X(r.x), Y(r.y + r.altura)));
        Ok(HPDF_Page_ExecuteXObject(pagina_, imagem));
        Ok(HPDF_Page_GRestore(pagina_));
    }
    // The dark modules as one filled path, in module units (one unit a
    // module, rows downwards) so that the page's content holds small whole
    // numbers.
    void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) override {
        const auto modulo = static_cast<HPDF_REAL>(Pt(codigo.largura / grade.Lado()));
        Ok(HPDF_Page_GSave(pagina_));
        Ok(HPDF_Page_Concat(pagina_, modulo, 0, 0, -modulo, X(codigo.x), Y(codigo.y)));
        ParaCadaTrechoEscuro(grade, [&](int linha, int inicio, int fim) {
            Ok(HPDF_Page_Rectangle(pagina_, static_cast<HPDF_REAL>(inicio),
                                   static_cast<HPDF_REAL>(linha),
                                   static_cast<HPDF_REAL>(fim - inicio), 1));
        });
        Ok(HPDF_Page_Fill(pagina_));
        Ok(HPDF_Page_GRestore(pagina_));
    }

    // Text centred on x, baseline at y, shrunk to fit the width.
    void TextoCentrado(const std::string& texto, double xMm, double yMm, double larguraMm,
                       double corpoPt) {
        const double largura =
            TFonteDaLegenda::Embutida().LarguraEm(texto) * corpoPt / kPontosPorMm;
        if (largura > larguraMm)
            corpoPt *= larguraMm / largura;
        Texto({texto, xMm - std::min(largura, larguraMm) / 2, yMm, corpoPt});
    }

private:
    HPDF_REAL X(double mm) const { return Pt(mm); }
    HPDF_REAL Y(double mm) const { return Pt(altura_ - mm); }
    void Ok(HPDF_STATUS resultado) const { documento_.Verificar(resultado); }

    TDocumentoPdf& documento_;
    HPDF_Page pagina_;
    double altura_;
};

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
    for (const TSegmentoMm& linha : linhas)
        pagina.Linha(linha, 0.1);
    for (int cm = 0; cm * 10 <= comprimentoMm; ++cm)
        pagina.TextoCentrado(std::to_string(cm), xMm + cm * 10, yMm + 10, 8, 8);
}

} // namespace

std::vector<std::uint8_t> PdfDaFolha(const std::vector<TCartao>& cartoes,
                                     const TLayoutDaFolha& layout, const std::string& titulo) {
    TDocumentoPdf documento(titulo);
    const int paginas = layout.Paginas(static_cast<int>(cartoes.size()));
    for (int pagina = 0; pagina < paginas; ++pagina) {
        TPaginaEmMm painel(documento, layout.Modelo().pagina);
        DesenharPagina(layout, cartoes, pagina, painel);
    }
    return documento.Conteudo();
}

std::vector<std::uint8_t> PdfDeCalibracao(const TOpcoesDaFolha& opcoes, const std::string& titulo) {
    constexpr double kLadoDoQuadradoMm = 100;
    constexpr int kReguaMm = 150;
    const TPagina tamanho = TLayoutDaFolha(opcoes).Modelo().pagina;
    TDocumentoPdf documento(titulo);
    TPaginaEmMm pagina(documento, tamanho);
    const double centro = LarguraDaPaginaMm(tamanho) / 2 + opcoes.deslocamentoXMm;
    const double topo = kMargemDaCalibracaoMm + 20 + opcoes.deslocamentoYMm;

    pagina.TextoCentrado("Folha de calibração: imprima em tamanho real (100 %).", centro,
                         kMargemDaCalibracaoMm + 8 + opcoes.deslocamentoYMm, 180, 11);
    const double esquerda = centro - kLadoDoQuadradoMm / 2;
    const double direita = esquerda + kLadoDoQuadradoMm;
    const double base = topo + kLadoDoQuadradoMm;
    for (const TSegmentoMm& lado :
         {TSegmentoMm{esquerda, topo, direita, topo}, TSegmentoMm{direita, topo, direita, base},
          TSegmentoMm{direita, base, esquerda, base}, TSegmentoMm{esquerda, base, esquerda, topo}})
        pagina.Linha(lado, 0.2);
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
