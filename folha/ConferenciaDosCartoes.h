// Every card checked before anything is written: the module grid that the
// sheet read from the image must hold one QR Code whose text is the address
// that the image's name asks for (its domain, unit and number;
// atendimento/Atendimento.h), the cards of one domain sharing one port (the port of
// the domain's first card in the sheet's order), and it must be exactly the
// batch's code of that address (CodigoExato.h). The first card of each
// domain is drawn, with its quiet zone, into a small image of its own and
// read by an independent decoder (zbar.dll); so is any other card that is not
// exactly the batch's code of the address its domain's first card tells.
//
// Only this unit's source sees the decoder's header; the decoder's record is
// named here as a declared type.
#pragma once

#include "atendimento/Atendimento.h"
#include "folha/AcompanhamentoDaLeitura.h"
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

// What the decoder finds in one module grid: how many QR Codes, and the
// text of the first (UTF-8) when there is one; with, for a grid of one
// code, why it is not the batch's code of that text (TCodigoExato; nothing
// when it is).
struct TCodigoLido {
    std::optional<std::string> texto;
    int simbolos = 0;
    std::optional<std::string> diferenca;
};

// The decoder's reading of one module grid (no comparison). With emBytes,
// text that no ECI header names an encoding for comes as its bytes stand,
// not as the decoder guesses them (its guesses include other scripts).
class TLeitorDeQrCode {
public:
    explicit TLeitorDeQrCode(bool emBytes = false);

    TCodigoLido Ler(const TGradeDeModulos& grade);

private:
    struct TFimDoLeitor {
        void operator()(zbar::zbar_image_scanner_s* leitor) const noexcept;
    };
    std::unique_ptr<zbar::zbar_image_scanner_s, TFimDoLeitor> leitor_;
    std::vector<std::uint8_t> pixels_; // the drawn grid, kept from card to card
};

// What each grid holds, in their order. A grid that is exactly the batch's
// code of its expected text (esperados, where given) holds that text and
// nothing else; any other is read by the decoder and, when it holds one
// code, compared with the batch's code of the text read. The grids are read
// and compared on as many threads as the machine has cores (a few at most):
// the decoder spends a fixed time on every code, however small it is drawn,
// several times what encoding it again and comparing cost. Each grid is told
// to acompanhamento as the antes-th and on of total.
std::vector<TCodigoLido>
LerCodigos(const std::vector<std::reference_wrapper<const TGradeDeModulos>>& grades,
           const std::vector<std::optional<std::string>>& esperados = {},
           const TAcompanhamentoDaLeitura& acompanhamento = {}, std::size_t antes = 0,
           std::size_t total = 0);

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
// address filled in: one code in its grid, its text accepted by
// TConferenciaDosCartoes, and its grid exactly the batch's code of that
// address (CodigoExato.h). The first refused raises ECartaoRecusado. `pasta`
// is the images' folder, for the box. The cards' progress is told to
// acompanhamento, from the reading's threads at once.
void ConferirCartoes(const std::string& pasta, std::vector<TCartao>& cartoes,
                     const TAcompanhamentoDaLeitura& acompanhamento = {});
