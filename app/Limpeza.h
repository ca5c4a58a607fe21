// The clearing of the output folder behind "Gerar Lote"'s Yes: a folder
// deleted with everything in it, never through a link.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the clearing tells as it goes: how many entries the folder holds,
// once they are listed and before the first is deleted, then each entry
// dealt with (deleted or left). Only for a folder it clears.
struct TAcompanhamentoDaLimpeza {
    std::function<void(std::int64_t entradas)> listada;
    std::function<void()> entradaTratada;
};

// Deletes a folder with everything in it; failures to delete are silent. A
// link (in the folder, at any depth, or the folder itself) is never entered and
// what it points to is never deleted; the link is removed as an entry of its
// own only where the system removes the link itself, and otherwise stays.
void ApagarPasta(const std::string& pasta, const TAcompanhamentoDaLimpeza& acompanhamento = {});
