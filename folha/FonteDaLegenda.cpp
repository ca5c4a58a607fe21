/*
 * Reads two TrueType fonts embedded in the executable and answers measuring questions about UTF-8
 * text: its width, how far its ink reaches above and below the baseline, and how many characters
 * have no glyph. The constructor locates the tables, takes the font-wide metrics and fills
 * latinos_ for the lowest code points. Later queries decode the text through ParaCadaCaractere,
 * take low code points from latinos_ and send the rest through GlifoNoMapa to the hmtx, loca and
 * glyf tables. Table reads go through U16, which throws EFonteInvalida past the end of the bytes.
 */
#include "folha/FonteDaLegenda.h"

#include "vcl/core/SysUtils.h"

#include <algorithm>

// The fonts' files, linked into the program's read-only data by the
// assembler; the build names the files (MESAVIA_FONTE_DA_LEGENDA,
// MESAVIA_FONTE_NEGRITA).
asm(".section .rdata,\"dr\"\n"
    ".balign 4\n"
    ".globl _mesaviaFonteInicio\n"
    "_mesaviaFonteInicio:\n"
    ".incbin \"" MESAVIA_FONTE_DA_LEGENDA "\"\n"
    ".globl _mesaviaFonteFim\n"
    "_mesaviaFonteFim:\n"
    ".balign 4\n"
    ".globl _mesaviaNegritaInicio\n"
    "_mesaviaNegritaInicio:\n"
    ".incbin \"" MESAVIA_FONTE_NEGRITA "\"\n"
    ".globl _mesaviaNegritaFim\n"
    "_mesaviaNegritaFim:\n"
    ".text\n");
// On 32-bit Windows a C name gets a leading underscore in the object file, so these match the
// assembler's _mesavia labels.
extern "C" const std::uint8_t mesaviaFonteInicio[];
extern "C" const std::uint8_t mesaviaFonteFim[];
extern "C" const std::uint8_t mesaviaNegritaInicio[];
extern "C" const std::uint8_t mesaviaNegritaFim[];

namespace {

// The font is the program's own: a table it lacks is the build's fault.
VCL_DECLARE_EXCEPTION(EFonteInvalida, vcl::Exception);

// Font files are big-endian whatever the machine: bytes 01 02 read as 258.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t onde) {
    if (onde + 2 > bytes.size())
        throw EFonteInvalida("A fonte da legenda está truncada.");
    return static_cast<std::uint16_t>(bytes[onde] << 8 | bytes[onde + 1]);
}

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t onde) {
    return static_cast<std::uint32_t>(U16(bytes, onde)) << 16 | U16(bytes, onde + 2);
}

std::int16_t S16(std::span<const std::uint8_t> bytes, std::size_t onde) {
    return static_cast<std::int16_t>(U16(bytes, onde));
}

// Where the table of that tag starts.
std::size_t Tabela(std::span<const std::uint8_t> bytes, const char (&tag)[5]) {
    const int tabelas = U16(bytes, 4);
    for (int i = 0; i < tabelas; ++i) {
        // The table directory follows a 12-byte header with 16 bytes per table: tag, checksum,
        // offset, length. The offset at +8 counts from the start of the file.
        const std::size_t registro = 12 + 16 * static_cast<std::size_t>(i);
        if (std::equal(tag, tag + 4, bytes.begin() + static_cast<std::ptrdiff_t>(registro)))
            return U32(bytes, registro + 8);
    }
    throw EFonteInvalida(std::string("A fonte da legenda não tem a tabela ") + tag + ".");
}

// The cmap's subtable for Unicode's basic plane (Windows, Unicode BMP), format 4.
std::size_t MapaUnicode(std::span<const std::uint8_t> bytes) {
    const std::size_t cmap = Tabela(bytes, "cmap");
    const int subtabelas = U16(bytes, cmap + 2);
    for (int i = 0; i < subtabelas; ++i) {
        const std::size_t registro = cmap + 4 + 8 * static_cast<std::size_t>(i);
        // Subtable offsets count from the start of cmap, not of the file.
        const std::size_t subtabela = cmap + U32(bytes, registro + 4);
        if (U16(bytes, registro) == 3 && U16(bytes, registro + 2) == 1 &&
            U16(bytes, subtabela) == 4)
            return subtabela;
    }
    throw EFonteInvalida("A fonte da legenda não tem um mapa de caracteres Unicode.");
}

// Each code point of a UTF-8 text in turn, without a string of them; a byte
// that starts no valid sequence reads as U+FFFD.
template <typename TFazer> void ParaCadaCaractere(std::string_view utf8, TFazer fazer) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t seguintes = byte < 0xC0 ? 0 : byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        // The lead byte keeps only its payload bits, and each continuation byte adds six. For C3
        // A9, 0xC3 & 0x1F is 3, then 3 << 6 | 0x29 gives U+00E9.
        char32_t c = seguintes == 0 ? byte : byte & (0x3F >> seguintes);
        // Rejects a stray continuation byte (0x80 to 0xBF) and a sequence cut off by the end of
        // the text, before the loop reads past it.
        bool valido = (byte < 0x80 || seguintes > 0) && i + seguintes < utf8.size();
        for (std::size_t k = 1; valido && k <= seguintes; ++k) {
            const auto continuacao = static_cast<unsigned char>(utf8[i + k]);
            valido = (continuacao & 0xC0) == 0x80;
            c = c << 6 | (continuacao & 0x3F);
        }
        fazer(valido ? c : U'\uFFFD');
        // After a bad sequence only one byte is skipped, so a good character behind it survives:
        // C3 41 yields U+FFFD and then "A".
        i += valido ? seguintes + 1 : 1;
    }
}

} // namespace

// The end label stands before the alignment padding, so the difference is the exact file size.
std::span<const std::uint8_t> BytesDaFonte() {
    return {mesaviaFonteInicio, static_cast<std::size_t>(mesaviaFonteFim - mesaviaFonteInicio)};
}

std::span<const std::uint8_t> BytesDaFonteNegrita() {
    return {mesaviaNegritaInicio,
            static_cast<std::size_t>(mesaviaNegritaFim - mesaviaNegritaInicio)};
}

// Built on the first call and kept until the program ends; if the constructor throws, the next
// call tries again.
const TFonteDaLegenda& TFonteDaLegenda::Embutida() {
    static const TFonteDaLegenda fonte(BytesDaFonte());
    return fonte;
}

const TFonteDaLegenda& TFonteDaLegenda::Negrita() {
    static const TFonteDaLegenda fonte(BytesDaFonteNegrita());
    return fonte;
}

// The initializers read the parameter, not bytes_, so they don't depend on the order in which the
// members are declared.
TFonteDaLegenda::TFonteDaLegenda(std::span<const std::uint8_t> bytes)
    : bytes_(bytes), cmap_(MapaUnicode(bytes)), hmtx_(Tabela(bytes, "hmtx")),
      loca_(Tabela(bytes, "loca")), glyf_(Tabela(bytes, "glyf")) {
    const std::size_t head = Tabela(bytes, "head");
    locaLonga_ = S16(bytes, head + 50) != 0;
    const std::size_t hhea = Tabela(bytes, "hhea");
    unidadesPorEm_ = U16(bytes, head + 18);
    ascendente_ = S16(bytes, hhea + 4) / unidadesPorEm_;
    // hhea stores the descender as a negative number; negated, it adds to the line height.
    // Ascender 1900, descender -500 and gap 0 make 2400 units.
    descendente_ = -S16(bytes, hhea + 6) / unidadesPorEm_;
    entreLinhas_ = ascendente_ + descendente_ + S16(bytes, hhea + 8) / unidadesPorEm_;
    metricas_ = U16(bytes, hhea + 34);
    // Must come last: Avanco needs metricas_ and unidadesPorEm_, and TintaDoGlifo needs
    // locaLonga_. GlifoNoMapa is called because Glifo would read the table still being filled.
    for (std::size_t c = 0; c < latinos_.size(); ++c) {
        const std::uint16_t glifo = GlifoNoMapa(static_cast<char32_t>(c));
        latinos_[c] = {glifo, Avanco(glifo), TintaDoGlifo(glifo)};
    }
}

std::uint16_t TFonteDaLegenda::Glifo(char32_t caractere) const {
    return caractere < latinos_.size() ? latinos_[caractere].glifo : GlifoNoMapa(caractere);
}

// The glyph of a character through the format 4 subtable; 0 (the font's
// "missing" glyph) for a character it lacks.
std::uint16_t TFonteDaLegenda::GlifoNoMapa(char32_t caractere) const {
    if (caractere > 0xFFFF)
        return 0;
    const std::size_t segmentos = U16(bytes_, cmap_ + 6) / 2;
    const std::size_t fins = cmap_ + 14;
    const std::size_t inicios = fins + 2 * segmentos + 2;
    const std::size_t deltas = inicios + 2 * segmentos;
    const std::size_t deslocamentos = deltas + 2 * segmentos;
    // The first segment that ends at or after the character: the ends are sorted.
    std::size_t s = 0;
    // The answer stays within s to s + n. With ends 0x7E, 0xFF, 0xFFFF and character 0xE9, the
    // middle end keeps the left part, 0x7E is then too low, and s ends at 1.
    for (std::size_t n = segmentos; n > 0;) {
        const std::size_t metade = n / 2;
        if (U16(bytes_, fins + 2 * (s + metade)) < caractere) {
            s += metade + 1;
            n -= metade + 1;
        } else {
            n = metade;
        }
    }
    if (s == segmentos)
        return 0;
    const std::uint16_t inicio = U16(bytes_, inicios + 2 * s);
    if (caractere < inicio)
        return 0;
    const std::uint16_t delta = U16(bytes_, deltas + 2 * s);
    const std::uint16_t deslocamento = U16(bytes_, deslocamentos + 2 * s);
    // The sum wraps at 16 bits, which lets a delta act as negative: 0x41 + 0xFFE4 becomes 0x25.
    if (deslocamento == 0)
        return static_cast<std::uint16_t>(caractere + delta);
    // The offset counts from its own position in the offsets array, hence the 2 * s.
    const std::uint16_t glifo =
        U16(bytes_, deslocamentos + 2 * s + deslocamento + 2 * (caractere - inicio));
    // Zero stays zero; adding the delta would turn a missing glyph into an unrelated one.
    return glifo == 0 ? 0 : static_cast<std::uint16_t>(glifo + delta);
}

double TFonteDaLegenda::Avanco(std::uint16_t glifo) const {
    // Glyphs past the last full hmtx record share its advance: with 3 records, glyph 10 uses
    // record 2.
    const int metrica = std::min<int>(glifo, metricas_ - 1);
    return U16(bytes_, hmtx_ + 4 * static_cast<std::size_t>(metrica)) / unidadesPorEm_;
}

// Plain sum of advances, without kerning.
double TFonteDaLegenda::LarguraEm(std::string_view utf8) const {
    double largura = 0;
    ParaCadaCaractere(utf8, [&](char32_t c) {
        largura += c < latinos_.size() ? latinos_[c].avanco : Avanco(Glifo(c));
    });
    return largura;
}

// A glyph's outline bounds, from its header in glyf (an empty glyph, a
// blank, has none).
TTintaEm TFonteDaLegenda::TintaDoGlifo(std::uint16_t glifo) const {
    const auto onde = [&](std::size_t g) -> std::size_t {
        // The short form of loca stores offsets halved.
        return locaLonga_ ? U32(bytes_, loca_ + 4 * g) : 2u * U16(bytes_, loca_ + 2 * g);
    };
    const std::size_t inicio = onde(glifo);
    // A glyph's data ends where the next one's starts, so equal offsets mean no outline; loca has
    // one extra entry for the last glyph.
    if (onde(glifo + 1u) == inicio)
        return {};
    const std::size_t cabecalho = glyf_ + inicio;
    // yMax is at +8 and yMin at +4; yMin is negated so that depth under the baseline is positive.
    return {S16(bytes_, cabecalho + 8) / unidadesPorEm_,
            -S16(bytes_, cabecalho + 4) / unidadesPorEm_};
}

TTintaEm TFonteDaLegenda::Tinta(std::string_view utf8) const {
    TTintaEm tinta;
    ParaCadaCaractere(utf8, [&](char32_t c) {
        const TTintaEm glifo = c < latinos_.size() ? latinos_[c].tinta : TintaDoGlifo(Glifo(c));
        tinta.acima = std::max(tinta.acima, glifo.acima);
        tinta.abaixo = std::max(tinta.abaixo, glifo.abaixo);
    });
    return tinta;
}

// Counts occurrences, so a missing character used twice counts twice.
int TFonteDaLegenda::SemDesenho(std::string_view utf8) const {
    const std::u32string caracteres = Caracteres(utf8);
    return static_cast<int>(std::count_if(caracteres.begin(), caracteres.end(),
                                          [&](char32_t c) { return Glifo(c) == 0; }));
}

std::u32string Caracteres(std::string_view utf8) {
    std::u32string caracteres;
    ParaCadaCaractere(utf8, [&](char32_t c) { caracteres.push_back(c); });
    return caracteres;
}
