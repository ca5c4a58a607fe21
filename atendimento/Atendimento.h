// The batch's image of one attendance number: its file name,
// <domain>_U<unit>A<number>.bmp, and the page address its code holds,
// http://<domain>[:<port>]/mesavia.html?und=<unit>&atd=<number>. The batch
// writes them and the sheet program reads them back, both through this one
// definition.
//
// The name holds the domain with "-" for every ":" and no port. So the name
// tells how long the address's domain is, and with it where the domain ends
// and the port begins: "abc:81" under the name "abc-81" is a domain typed
// with its ":", under the name "abc" the domain abc and port 81.
//
// The batch writes the domain and the port as they were typed. What the
// sheet reads back is stricter: an address a browser opens as meant, whose
// host (RFC 3986) is the name's domain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The domain as an image's name holds it: every ":" replaced by "-".
std::string DominioNoNome(const std::string& dominio);

// The file name (without folder) of attendance number n's image: the domain
// as DominioNoNome writes it, "_U" and the unit, "A" and the number (both
// numbers "%.7d"), ".bmp".
std::string NomeDoAtendimento(const std::string& dominio, std::int32_t unidade,
                              std::int32_t atendimento);

// The URL of attendance number n: "http://", the domain, ":" and the port
// as typed when the port holds more than blanks, "/mesavia.html?und=<unit>&atd=<number>".
std::string UrlDoAtendimento(const std::string& dominio, const std::string& porta,
                             std::int32_t unidade, std::int32_t atendimento);

// What an image's name tells: the domain as the name holds it (":" already
// "-"), the unit and the attendance number.
struct TNomeDoAtendimento {
    std::string dominio;
    std::int32_t unidade = 0;
    std::int32_t atendimento = 0;
};

// The parts of a name that NomeDoAtendimento writes (the extension in any
// case, as the file system treats it); nothing for any other name.
std::optional<TNomeDoAtendimento> LerNomeDoAtendimento(std::string_view nome);

struct TEnderecoDoCartao {
    std::string texto;   // the whole address
    std::string dominio; // as the address holds it
    std::string porta;   // a port number, or empty when there is none
    std::int32_t unidade = 0;
    std::int32_t atendimento = 0;
};

// The address the batch writes for these parts.
TEnderecoDoCartao EnderecoDoCartao(const std::string& dominio, const std::string& porta,
                                   std::int32_t unidade, std::int32_t atendimento);

// A port as a browser takes it: ASCII digits, 1 to 65535, no leading zero.
bool PortaValida(std::string_view porta);

// The parts of an address that the batch writes for the name's domain
// (dominioDoNome, as the name holds it): exactly "http://", the domain,
// optionally ":" and a valid port, the page and the two numbers, nothing
// before or after; its authority holds no userinfo and none of "@", "\",
// "#", "?" or "/", and no blank. Nothing for any other text.
std::optional<TEnderecoDoCartao> LerEnderecoDoCartao(std::string_view texto,
                                                     std::string_view dominioDoNome);

// The port as the batch wrote it in an address of the name's domain whose
// port is not a valid one (" 8682", "@evil.example.org", "8682/x"): the
// address is UrlDoAtendimento's for the name's domain and that port text.
// Nothing when the text is not such an address.
std::optional<std::string> PortaQueNaoENumero(std::string_view texto,
                                              std::string_view dominioDoNome);

// The port the text of an address of the batch's form seems to hold when its
// domain is unknown: the valid port after the last ":" between "http://" and
// the page; empty when there is none.
std::string PortaAparente(std::string_view texto);
