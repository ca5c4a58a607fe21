#include "folha/PdfDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "folha/LayoutDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <hpdf.h>
// libharu's own parts, to load the embedded font from memory as its file
// loader does from a file, to mend the font's ToUnicode map, to share one
// resource dictionary among the pages and to compress their content.
#include <hpdf_doc.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_pages.h>
#include <zlib.h>

#include <windows.h>

namespace {

constexpr double kPontosPorMm = 72 / 25.4;
constexpr double kMargemDaCalibracaoMm = 10;
constexpr HPDF_UINT kBlocoDaFonte = 64 * 1024; // of the memory stream that holds the font
// The pages' content is compressed as each page ends, at this zlib level
// and strategy, chosen by measurement on the sheet of 1,000 default cards:
// the codes' rectangles compress worse than rows of squares did, and the
// lowest level whose file has no more bytes than the squares' at the
// library's default (6) is 7 with the filtered strategy (409 against 417
// bytes a card; 6 writes 421, 1 807). The pages are compressed on threads of
// their own while the next pages are drawn.
constexpr int kNivelDeCompressao = 7;
constexpr int kEstrategiaDeCompressao = Z_FILTERED;
// Pages compressed at once, each on its thread.
constexpr std::size_t kCompressoes = 3;

HPDF_REAL Pt(double mm) {
    return static_cast<HPDF_REAL>(mm * kPontosPorMm);
}

// zlib's compression at kNivelDeCompressao, one state for many pages: a new
// state for each page costs more than its page's content.
class TCompressor {
public:
    TCompressor() {
        if (deflateInit2(&fluxo_, kNivelDeCompressao, Z_DEFLATED, MAX_WBITS, 8,
                         kEstrategiaDeCompressao) != Z_OK)
            throw EPdfNaoGerado("Não foi possível preparar a compressão do PDF.");
    }
    ~TCompressor() { deflateEnd(&fluxo_); }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // The bytes compressed into destino (compressBound(tamanho) long); gives
    // how many it took.
    uLong Comprimir(const Bytef* bytes, uLong tamanho, std::vector<Bytef>& destino) {
        // zlib reads its input only; its header leaves the pointer unqualified.
        fluxo_.next_in = const_cast<Bytef*>(bytes);
        fluxo_.avail_in = static_cast<uInt>(tamanho);
        fluxo_.next_out = destino.data();
        fluxo_.avail_out = static_cast<uInt>(destino.size());
        const int resultado = deflate(&fluxo_, Z_FINISH);
        const uLong feitos = fluxo_.total_out;
        deflateReset(&fluxo_);
        if (resultado != Z_STREAM_END)
            throw EPdfNaoGerado("Não foi possível comprimir uma página do PDF.");
        return feitos;
    }

private:
    z_stream fluxo_{};
};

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
        CriarRecursos();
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
            ComprimirAParte(mascara, logotipo.opacidade);
        }
        ComprimirAParte(imagem, logotipo.rgb);
        logotipo_ = &logotipo;
        imagem_ = imagem;
        return imagem;
    }

    // The page's images in the one resource dictionary: its image
    // dictionary, made when the first image is drawn, is every page's.
    void CompartilharImagens(HPDF_Page pagina) {
        if (imagens_ == nullptr) {
            imagens_ = HPDF_Dict_New(Documento()->mmgr);
            Verificar(imagens_ != nullptr ? HPDF_OK : HPDF_GetError(Documento()));
            Verificar(HPDF_Dict_Add(recursos_, "XObject", imagens_));
        }
        static_cast<HPDF_PageAttr>(pagina->attr)->xobjects = imagens_;
    }

    // A page that uses the document's one resource dictionary.
    HPDF_Page NovaPagina(TPagina tamanho) {
        HPDF_Page pagina = HPDF_AddPage(Documento());
        Verificar(pagina != nullptr ? HPDF_OK : HPDF_GetError(Documento()));
        Verificar(HPDF_Page_SetWidth(pagina, Pt(LarguraDaPaginaMm(tamanho))));
        Verificar(HPDF_Page_SetHeight(pagina, Pt(AlturaDaPaginaMm(tamanho))));
        Verificar(HPDF_Dict_Add(pagina, "Resources", recursos_));
        static_cast<HPDF_PageAttr>(pagina->attr)->fonts = fontes_;
        return pagina;
    }

    // The page's content as drawn, into `texto`; the page keeps none.
    void TomarConteudo(HPDF_Page pagina, std::vector<Bytef>& texto) const {
        HPDF_Stream fluxo = static_cast<HPDF_PageAttr>(pagina->attr)->contents->stream;
        texto.resize(HPDF_Stream_Size(fluxo));
        HPDF_UINT lidos = static_cast<HPDF_UINT>(texto.size());
        Verificar(HPDF_Stream_Seek(fluxo, 0, HPDF_SEEK_SET));
        if (lidos > 0)
            Verificar(HPDF_Stream_Read(fluxo, texto.data(), &lidos));
        texto.resize(lidos);
        HPDF_MemStream_FreeData(fluxo);
    }

    // The page's content, compressed (TCompressor), in place of the library's
    // own compression when the file is saved.
    void DevolverConteudo(HPDF_Page pagina, const std::vector<Bytef>& comprimido,
                          uLong tamanho) const {
        DevolverComprimido(static_cast<HPDF_PageAttr>(pagina->attr)->contents, comprimido, tamanho);
    }

    // A stream's bytes, compressed, in place of the library's compression.
    void DevolverComprimido(HPDF_Dict conteudo, const std::vector<Bytef>& comprimido,
                            uLong tamanho) const {
        Verificar(HPDF_Stream_Write(conteudo->stream, comprimido.data(),
                                    static_cast<HPDF_UINT>(tamanho)));
        conteudo->filter = HPDF_STREAM_FILTER_NONE;
        conteudo->write_fn = &TDocumentoPdf::EscreverFiltro;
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
        for (const auto& aParte : imagensAParte_)
            DevolverComprimido(aParte->imagem, aParte->comprimido, aParte->feito.get());
        imagensAParte_.clear();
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

    // One resource dictionary for every page (an indirect object that each
    // page names): the procedure sets libharu gives a page, the fonts, and
    // the images once one is drawn.
    void CriarRecursos() {
        HPDF_Doc pdf = Documento();
        recursos_ = HPDF_Dict_New(pdf->mmgr);
        Verificar(recursos_ != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        // The cross-reference table owns it from here on, even when it fails.
        Verificar(HPDF_Xref_Add(pdf->xref, recursos_));
        HPDF_Array procedimentos = HPDF_Array_New(pdf->mmgr);
        Verificar(procedimentos != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        Verificar(HPDF_Dict_Add(recursos_, "ProcSet", procedimentos));
        for (const char* nome : {"PDF", "Text", "ImageB", "ImageC", "ImageI"})
            Verificar(HPDF_Array_AddName(procedimentos, nome));
        fontes_ = HPDF_Dict_New(pdf->mmgr);
        Verificar(fontes_ != nullptr ? HPDF_OK : HPDF_GetError(pdf));
        Verificar(HPDF_Dict_Add(recursos_, "Font", fontes_));
    }

    // The image's pixels compressed on a thread of their own while the pages
    // are drawn (the library would compress them only as the file is saved);
    // its stream keeps none of them meanwhile. The pixels are the logo's,
    // which outlives the document.
    void ComprimirAParte(HPDF_Image imagem, const std::vector<std::uint8_t>& pixels) {
        HPDF_MemStream_FreeData(imagem->stream);
        auto aParte = std::make_unique<TImagemAParte>();
        aParte->imagem = imagem;
        aParte->comprimido.resize(compressBound(static_cast<uLong>(pixels.size())));
        aParte->feito = std::async(std::launch::async, [&pixels, &destino = aParte->comprimido] {
            TCompressor compressor;
            return compressor.Comprimir(pixels.data(), static_cast<uLong>(pixels.size()), destino);
        });
        imagensAParte_.push_back(std::move(aParte));
    }

    // The filter of a stream that DevolverComprimido gave back: the
    // library writes the stream as it stands.
    static HPDF_STATUS EscreverFiltro(HPDF_Dict, HPDF_Stream fluxo) {
        return HPDF_Stream_WriteStr(fluxo, "/Filter /FlateDecode\012");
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
    HPDF_Dict recursos_ = nullptr; // owned by the document
    HPDF_Dict fontes_ = nullptr;   // inside recursos_
    HPDF_Dict imagens_ = nullptr;  // inside recursos_, once an image is drawn
    struct TImagemAParte {
        HPDF_Dict imagem = nullptr;
        std::vector<Bytef> comprimido;
        std::future<uLong> feito; // its destructor waits, also when the document failed
    };
    std::vector<std::unique_ptr<TImagemAParte>> imagensAParte_;
};

// The pages' content compressed on threads of their own while the next pages
// are drawn: kCompressoes places, each with its compressor and its room, used
// in turn, and each page given back to the document (on the thread that draws,
// as libharu asks) before its place takes the next one. Every page handed
// over is given back by Terminar.
class TCompressaoDasPaginas {
public:
    explicit TCompressaoDasPaginas(TDocumentoPdf& documento) : documento_(documento) {
        for (auto& lugar : lugares_)
            lugar = std::make_unique<TLugar>();
    }

    void Comprimir(HPDF_Page pagina) {
        TLugar& lugar = *lugares_[proximo_];
        proximo_ = (proximo_ + 1) % lugares_.size();
        Devolver(lugar);
        documento_.TomarConteudo(pagina, lugar.texto);
        lugar.pagina = pagina;
        lugar.comprimido.resize(compressBound(static_cast<uLong>(lugar.texto.size())));
        lugar.feito = std::async(std::launch::async, [&lugar] {
            return lugar.compressor.Comprimir(
                lugar.texto.data(), static_cast<uLong>(lugar.texto.size()), lugar.comprimido);
        });
    }

    void Terminar() {
        for (std::size_t i = 0; i < lugares_.size(); ++i) {
            Devolver(*lugares_[proximo_]);
            proximo_ = (proximo_ + 1) % lugares_.size();
        }
    }

private:
    struct TLugar {
        TCompressor compressor;
        std::vector<Bytef> texto, comprimido;
        HPDF_Page pagina = nullptr;
        std::future<uLong> feito; // its destructor waits, also when a page failed
    };

    void Devolver(TLugar& lugar) {
        if (lugar.pagina == nullptr)
            return;
        const uLong tamanho = lugar.feito.get();
        documento_.DevolverConteudo(lugar.pagina, lugar.comprimido, tamanho);
        lugar.pagina = nullptr;
    }

    TDocumentoPdf& documento_;
    std::array<std::unique_ptr<TLugar>, kCompressoes> lugares_;
    std::size_t proximo_ = 0;
};

// Whether row `linha` of the grid holds exactly the run of dark modules
// [inicio, fim): those dark, the modules on either side light.
bool TemOTrecho(const TGradeDeModulos& grade, int linha, int inicio, int fim) {
    if (linha < 0 || linha >= grade.Lado() || (inicio > 0 && grade.Escuro(linha, inicio - 1)) ||
        (fim < grade.Lado() && grade.Escuro(linha, fim)))
        return false;
    for (int coluna = inicio; coluna < fim; ++coluna)
        if (!grade.Escuro(linha, coluna))
            return false;
    return true;
}

void AcrescentarNumero(std::string& texto, int valor) {
    char numero[12];
    texto.append(numero, std::to_chars(numero, numero + sizeof numero, valor).ptr);
    texto += ' ';
}

// The path of a code's dark modules, in module units, as few rectangles
// ("x y w h re"), then one fill: every run of dark modules of a row merged
// with the identical runs (the same first and last column) of the rows right
// below it. A run that the row above holds identically is already drawn.
void CaminhoDosEscuros(const TGradeDeModulos& grade, std::string& caminho) {
    ParaCadaTrechoEscuro(grade, [&](int linha, int inicio, int fim) {
        if (TemOTrecho(grade, linha - 1, inicio, fim))
            return;
        int altura = 1;
        while (TemOTrecho(grade, linha + altura, inicio, fim))
            ++altura;
        AcrescentarNumero(caminho, inicio);
        AcrescentarNumero(caminho, linha);
        AcrescentarNumero(caminho, fim - inicio);
        AcrescentarNumero(caminho, altura);
        caminho += "re\012";
    });
    caminho += "f\012";
}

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
        documento_.CompartilharImagens(pagina_);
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
    // The dark modules as one filled path of few rectangles (CaminhoDosEscuros),
    // in module units (one unit a module, rows downwards) so that the page's
    // content holds small whole numbers. The path goes into the content as
    // it stands: a whole path object, which leaves the page as the library
    // keeps it.
    void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) override {
        const auto modulo = static_cast<HPDF_REAL>(Pt(codigo.largura / grade.Lado()));
        Ok(HPDF_Page_GSave(pagina_));
        Ok(HPDF_Page_Concat(pagina_, modulo, 0, 0, -modulo, X(codigo.x), Y(codigo.y)));
        caminho_.clear();
        CaminhoDosEscuros(grade, caminho_);
        Ok(HPDF_Stream_Write(static_cast<HPDF_PageAttr>(pagina_->attr)->stream,
                             reinterpret_cast<const HPDF_BYTE*>(caminho_.data()),
                             static_cast<HPDF_UINT>(caminho_.size())));
        Ok(HPDF_Page_GRestore(pagina_));
    }

    // Once the page is drawn whole.
    void Concluir(TCompressaoDasPaginas& compressao) { compressao.Comprimir(pagina_); }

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
    std::string caminho_; // a code's path, its room kept from code to code
};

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
    TCompressaoDasPaginas compressao(documento);
    const int paginas = layout.Paginas(static_cast<int>(cartoes.size()));
    for (int pagina = 0; pagina < paginas; ++pagina) {
        TPaginaEmMm painel(documento, layout.Modelo().pagina);
        DesenharPagina(layout, cartoes, pagina, painel);
        painel.Concluir(compressao);
    }
    compressao.Terminar();
    return documento.Conteudo();
}

std::vector<std::uint8_t> PdfDeCalibracao(const TOpcoesDaFolha& opcoes, const std::string& titulo) {
    constexpr double kLadoDoQuadradoMm = 100;
    constexpr int kReguaMm = 150;
    const TPagina tamanho = TLayoutDaFolha(opcoes).Modelo().pagina;
    TDocumentoPdf documento(titulo);
    TCompressaoDasPaginas compressao(documento);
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
    pagina.Concluir(compressao);
    compressao.Terminar();
    return documento.Conteudo();
}
