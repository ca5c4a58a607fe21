// The sheet's fonts, DejaVu Sans and DejaVu Sans Bold (the highlight's),
// carried inside the program so that the sheet never depends on the fonts of
// the user's machine, and their metrics, read from the fonts' own tables so
// that every painter measures alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The whole TrueType files as the program carries them.
std::span<const std::uint8_t> BytesDaFonte();
std::span<const std::uint8_t> BytesDaFonteNegrita();

// The fonts' family name, as a painter asks for it (the bold face is its
// weight).
constexpr char kNomeDaFonte[] = "DejaVu Sans";

// How far the ink of a text reaches above and below its baseline, in ems.
struct TTintaEm {
    double acima = 0;
    double abaixo = 0;
};

class TFonteDaLegenda {
public:
    // The program's own font, read once.
    static const TFonteDaLegenda& Embutida();
    // Its bold face, the highlight's.
    static const TFonteDaLegenda& Negrita();
    static const TFonteDaLegenda& Do(bool negrito) { return negrito ? Negrita() : Embutida(); }

    // The advance of the UTF-8 text at 1 pt, in points (so: in ems).
    double LarguraEm(std::string_view utf8) const;
    // Above and below the baseline, and from one baseline to the next, in ems.
    double Ascendente() const { return ascendente_; }
    double Descendente() const { return descendente_; }
    double EntreLinhas() const { return entreLinhas_; }
    // The characters of the text the font has no glyph for.
    int SemDesenho(std::string_view utf8) const;
    // The ink of the text's glyphs from their outlines' bounds (nothing for
    // blanks).
    TTintaEm Tinta(std::string_view utf8) const;

private:
    explicit TFonteDaLegenda(std::span<const std::uint8_t> bytes);
    std::uint16_t Glifo(char32_t caractere) const;
    std::uint16_t GlifoNoMapa(char32_t caractere) const;
    double Avanco(std::uint16_t glifo) const;
    TTintaEm TintaDoGlifo(std::uint16_t glifo) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t cmap_ = 0; // the format 4 subtable (Unicode's basic plane)
    std::size_t hmtx_ = 0;
    std::size_t loca_ = 0;
    std::size_t glyf_ = 0;
    bool locaLonga_ = false;
    int metricas_ = 0; // advances listed in hmtx
    double unidadesPorEm_ = 0;
    double ascendente_ = 0;
    double descendente_ = 0;
    double entreLinhas_ = 0;
    // The glyphs of the first 256 code points, which nearly every text takes
    // all its characters from, and their metrics, looked up once.
    struct TLatino {
        std::uint16_t glifo = 0;
        double avanco = 0;
        TTintaEm tinta;
    };
    std::array<TLatino, 256> latinos_{};
};

// The code points of a UTF-8 text; a byte that starts no valid sequence
// reads as U+FFFD.
std::u32string Caracteres(std::string_view utf8);
