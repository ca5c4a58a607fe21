// The name of a batch image, <domain>_U<unit>A<number>.bmp, and the URL its
// code holds: written by the batch and read back by the sheet program, from
// this one definition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The file name (without folder) of attendance number n's image: the domain
// with every ":" replaced by "-", "_U" and the unit, "A" and the number (both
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
