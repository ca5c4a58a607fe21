// Every card read back before anything is written: the module grid that the
// sheet read from the image is drawn, with its quiet zone, into a small image
// of its own and read by an independent decoder (zbar.dll). The text read
// must be the address that the image's name asks for (its domain, unit and
// number; atendimento/Atendimento.h), and the cards of one domain must share one
// port: the port of the domain's first card in the sheet's order.
//
// Only this unit's source sees the decoder's header; the decoder's record is
// named here as a declared type.
#pragma once

#include "atendimento/Atendimento.h"
#include "folha/Cartao.h"
#include "folha/GradeDeModulos.h"
#include "vcl/core/SysUtils.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zbar {
struct zbar_image_scanner_s;
}

// A card whose code is not what its name asks for; the message is the box's
// text, which names the file, the address asked for and the address read.
VCL_DECLARE_EXCEPTION(ECartaoRecusado, vcl::Exception);

// The decoder's reading of one module grid: the text of the one QR Code it
// finds there (UTF-8), or nothing.
class TLeitorDeQrCode {
public:
    TLeitorDeQrCode();

    std::optional<std::string> Ler(const TGradeDeModulos& grade);

private:
    struct TFimDoLeitor {
        void operator()(zbar::zbar_image_scanner_s* leitor) const noexcept;
    };
    std::unique_ptr<zbar::zbar_image_scanner_s, TFimDoLeitor> leitor_;
    std::vector<std::uint8_t> pixels_; // the drawn grid, kept from card to card
};

// What the decoder reads from each grid, in their order. The grids are read
// on as many threads as the machine has cores (a few at most): the decoder
// spends a fixed time on every code, however small it is drawn.
std::vector<std::optional<std::string>>
LerCodigos(const std::vector<std::reference_wrapper<const TGradeDeModulos>>& grades);

// The check of one sheet's cards, called once per card in the sheet's order
// with what its code read as (LerCodigos).
class TConferenciaDosCartoes {
public:
    // The address that the code of the image `arquivo` (named in the box)
    // holds; ECartaoRecusado when it is not the one its name asks for.
    TEnderecoDoCartao Conferir(const std::string& arquivo, const TNomeDoAtendimento& nome,
                               const std::optional<std::string>& lido);

private:
    // The first card of a domain, as its image's name holds the domain.
    struct TPrimeiroDoDominio {
        std::string arquivo, dominio, porta;
    };

    std::string EnderecoPedido(const TNomeDoAtendimento& nome,
                               const std::optional<std::string>& lido,
                               const std::optional<TEnderecoDoCartao>& endereco) const;

    std::map<std::string, TPrimeiroDoDominio> dominios_;
};

// Every card of a sheet read back and checked in the sheet's order, its
// address filled in; the first refused raises ECartaoRecusado. `pasta` is the
// images' folder, for the box.
void ConferirCartoes(const std::string& pasta, std::vector<TCartao>& cartoes);
