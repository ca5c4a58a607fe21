// The house's logo printed on every card: a PNG, JPEG, GIF or BMP file read
// through the system's GDI+, kept as 8-bit RGB pixels with their opacity
// (the soft mask the PDF draws it through), so that every painter draws it
// from one decoded image.
#pragma once

#include "folha/OpcoesDaFolha.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The largest logo read: its side in pixels and its file's size.
constexpr int kMaiorLadoDoLogotipo = 4000;
constexpr std::uint64_t kMaiorArquivoDoLogotipo = 20u * 1024 * 1024;

struct TLogotipo {
    int largura = 0;
    int altura = 0;
    std::vector<std::uint8_t> rgb;       // row by row from the top, 3 bytes a pixel
    std::vector<std::uint8_t> opacidade; // one byte a pixel; empty when wholly opaque
    // Composited on white paper, as a device-independent bitmap's rows
    // (from the top, blue, green, red, each row padded to 4 bytes).
    std::vector<std::uint8_t> sobreBranco;
};

// The logo of that file (UTF-8 path). A file that cannot be read as an
// image, a folder, one over 20 MB (a device that never ends included) or an
// image over 4,000 pixels a side raises EOpcaoInvalida naming the file.
TLogotipo LerLogotipo(const std::string& arquivo);

// The logo the options name, read; none when they name none.
std::shared_ptr<const TLogotipo> LogotipoDasOpcoes(const TOpcoesDaFolha& opcoes);
