#include "folha/ConfiguracaoDaFolha.h"

#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"

#include <sstream>
#include <string_view>

namespace {

constexpr char kSecao[] = "[Folha]";
// The file holds a few short lines: a larger one is not ours, and is not read
// (nor held in memory).
constexpr std::int64_t kMaiorConfiguracao = 64 * 1024;

// The option the ini keeps under that name, if any.
const TOpcaoDaFolha* AjusteChamado(std::string_view nome) {
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes()) {
        if (opcao.guardada && nome == opcao.nome)
            return &opcao;
    }
    return nullptr;
}

// The line "nome=valor" taken over the settings when its option reads it.
void LerLinha(const std::string& linha, TOpcoesDaFolha& opcoes) {
    const std::size_t igual = linha.find('=');
    if (igual == std::string::npos)
        return;
    const TOpcaoDaFolha* ajuste = AjusteChamado(linha.substr(0, igual));
    if (ajuste == nullptr)
        return;
    // Out of range or unreadable: the default stays.
    LerValorDaOpcao(*ajuste, linha.substr(igual + 1), opcoes);
}

} // namespace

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
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes()) {
        if (opcao.guardada)
            texto += std::string(opcao.nome) + "=" + opcao.valor(opcoes) + "\r\n";
    }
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
