// The page address a card's code holds, as the batch writes it:
// http://<domain>[:<port>]/mesavia.html?und=<unit>&atd=<number>.
//
// The image's name holds the domain with "-" for every ":" and no port. So
// the name tells how long the address's domain is, and with it where the
// domain ends and the port begins: "abc:81" under the name "abc-81" is a
// domain typed with its ":", under the name "abc" the domain abc and port 81.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TEnderecoDoCartao {
    std::string texto;   // the whole address
    std::string dominio; // as the address holds it
    std::string porta;   // as typed, blanks included; empty when there is none
    std::int32_t unidade = 0;
    std::int32_t atendimento = 0;
};

// The address the batch writes for these parts.
TEnderecoDoCartao EnderecoDoCartao(const std::string& dominio, const std::string& porta,
                                   std::int32_t unidade, std::int32_t atendimento);

// The parts of an address that the batch writes, its domain read as long as
// the name's domain (dominioDoNome); nothing when the text is not such an
// address or its domain is not the name's.
std::optional<TEnderecoDoCartao> LerEnderecoDoCartao(std::string_view texto,
                                                     std::string_view dominioDoNome);

// The port the text of an address of the batch's form seems to hold when its
// domain is unknown: the digits after the last ":" between "http://" and the
// page; empty when there are none.
std::string PortaAparente(std::string_view texto);
