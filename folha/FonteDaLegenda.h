// The caption's font, DejaVu Sans, carried inside the program so that the
// sheet never depends on the fonts of the user's machine, and its metrics,
// read from the font's own tables so that every painter measures alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The whole TrueType file as the program carries it.
std::span<const std::uint8_t> BytesDaFonte();

// The font's family name, as a painter asks for it.
constexpr char kNomeDaFonte[] = "DejaVu Sans";

class TFonteDaLegenda {
public:
    // The program's own font, read once.
    static const TFonteDaLegenda& Embutida();

    // The advance of the UTF-8 text at 1 pt, in points (so: in ems).
    double LarguraEm(std::string_view utf8) const;
    // Above and below the baseline, and from one baseline to the next, in ems.
    double Ascendente() const { return ascendente_; }
    double Descendente() const { return descendente_; }
    double EntreLinhas() const { return entreLinhas_; }
    // The characters of the text the font has no glyph for.
    int SemDesenho(std::string_view utf8) const;

private:
    explicit TFonteDaLegenda(std::span<const std::uint8_t> bytes);
    std::uint16_t Glifo(char32_t caractere) const;
    double Avanco(std::uint16_t glifo) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t cmap_ = 0; // the format 4 subtable (Unicode's basic plane)
    std::size_t hmtx_ = 0;
    int metricas_ = 0; // advances listed in hmtx
    double unidadesPorEm_ = 0;
    double ascendente_ = 0;
    double descendente_ = 0;
    double entreLinhas_ = 0;
};

// The code points of a UTF-8 text; a byte that starts no valid sequence
// reads as U+FFFD.
std::u32string Caracteres(std::string_view utf8);
