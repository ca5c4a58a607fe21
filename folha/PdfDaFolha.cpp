#include "folha/PdfDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "folha/LayoutDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <hpdf.h>
// libharu's own parts, to load the embedded font from memory as its file
// loader does from a file, to mend the font's ToUnicode map, to share one
// resource dictionary among the pages, to write and compress their content
// and to write the file into a stream of the program's.
#include <hpdf_doc.h>
#include <hpdf_encoder.h>
#include <hpdf_error.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <hpdf_utils.h>
#include <zlib.h>

#include <windows.h>

namespace {

constexpr double kPontosPorMm = 72 / 25.4;
constexpr double kMargemDaCalibracaoMm = 10;
// The pages' content is compressed as each page ends, on threads of their
// own while the next pages are drawn, at this zlib level and strategy, and
// on this many threads: chosen by measurement on the sheets of 1,000 and
// 10,000 default cards, with time, bytes and memory in view. Under Wine every
// thread alive holds about 1 MB, and the compression is what the drawing
// waits for: level 7 on three threads wrote 365 bytes a card at 10,000 cards
// and peaked at 39.3 to 39.8 MB; on two, its PDF took 0.64 to 0.69 times
// the bare read at 1,000 cards; level 6 on two writes 375 bytes a card
// (before the PDF was sped up: 386), peaks at 38 MB and takes 0.58 times
// the bare read. Level 1 writes twice the bytes.
constexpr int kNivelDeCompressao = 6;
constexpr int kEstrategiaDeCompressao = Z_FILTERED;
constexpr std::size_t kCompressoes = 2;
// libharu writes the file a few bytes at a time: they reach the file's
// stream in blocks of this size.
constexpr std::size_t kBlocoDaSaida = 64 * 1024;

HPDF_REAL Pt(double mm) {
    return static_cast<HPDF_REAL>(mm * kPontosPorMm);
}

// An operator of a page's content after its operands, each written as
// libharu writes a real: "1 0 0 1 28.34646 700 cm".
void AcrescentarOperador(std::string& conteudo, std::initializer_list<HPDF_REAL> operandos,
                         std::string_view operador) {
    for (const HPDF_REAL operando : operandos) {
        char numero[32];
        conteudo.append(numero, HPDF_FToA(numero, operando, numero + sizeof numero - 1));
        conteudo += ' ';
    }
    conteudo += operador;
    conteudo += '\012';
}

// The characters of a UTF-8 text as libharu's UTF-8 encoder reads them: a
// byte that starts no sequence is skipped, a character beyond the basic
// plane is a space, and the text ends at its first NUL.
template <typename TFazer> void ParaCadaCodigo(std::string_view utf8, TFazer fazer) {
    std::array<unsigned, 4> bytes{};
    std::size_t seguintes = 0;
    std::size_t lidos = 0;
    for (const char letra : utf8) {
        const auto byte = static_cast<unsigned char>(letra);
        if (byte == 0)
            return;
        if (lidos == 0) {
            bytes[0] = byte;
            if (byte < 0x80) {
                fazer(static_cast<std::uint16_t>(byte));
                continue;
            }
            seguintes = (byte & 0xF8) == 0xF0   ? 3
                        : (byte & 0xF0) == 0xE0 ? 2
                        : (byte & 0xE0) == 0xC0 ? 1
                                                : 0;
            lidos = seguintes > 0 ? 1 : 0;
            continue;
        }
        bytes[lidos] = byte;
        if (lidos < seguintes) {
            ++lidos;
            continue;
        }
        lidos = 0;
        unsigned valor = 0;
        if (seguintes == 3)
            valor = ((bytes[0] & 0x7) << 18) + (bytes[1] << 12) + ((bytes[2] & 0x3F) << 6) +
                    (bytes[3] & 0x3F);
        else if (seguintes == 2)
            valor = ((bytes[0] & 0xF) << 12) + ((bytes[1] & 0x3F) << 6) + (bytes[2] & 0x3F);
        else
            valor = ((bytes[0] & 0x1F) << 6) + (bytes[1] & 0x3F);
        fazer(static_cast<std::uint16_t>(valor > 0xFFFF ? 0x20 : valor));
    }
}

// The fonts' encoding in the pages: every character's own code (Unicode's
// basic plane, two bytes), taken to its glyph by the font's map. libharu's
// own UTF-8 encoding would have the font's map and widths made for every code
// of the plane at every document, each looked up in the font; here libharu
// makes its font with one code, and the map and the widths are written at
// the end for the codes the pages use (CompletarFonte).
char kCodificacaoDasFontes[] = "Unicode";

HPDF_STATUS IniciarCodificacao(HPDF_Encoder codificacao) noexcept {
    static const HPDF_CidRange_Rec kUmCodigo[] = {{0x20, 0x20, 0x20}, {0xFFFF, 0xFFFF, 0}};
    HPDF_STATUS resultado = HPDF_CMapEncoder_InitAttr(codificacao);
    if (resultado == HPDF_OK)
        resultado = HPDF_CMapEncoder_AddCMap(codificacao, kUmCodigo);
    if (resultado == HPDF_OK)
        resultado = HPDF_CMapEncoder_AddCodeSpaceRange(codificacao, {0x0000, 0xFFFF, 0});
    if (resultado != HPDF_OK)
        return resultado;
    auto* atributos = static_cast<HPDF_CMapEncoderAttr>(codificacao->attr);
    std::strcpy(atributos->registry, "Adobe");
    std::strcpy(atributos->ordering, "Identity-H");
    atributos->suppliment = 0;
    atributos->writing_mode = HPDF_WMODE_HORIZONTAL;
    codificacao->type = HPDF_ENCODER_TYPE_DOUBLE_BYTE;
    return HPDF_OK;
}

// zlib's compression, at kNivelDeCompressao unless told, one state for many
// pages: a new state for each page costs more than its page's content.
class TCompressor {
public:
    explicit TCompressor(int nivel = kNivelDeCompressao, int estrategia = kEstrategiaDeCompressao) {
        if (deflateInit2(&fluxo_, nivel, Z_DEFLATED, MAX_WBITS, 8, estrategia) != Z_OK)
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

// Where libharu writes the file: its bytes gathered into blocks and handed to
// the program's stream. libharu is C: a failure of the stream is kept, libharu
// is told to stop, and the failure is raised again once libharu has returned.
class TSaidaDoPdf {
public:
    explicit TSaidaDoPdf(vcl::TStream& destino) : destino_(destino) {
        bloco_.reserve(kBlocoDaSaida);
    }

    static HPDF_STATUS Escrever(HPDF_Stream fluxo, const HPDF_BYTE* bytes,
                                HPDF_UINT tamanho) noexcept {
        auto& saida = *static_cast<TSaidaDoPdf*>(fluxo->attr);
        if (saida.falha_)
            return HPDF_FILE_IO_ERROR;
        try {
            saida.Acrescentar(bytes, tamanho);
            return HPDF_OK;
        } catch (...) {
            saida.falha_ = std::current_exception();
            return HPDF_SetError(fluxo->error, HPDF_FILE_IO_ERROR, 0);
        }
    }

    // The last block into the stream, or the stream's failure raised again.
    void Concluir() {
        if (falha_)
            std::rethrow_exception(falha_);
        Esvaziar();
    }

private:
    void Acrescentar(const HPDF_BYTE* bytes, std::size_t tamanho) {
        if (bloco_.size() + tamanho > kBlocoDaSaida)
            Esvaziar();
        if (tamanho >= kBlocoDaSaida)
            destino_.WriteBuffer(bytes, static_cast<std::int32_t>(tamanho));
        else
            bloco_.insert(bloco_.end(), bytes, bytes + tamanho);
    }

    void Esvaziar() {
        if (!bloco_.empty())
            destino_.WriteBuffer(bloco_.data(), static_cast<std::int32_t>(bloco_.size()));
        bloco_.clear();
    }

    vcl::TStream& destino_;
    std::vector<HPDF_BYTE> bloco_;
    std::exception_ptr falha_;
};

// One of the program's fonts as libharu's TrueType reader reads it, while it
// loads the font and as it makes the subset: straight from the program's own
// bytes, where a memory stream of the document would copy the whole file.
class TLeituraDaFonte {
public:
    // A stream of the document's over the bytes; the reading outlives it.
    HPDF_Stream Fluxo(HPDF_MMgr memoria, std::span<const std::uint8_t> bytes) {
        bytes_ = bytes;
        posicao_ = 0;
        return HPDF_CallbackReader_New(memoria, &Ler, &Buscar, &Posicao, &Tamanho, this);
    }

private:
    static TLeituraDaFonte& De(HPDF_Stream fluxo) {
        return *static_cast<TLeituraDaFonte*>(fluxo->attr);
    }
    // As libharu's memory stream reads: what there is, and the end told.
    static HPDF_STATUS Ler(HPDF_Stream fluxo, HPDF_BYTE* destino, HPDF_UINT* tamanho) noexcept {
        TLeituraDaFonte& leitura = De(fluxo);
        const std::size_t lidos =
            std::min<std::size_t>(*tamanho, leitura.bytes_.size() - leitura.posicao_);
        std::memcpy(destino, leitura.bytes_.data() + leitura.posicao_, lidos);
        leitura.posicao_ += lidos;
        const bool todos = lidos == *tamanho;
        *tamanho = static_cast<HPDF_UINT>(lidos);
        return todos ? HPDF_OK : HPDF_STREAM_EOF;
    }
    static HPDF_STATUS Buscar(HPDF_Stream fluxo, HPDF_INT deslocamento,
                              HPDF_WhenceMode modo) noexcept {
        TLeituraDaFonte& leitura = De(fluxo);
        const auto tamanho = static_cast<long long>(leitura.bytes_.size());
        const long long base = modo == HPDF_SEEK_SET   ? 0
                               : modo == HPDF_SEEK_CUR ? static_cast<long long>(leitura.posicao_)
                                                       : tamanho;
        const long long destino = base + deslocamento;
        if (destino < 0 || destino > tamanho)
            return HPDF_SetError(fluxo->error, HPDF_STREAM_EOF, 0);
        leitura.posicao_ = static_cast<std::size_t>(destino);
        return HPDF_OK;
    }
    static HPDF_INT32 Posicao(HPDF_Stream fluxo) noexcept {
        return static_cast<HPDF_INT32>(De(fluxo).posicao_);
    }
    static HPDF_UINT32 Tamanho(HPDF_Stream fluxo) noexcept {
        return static_cast<HPDF_UINT32>(De(fluxo).bytes_.size());
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t posicao_ = 0;
};

// One of the document's fonts as the pages' content names it, and the
// advance of each character drawn so far (in thousandths of an em), which
// libharu gives as it marks the character's glyphs for the subset.
struct TFonteDoDocumento {
    HPDF_Font fonte = nullptr;
    std::string nome; // in the pages' resources, once a page has used it
    std::vector<std::int16_t> larguras;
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
        // The document owns the encoding from here on, even when it fails.
        Verificar(HPDF_Doc_RegisterEncoder(
            Documento(),
            HPDF_CMapEncoder_New(Documento()->mmgr, kCodificacaoDasFontes, &IniciarCodificacao)));
        faces_[0].fonte = CarregarFonte(leituras_[0], BytesDaFonte(), "HPDFAA");
        faces_[1].fonte = CarregarFonte(leituras_[1], BytesDaFonteNegrita(), "HPDFAB");
        CriarRecursos();
        Verificar(HPDF_SetInfoAttr(Documento(), HPDF_INFO_TITLE, titulo.c_str()));
        Verificar(HPDF_SetInfoAttr(Documento(), HPDF_INFO_CREATOR, kCriadorDoPdf));
        Verificar(HPDF_SetInfoDateAttr(Documento(), HPDF_INFO_CREATION_DATE, Agora()));
    }

    // The library holds the document's address for its error handler.
    TDocumentoPdf(const TDocumentoPdf&) = delete;
    TDocumentoPdf& operator=(const TDocumentoPdf&) = delete;

    HPDF_Doc Documento() const { return documento_.get(); }

    // The font as that page's content names it.
    TFonteDoDocumento& Fonte(bool negrito, HPDF_Page pagina) {
        TFonteDoDocumento& fonte = faces_[negrito ? 1 : 0];
        if (fonte.nome.empty()) {
            fonte.nome = Criado(HPDF_Page_GetLocalFontName(pagina, fonte.fonte));
        }
        return fonte;
    }

    // A line of text in that font as libharu's ShowText writes it ("<codes>
    // Tj", the codes the characters' own, which the font's map takes to
    // their glyphs), its glyphs marked for the subset as libharu marks them;
    // nothing where the text has no width.
    void EscreverTexto(TFonteDoDocumento& fonte, std::string_view texto, std::string& conteudo) {
        if (fonte.larguras.empty())
            fonte.larguras.assign(0x10000, kLarguraDesconhecida);
        const HPDF_FontDef definicao = static_cast<HPDF_FontAttr>(fonte.fonte->attr)->fontdef;
        const std::size_t inicio = conteudo.size();
        conteudo += '<';
        long largura = 0;
        ParaCadaCodigo(texto, [&](std::uint16_t codigo) {
            std::int16_t& doCodigo = fonte.larguras[codigo];
            if (doCodigo == kLarguraDesconhecida)
                doCodigo = HPDF_TTFontDef_GetCharWidth(definicao, codigo);
            largura += doCodigo;
            constexpr char kHexa[] = "0123456789ABCDEF";
            for (const int desvio : {12, 8, 4, 0})
                conteudo += kHexa[(codigo >> desvio) & 0xF];
        });
        Verificar(HPDF_OK);
        if (largura == 0)
            conteudo.resize(inicio);
        else
            conteudo += "> Tj\012";
    }

    // The logo as one image of the document, its opacity as its soft mask,
    // loaded at its first drawing and drawn from there on every card.
    HPDF_Image Imagem(const TLogotipo& logotipo) {
        if (logotipo_ == &logotipo)
            return imagem_;
        HPDF_Image imagem = NovaImagem(logotipo, "DeviceRGB");
        // Both on one thread: under Wine a thread's start costs more than
        // the mask's compression.
        std::vector<TFluxoAParte> fluxos;
        fluxos.push_back({imagem, logotipo.rgb, {}, {}});
        if (!logotipo.opacidade.empty()) {
            HPDF_Image mascara = NovaImagem(logotipo, "DeviceGray");
            Verificar(HPDF_Image_AddSMask(imagem, mascara));
            fluxos.push_back({mascara, logotipo.opacidade, {}, {}});
        }
        ComprimirAParte(std::move(fluxos), kNivelDeCompressao, kEstrategiaDeCompressao,
                        std::launch::async);
        logotipo_ = &logotipo;
        imagem_ = imagem;
        return imagem;
    }

    // An image of the document of the logo's size in that colour space, with
    // the entries libharu's loader of raw pixels gives one but without the
    // pixels, which ComprimirAParte takes from the logo itself.
    HPDF_Image NovaImagem(const TLogotipo& logotipo, const char* cores) {
        HPDF_Doc pdf = Documento();
        // The cross-reference table owns it from here on, even when it fails.
        HPDF_Image imagem = Criado(HPDF_DictStream_New(pdf->mmgr, pdf->xref));
        imagem->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
        Verificar(HPDF_Dict_AddName(imagem, "Type", "XObject"));
        Verificar(HPDF_Dict_AddName(imagem, "Subtype", "Image"));
        Verificar(HPDF_Dict_AddName(imagem, "ColorSpace", cores));
        Verificar(HPDF_Dict_AddNumber(imagem, "Width", logotipo.largura));
        Verificar(HPDF_Dict_AddNumber(imagem, "Height", logotipo.altura));
        Verificar(HPDF_Dict_AddNumber(imagem, "BitsPerComponent", 8));
        return imagem;
    }

    // The page's images in the one resource dictionary: its image
    // dictionary, made when the first image is drawn, is every page's.
    void CompartilharImagens(HPDF_Page pagina) {
        if (imagens_ == nullptr) {
            imagens_ = Criado(HPDF_Dict_New(Documento()->mmgr));
            Verificar(HPDF_Dict_Add(recursos_, "XObject", imagens_));
        }
        static_cast<HPDF_PageAttr>(pagina->attr)->xobjects = imagens_;
    }

    // A page that uses the document's one resource dictionary.
    HPDF_Page NovaPagina(TPagina tamanho) {
        HPDF_Page pagina = Criado(HPDF_AddPage(Documento()));
        Verificar(HPDF_Page_SetWidth(pagina, Pt(LarguraDaPaginaMm(tamanho))));
        Verificar(HPDF_Page_SetHeight(pagina, Pt(AlturaDaPaginaMm(tamanho))));
        Verificar(HPDF_Dict_Add(pagina, "Resources", recursos_));
        static_cast<HPDF_PageAttr>(pagina->attr)->fonts = fontes_;
        return pagina;
    }

    // The page's content (written by the painter, not through libharu),
    // compressed (TCompressor), in place of the library's own compression
    // when the file is saved.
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

    // What a libharu call made, or the failure it reported raised (it gives
    // nullptr).
    template <typename T> T Criado(T feito) const {
        Verificar(feito != nullptr ? HPDF_OK : HPDF_GetError(Documento()));
        return feito;
    }

    // Raises the first failure libharu reported, or a failing result.
    void Verificar(HPDF_STATUS resultado) const {
        if (erro_ != HPDF_OK || resultado != HPDF_OK)
            throw EPdfNaoGerado(
                vcl::Format("Não foi possível gerar o PDF (libharu %04X, %u).",
                            static_cast<unsigned>(erro_ != HPDF_OK ? erro_ : resultado),
                            static_cast<unsigned>(detalhe_)));
    }

    // Raises libharu's refusal of that step, as libharu itself would.
    void Recusar(HPDF_STATUS erro, HPDF_STATUS detalhe) {
        Verificar(HPDF_RaiseError(&Documento()->error, erro, detalhe));
    }

    // The fonts' subsets made (every glyph of the pages is marked once the
    // last page is drawn), to be compressed as the file is saved, at
    // libharu's own level, in place of its compression. They are compressed
    // on the drawing thread: under Wine every thread alive holds about 1 MB,
    // and the two subsets take a few milliseconds.
    void ComprimirFontes() {
        for (const TFonteDoDocumento& face : faces_) {
            HPDF_Font fonte = face.fonte;
            Verificar(fonte->before_write_fn(fonte));
            const HPDF_FontDef definicao = static_cast<HPDF_FontAttr>(fonte->attr)->fontdef;
            auto* arquivo = Criado(static_cast<HPDF_Dict>(
                HPDF_Dict_GetItem(definicao->descriptor, "FontFile2", HPDF_OCLASS_DICT)));
            std::vector<std::uint8_t> bytes(HPDF_Stream_Size(arquivo->stream));
            auto lidos = static_cast<HPDF_UINT>(bytes.size());
            Verificar(HPDF_Stream_Seek(arquivo->stream, 0, HPDF_SEEK_SET));
            Verificar(HPDF_Stream_Read(arquivo->stream, bytes.data(), &lidos));
            bytes.resize(lidos);
            std::vector<TFluxoAParte> fluxo;
            fluxo.push_back({arquivo, {}, std::move(bytes), {}});
            ComprimirAParte(std::move(fluxo), Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY,
                            std::launch::deferred);
        }
    }

    // The whole file into `destino`, as libharu writes it: the stream's own
    // failures (EStreamError) raised as they came.
    void Gravar(vcl::TStream& destino) {
        for (const TFonteDoDocumento& face : faces_)
            CompletarFonte(face);
        for (const auto& aParte : aParte_) {
            aParte->feito.get();
            for (const TFluxoAParte& fluxo : aParte->fluxos)
                DevolverComprimido(fluxo.objeto, fluxo.comprimido, fluxo.tamanho);
        }
        aParte_.clear();
        HPDF_Doc pdf = Documento();
        TSaidaDoPdf saida(destino);
        // The document frees the stream; its writes end before `saida` does.
        pdf->stream = Criado(HPDF_CallbackWriter_New(pdf->mmgr, &TSaidaDoPdf::Escrever, &saida));
        const HPDF_STATUS resultado = HPDF_SaveToStream(pdf);
        HPDF_Stream_Free(pdf->stream);
        pdf->stream = nullptr;
        saida.Concluir();
        Verificar(resultado);
    }

private:
    static void AoErrar(HPDF_STATUS erro, HPDF_STATUS detalhe, void* dados) noexcept {
        auto* documento = static_cast<TDocumentoPdf*>(dados);
        if (documento->erro_ == HPDF_OK) {
            documento->erro_ = erro;
            documento->detalhe_ = detalhe;
        }
    }

    // One of the program's fonts, embedded: its bytes read by libharu's
    // TrueType reader (through `leitura`), which keeps in the file only the
    // glyphs the pages use; the subset named by its tag.
    HPDF_Font CarregarFonte(TLeituraDaFonte& leitura, std::span<const std::uint8_t> bytes,
                            const char (&etiqueta)[7]) {
        HPDF_Doc pdf = Documento();
        HPDF_Stream dados = Criado(leitura.Fluxo(pdf->mmgr, bytes));
        // The definition owns the stream from here on, even when it fails.
        HPDF_FontDef definicao = Criado(HPDF_TTFontDef_Load(pdf->mmgr, dados, HPDF_TRUE));
        if (HPDF_List_Add(pdf->fontdef_list, definicao) != HPDF_OK) {
            HPDF_FontDef_Free(definicao);
            Verificar(HPDF_GetError(pdf));
        }
        // The subset's tag, as libharu's file loader names its fonts.
        std::memcpy(pdf->ttfont_tag, etiqueta, 6);
        HPDF_TTFontDef_SetTagName(definicao, reinterpret_cast<char*>(pdf->ttfont_tag));
        HPDF_Font fonte = Criado(HPDF_GetFont(pdf, definicao->base_font, kCodificacaoDasFontes));
        CorrigirMapaUnicode(fonte);
        return fonte;
    }

    // The font's widths ("W": a first code, then the widths of the codes from
    // it on) and its map from code to glyph, for the codes the pages used
    // (a code of the default width is left out of W, as libharu does). A
    // font no page used keeps libharu's.
    void CompletarFonte(const TFonteDoDocumento& face) {
        const auto* atributos = static_cast<HPDF_FontAttr>(face.fonte->attr);
        const HPDF_FontDef definicao = atributos->fontdef;
        HPDF_Doc pdf = Documento();
        HPDF_Array larguras = Criado(HPDF_Array_New(pdf->mmgr));
        // The font's dictionary owns the array from here on, even when it fails.
        Verificar(HPDF_Dict_Add(atributos->descendant_font, "W", larguras));
        std::vector<HPDF_BYTE> mapa;
        HPDF_Array seguidas = nullptr; // the widths of the codes right before
        for (std::size_t codigo = 0; codigo < face.larguras.size(); ++codigo) {
            const std::int16_t largura = face.larguras[codigo];
            if (largura == kLarguraDesconhecida) {
                seguidas = nullptr;
                continue;
            }
            const HPDF_UINT16 glifo =
                HPDF_TTFontDef_GetGlyphid(definicao, static_cast<HPDF_UINT16>(codigo));
            mapa.resize(2 * (codigo + 1));
            mapa[2 * codigo] = static_cast<HPDF_BYTE>(glifo >> 8);
            mapa[2 * codigo + 1] = static_cast<HPDF_BYTE>(glifo);
            if (largura == definicao->missing_width) {
                seguidas = nullptr;
                continue;
            }
            if (seguidas == nullptr) {
                Verificar(HPDF_Array_AddNumber(larguras, static_cast<HPDF_INT32>(codigo)));
                seguidas = Criado(HPDF_Array_New(pdf->mmgr));
                Verificar(HPDF_Array_Add(larguras, seguidas));
            }
            Verificar(HPDF_Array_AddNumber(seguidas, largura));
        }
        if (mapa.empty())
            return;
        HPDF_Stream fluxo = atributos->map_stream->stream;
        HPDF_MemStream_FreeData(fluxo);
        Verificar(HPDF_Stream_Write(fluxo, mapa.data(), static_cast<HPDF_UINT>(mapa.size())));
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
        recursos_ = Criado(HPDF_Dict_New(pdf->mmgr));
        // The cross-reference table owns it from here on, even when it fails.
        Verificar(HPDF_Xref_Add(pdf->xref, recursos_));
        HPDF_Array procedimentos = Criado(HPDF_Array_New(pdf->mmgr));
        Verificar(HPDF_Dict_Add(recursos_, "ProcSet", procedimentos));
        for (const char* nome : {"PDF", "Text", "ImageB", "ImageC", "ImageI"})
            Verificar(HPDF_Array_AddName(procedimentos, nome));
        fontes_ = Criado(HPDF_Dict_New(pdf->mmgr));
        Verificar(HPDF_Dict_Add(recursos_, "Font", fontes_));
    }

    // Streams' bytes compressed in turn, on a thread of their own while the
    // pages are drawn (std::launch::async) or as the file is saved
    // (std::launch::deferred), by us in place of the library; the streams
    // keep none of them meanwhile. A stream's bytes are `alheios` (the
    // logo's, which outlives the document) or `proprios`, kept until they are
    // compressed.
    struct TFluxoAParte {
        HPDF_Dict objeto = nullptr;
        std::span<const std::uint8_t> alheios;
        std::vector<std::uint8_t> proprios;
        std::vector<Bytef> comprimido;
        uLong tamanho = 0;
    };
    void ComprimirAParte(std::vector<TFluxoAParte> fluxos, int nivel, int estrategia,
                         std::launch quando) {
        auto aParte = std::make_unique<TAParte>();
        aParte->fluxos = std::move(fluxos);
        for (TFluxoAParte& fluxo : aParte->fluxos)
            HPDF_MemStream_FreeData(fluxo.objeto->stream);
        aParte->feito = std::async(quando, [nivel, estrategia, &fluxos = aParte->fluxos] {
            TCompressor compressor(nivel, estrategia);
            for (TFluxoAParte& fluxo : fluxos) {
                const std::span<const std::uint8_t> bytes =
                    fluxo.proprios.empty() ? fluxo.alheios
                                           : std::span<const std::uint8_t>(fluxo.proprios);
                fluxo.comprimido.resize(compressBound(static_cast<uLong>(bytes.size())));
                fluxo.tamanho = compressor.Comprimir(bytes.data(), static_cast<uLong>(bytes.size()),
                                                     fluxo.comprimido);
            }
        });
        aParte_.push_back(std::move(aParte));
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
    std::array<TLeituraDaFonte, 2> leituras_; // the fonts' files, read until the document ends
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, TLiberar> documento_;
    static constexpr std::int16_t kLarguraDesconhecida = INT16_MIN;
    std::array<TFonteDoDocumento, 2> faces_; // the regular face, the bold one
    const TLogotipo* logotipo_ = nullptr;
    HPDF_Image imagem_ = nullptr;
    HPDF_Dict recursos_ = nullptr; // owned by the document
    HPDF_Dict fontes_ = nullptr;   // inside recursos_
    HPDF_Dict imagens_ = nullptr;  // inside recursos_, once an image is drawn
    struct TAParte {
        std::vector<TFluxoAParte> fluxos;
        std::future<void> feito; // its destructor waits, also when the document failed
    };
    std::vector<std::unique_ptr<TAParte>> aParte_;
};

// The pages' content compressed on threads of their own while the next pages
// are drawn: kCompressoes places, each with its thread (started once for the
// document: under Wine a thread's start costs more than a page), its
// compressor and its room, used in turn, and each page given back to the
// document (on the thread that draws, as libharu asks) before its place takes
// the next one. Every page handed over is given back by Terminar.
class TCompressaoDasPaginas {
public:
    explicit TCompressaoDasPaginas(TDocumentoPdf& documento) : documento_(documento) {
        for (auto& lugar : lugares_)
            lugar = std::make_unique<TLugar>();
    }

    // The page's content, taken: `conteudo` comes back empty, with the room
    // of an earlier page's.
    void Comprimir(HPDF_Page pagina, std::string& conteudo) {
        TLugar& lugar = *lugares_[proximo_];
        proximo_ = (proximo_ + 1) % lugares_.size();
        Devolver(lugar);
        lugar.Comecar(pagina, conteudo);
        conteudo.clear();
    }

    // Every page given back, and the places' threads ended before the file
    // is written: under Wine every thread alive holds about 1 MB.
    void Terminar() {
        for (std::size_t i = 0; i < lugares_.size(); ++i) {
            Devolver(*lugares_[proximo_]);
            proximo_ = (proximo_ + 1) % lugares_.size();
        }
        for (auto& lugar : lugares_)
            lugar.reset();
    }

private:
    // A thread that compresses one page at a time. Its destructor lets the
    // page it holds end, also when a page failed.
    class TLugar {
    public:
        TLugar() : trabalho_([this] { Trabalhar(); }) {}
        ~TLugar() {
            {
                const std::lock_guard trava(mutex_);
                parar_ = true;
            }
            mudou_.notify_all();
            trabalho_.join();
        }
        TLugar(const TLugar&) = delete;
        TLugar& operator=(const TLugar&) = delete;

        void Comecar(HPDF_Page pagina, std::string& conteudo) {
            {
                const std::lock_guard trava(mutex_);
                texto_.swap(conteudo);
                pagina_ = pagina;
                comprimindo_ = true;
            }
            mudou_.notify_all();
        }

        // The page compressed last, once it is (nullptr: none), its failure
        // raised here.
        HPDF_Page Esperar() {
            std::unique_lock trava(mutex_);
            mudou_.wait(trava, [this] { return !comprimindo_; });
            if (falha_)
                std::rethrow_exception(std::exchange(falha_, nullptr));
            return std::exchange(pagina_, nullptr);
        }
        const std::vector<Bytef>& Comprimido() const { return comprimido_; }
        uLong Tamanho() const { return tamanho_; }

    private:
        void Trabalhar() {
            std::unique_lock trava(mutex_);
            for (;;) {
                mudou_.wait(trava, [this] { return parar_ || comprimindo_; });
                if (!comprimindo_)
                    return;
                trava.unlock();
                try {
                    const auto tamanho = static_cast<uLong>(texto_.size());
                    comprimido_.resize(compressBound(tamanho));
                    tamanho_ = compressor_.Comprimir(reinterpret_cast<const Bytef*>(texto_.data()),
                                                     tamanho, comprimido_);
                } catch (...) {
                    falha_ = std::current_exception();
                }
                trava.lock();
                comprimindo_ = false;
                mudou_.notify_all();
            }
        }

        TCompressor compressor_;
        std::string texto_;
        std::vector<Bytef> comprimido_;
        uLong tamanho_ = 0;
        HPDF_Page pagina_ = nullptr;
        std::exception_ptr falha_;
        bool comprimindo_ = false;
        bool parar_ = false;
        std::mutex mutex_;
        std::condition_variable mudou_;
        std::thread trabalho_; // the last: it starts once the rest stands
    };

    void Devolver(TLugar& lugar) {
        if (HPDF_Page pagina = lugar.Esperar())
            documento_.DevolverConteudo(pagina, lugar.Comprimido(), lugar.Tamanho());
    }

    TDocumentoPdf& documento_;
    std::array<std::unique_ptr<TLugar>, kCompressoes> lugares_;
    std::size_t proximo_ = 0;
};

// The document once its last page is drawn, into `destino`.
void Gravar(TDocumentoPdf& documento, TCompressaoDasPaginas& compressao, vcl::TStream& destino) {
    documento.ComprimirFontes();
    compressao.Terminar();
    documento.Gravar(destino);
}

// A code's runs of dark modules (ParaCadaTrechoEscuro), in the grid's order,
// and where the run that starts at a module ends (0: none starts there); the
// room kept from code to code.
struct TTrechosDoCodigo {
    struct TTrecho {
        int linha, inicio, fim;
    };
    std::vector<TTrecho> trechos;
    std::vector<std::int16_t> fins;
};

// The path of a code's dark modules, in module units, as few rectangles
// ("x y w h re"), then one fill: every run of dark modules of a row merged
// with the identical runs (the same first and last column) of the rows right
// below it. A run that the row above holds identically is already drawn.
void CaminhoDosEscuros(const TGradeDeModulos& grade, TTrechosDoCodigo& trechos,
                       std::string& caminho) {
    const int lado = grade.Lado();
    trechos.trechos.clear();
    trechos.fins.assign(static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado), 0);
    const auto fim = [&](int linha, int coluna) -> std::int16_t& {
        return trechos.fins[static_cast<std::size_t>(linha * lado + coluna)];
    };
    ParaCadaTrechoEscuro(grade, [&](int linha, int inicio, int depois) {
        fim(linha, inicio) = static_cast<std::int16_t>(depois);
        trechos.trechos.push_back({linha, inicio, depois});
    });
    for (const auto& [linha, inicio, depois] : trechos.trechos) {
        if (linha > 0 && fim(linha - 1, inicio) == depois)
            continue;
        int altura = 1;
        while (linha + altura < lado && fim(linha + altura, inicio) == depois)
            ++altura;
        char retangulo[48];
        char* ponta = retangulo;
        for (const int valor : {inicio, linha, depois - inicio, altura}) {
            ponta = std::to_chars(ponta, retangulo + sizeof retangulo, valor).ptr;
            *ponta++ = ' ';
        }
        caminho.append(retangulo, ponta);
        caminho += "re\012";
    }
    caminho += "f\012";
}

// The sheet's painter on one PDF page: the operator's view (millimetres from
// the top-left) turned into the page's own (points from the bottom-left). The
// content is written here, operator for operator as libharu's own calls write
// it, into `conteudo` (the room of an earlier page's), and handed to the
// compression once the page is drawn whole.
class TPaginaEmMm : public TPintorDaFolha {
public:
    TPaginaEmMm(TDocumentoPdf& documento, TPagina tamanho, std::string& conteudo)
        : documento_(documento), pagina_(documento.NovaPagina(tamanho)),
          altura_(AlturaDaPaginaMm(tamanho)), conteudo_(conteudo) {}

    void Retangulo(const TRetanguloMm& r) override {
        AcrescentarOperador(conteudo_, {X(r.x), Y(r.y + r.altura), Pt(r.largura), Pt(r.altura)},
                            "re");
        conteudo_ += "f\012";
    }
    void Linha(const TSegmentoMm& s, double espessuraMm) override {
        // The width is set before the path starts, as the page's content requires.
        AcrescentarOperador(conteudo_, {Pt(espessuraMm)}, "w");
        AcrescentarOperador(conteudo_, {X(s.x1), Y(s.y1)}, "m");
        AcrescentarOperador(conteudo_, {X(s.x2), Y(s.y2)}, "l");
        conteudo_ += "S\012";
    }
    void Texto(const TTextoNaPagina& texto) override {
        if (texto.texto.empty())
            return;
        const auto corpo = static_cast<HPDF_REAL>(texto.corpoPt);
        if (corpo <= 0 || corpo > HPDF_MAX_FONTSIZE)
            documento_.Recusar(HPDF_PAGE_INVALID_FONT_SIZE, static_cast<HPDF_STATUS>(corpo));
        TFonteDoDocumento& fonte = documento_.Fonte(texto.negrito, pagina_);
        conteudo_ += "BT\012/";
        conteudo_ += fonte.nome;
        conteudo_ += ' ';
        AcrescentarOperador(conteudo_, {corpo}, "Tf");
        // Turned: the text matrix of a half turn at the line's start.
        const HPDF_REAL sentido = texto.girado ? -1 : 1;
        AcrescentarOperador(conteudo_, {sentido, 0, 0, sentido, X(texto.xMm), Y(texto.baseMm)},
                            "Tm");
        documento_.EscreverTexto(fonte, texto.texto, conteudo_);
        conteudo_ += "ET\012";
    }
    void Imagem(const TLogotipo& logotipo, const TRetanguloMm& r, bool girado) override {
        HPDF_Image imagem = documento_.Imagem(logotipo);
        documento_.CompartilharImagens(pagina_);
        const char* nome = documento_.Criado(HPDF_Page_GetXObjectName(pagina_, imagem));
        // The image's unit square over the place, upside down when turned.
        const HPDF_REAL largura = Pt(r.largura);
        const HPDF_REAL altura = Pt(r.altura);
        conteudo_ += "q\012";
        if (girado)
            AcrescentarOperador(conteudo_, {-largura, 0, 0, -altura, X(r.x + r.largura), Y(r.y)},
                                "cm");
        else
            AcrescentarOperador(conteudo_, {largura, 0, 0, altura, X(r.x), Y(r.y + r.altura)},
                                "cm");
        conteudo_ += '/';
        conteudo_ += nome;
        conteudo_ += " Do\012Q\012";
    }
    // The dark modules as one filled path of few rectangles (CaminhoDosEscuros),
    // in module units (one unit a module, rows downwards) so that the page's
    // content holds small whole numbers.
    void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) override {
        const auto modulo = static_cast<HPDF_REAL>(Pt(codigo.largura / grade.Lado()));
        conteudo_ += "q\012";
        AcrescentarOperador(conteudo_, {modulo, 0, 0, -modulo, X(codigo.x), Y(codigo.y)}, "cm");
        CaminhoDosEscuros(grade, trechos_, conteudo_);
        conteudo_ += "Q\012";
    }

    // Once the page is drawn whole.
    void Concluir(TCompressaoDasPaginas& compressao) { compressao.Comprimir(pagina_, conteudo_); }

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
    std::string& conteudo_;
    TTrechosDoCodigo trechos_;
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

// The file in memory: the bytes-returning form writes the same file there.
class TBytesNaMemoria final : public vcl::TStream {
public:
    std::int32_t Read(void*, std::int32_t) override { return 0; }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        const auto* inicio = static_cast<const std::uint8_t*>(buffer);
        bytes.insert(bytes.end(), inicio, inicio + count);
        return count;
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes.size()); }

    std::vector<std::uint8_t> bytes;
};

} // namespace

void EscreverPdfDaFolha(const std::vector<TCartao>& cartoes, const TLayoutDaFolha& layout,
                        const std::string& titulo, vcl::TStream& destino) {
    TDocumentoPdf documento(titulo);
    TCompressaoDasPaginas compressao(documento);
    std::string conteudo; // every page's content in turn, in room kept from page to page
    const int paginas = layout.Paginas(static_cast<int>(cartoes.size()));
    for (int pagina = 0; pagina < paginas; ++pagina) {
        TPaginaEmMm painel(documento, layout.Modelo().pagina, conteudo);
        DesenharPagina(layout, cartoes, pagina, painel);
        painel.Concluir(compressao);
    }
    Gravar(documento, compressao, destino);
}

std::vector<std::uint8_t> PdfDaFolha(const std::vector<TCartao>& cartoes,
                                     const TLayoutDaFolha& layout, const std::string& titulo) {
    TBytesNaMemoria bytes;
    EscreverPdfDaFolha(cartoes, layout, titulo, bytes);
    return std::move(bytes.bytes);
}

void EscreverPdfDeCalibracao(const TOpcoesDaFolha& opcoes, const std::string& titulo,
                             vcl::TStream& destino) {
    constexpr double kLadoDoQuadradoMm = 100;
    constexpr int kReguaMm = 150;
    const TPagina tamanho = TLayoutDaFolha(opcoes).Modelo().pagina;
    TDocumentoPdf documento(titulo);
    TCompressaoDasPaginas compressao(documento);
    std::string conteudo;
    TPaginaEmMm pagina(documento, tamanho, conteudo);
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
    Gravar(documento, compressao, destino);
}
