#include "folha/ConfiguracaoDaFolha.h"

#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"

#include <charconv>
#include <sstream>
#include <string_view>

namespace {

constexpr char kSecao[] = "[Folha]";
// The file holds a few short lines: a larger one is not ours, and is not read
// (nor held in memory).
constexpr std::int64_t kMaiorConfiguracao = 64 * 1024;

// One kept setting: its option's name, its value as that option takes it,
// and the copy of what the option read.
struct TAjuste {
    const char* nome;
    std::string (*valor)(const TOpcoesDaFolha&);
    void (*copiar)(TOpcoesDaFolha& destino, const TOpcoesDaFolha& lidas);
};

const TAjuste kAjustes[] = {
    {"modelo", [](auto& o) { return o.modelo; }, [](auto& d, auto& l) { d.modelo = l.modelo; }},
    {"simbolo", [](auto& o) { return TextoDeMilimetros(o.simboloMm); },
     [](auto& d, auto& l) { d.simboloMm = l.simboloMm; }},
    {"marcas", [](auto& o) { return std::string(o.marcasDeCorte ? "sim" : "nao"); },
     [](auto& d, auto& l) { d.marcasDeCorte = l.marcasDeCorte; }},
    {"deslocamento-x", [](auto& o) { return TextoDeMilimetros(o.deslocamentoXMm); },
     [](auto& d, auto& l) { d.deslocamentoXMm = l.deslocamentoXMm; }},
    {"deslocamento-y", [](auto& o) { return TextoDeMilimetros(o.deslocamentoYMm); },
     [](auto& d, auto& l) { d.deslocamentoYMm = l.deslocamentoYMm; }},
    {"legenda", [](auto& o) { return o.legenda; }, [](auto& d, auto& l) { d.legenda = l.legenda; }},
};

const TAjuste* AjusteChamado(std::string_view nome) {
    for (const TAjuste& ajuste : kAjustes) {
        if (nome == ajuste.nome)
            return &ajuste;
    }
    return nullptr;
}

// The line "nome=valor" taken over the settings when its option reads it.
void LerLinha(const std::string& linha, TOpcoesDaFolha& opcoes) {
    const std::size_t igual = linha.find('=');
    if (igual == std::string::npos)
        return;
    const TAjuste* ajuste = AjusteChamado(linha.substr(0, igual));
    if (ajuste == nullptr)
        return;
    try {
        ajuste->copiar(opcoes, LerOpcoes({"--" + linha}));
    } catch (const EOpcaoInvalida&) {
        // Out of range or unreadable: the default stays.
    }
}

} // namespace

std::string TextoDeMilimetros(double mm) {
    char texto[32] = {};
    const auto fim = std::to_chars(texto, texto + sizeof texto, mm).ptr;
    return std::string(texto, fim);
}

std::string ArquivoDaConfiguracao(const std::string& pastaDoPrograma) {
    return pastaDoPrograma + "mesavia-folha.ini";
}

TOpcoesDaFolha LerConfiguracao(const std::string& texto) {
    TOpcoesDaFolha opcoes;
    std::istringstream linhas(texto);
    for (std::string linha; std::getline(linhas, linha);) {
        if (linha.ends_with('\r'))
            linha.pop_back();
        LerLinha(linha, opcoes);
    }
    return opcoes;
}

std::string TextoDaConfiguracao(const TOpcoesDaFolha& opcoes) {
    std::string texto = std::string(kSecao) + "\r\n";
    for (const TAjuste& ajuste : kAjustes)
        texto += std::string(ajuste.nome) + "=" + ajuste.valor(opcoes) + "\r\n";
    return texto;
}

TOpcoesDaFolha CarregarConfiguracao(const std::string& arquivo) {
    std::string texto;
    try {
        vcl::TFileStream leitura(vcl::Utf8ToWide(arquivo));
        if (leitura.Size() > kMaiorConfiguracao)
            return {};
        texto.resize(static_cast<std::size_t>(leitura.Size()));
        leitura.ReadBuffer(texto.data(), static_cast<std::int32_t>(texto.size()));
    } catch (const vcl::Exception&) {
        // Missing or unreadable: nothing was remembered.
        return {};
    }
    return LerConfiguracao(texto);
}

bool GuardarConfiguracao(const std::string& arquivo, const TOpcoesDaFolha& opcoes) {
    const std::string texto = TextoDaConfiguracao(opcoes);
    try {
        vcl::WriteWholeFile(vcl::Utf8ToWide(arquivo), [&](vcl::TStream& destino) {
            destino.WriteBuffer(texto.data(), static_cast<std::int32_t>(texto.size()));
        });
    } catch (const vcl::Exception&) {
        // A folder that cannot be written: the choices are not remembered.
        return false;
    }
    return true;
}
