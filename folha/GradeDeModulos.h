// The module grid of a batch image: which modules of its QR Code are dark.
//
// The batch's images are exact: black and white pixels only, every module a
// square block of the same whole number of pixels. The module size comes
// from the top-left finder pattern, whose top edge is 7 modules of dark.
#pragma once

#include "vcl/core/BmpFormat.h"
#include "vcl/core/SysUtils.h"

#include <cstdint>
#include <vector>

// An image that is not one of the batch's QR Code images; the message says
// why, in the operator's words.
VCL_DECLARE_EXCEPTION(EImagemDesconhecida, vcl::Exception);

class TGradeDeModulos {
public:
    // No module: a card whose image is not read yet.
    TGradeDeModulos() = default;
    TGradeDeModulos(int lado, std::vector<std::uint8_t> escuros);

    // Modules on each side (21 for version 1, 4 more for each version after).
    int Lado() const { return lado_; }
    bool Escuro(int linha, int coluna) const {
        return escuros_[static_cast<std::size_t>(linha) * static_cast<std::size_t>(lado_) +
                        static_cast<std::size_t>(coluna)];
    }

private:
    int lado_ = 0;
    // One bit a module: a sheet holds the grids of all its cards at once.
    std::vector<bool> escuros_;
};

// The grid of a batch image; EImagemDesconhecida when the pixels are not a
// square grid of black and white modules with QR Code's three finder
// patterns in its corners.
TGradeDeModulos LerGradeDeModulos(const vcl::TBmpImage& imagem);
