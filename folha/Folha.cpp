#include "folha/Folha.h"

#include "app/NomeDoAtendimento.h"
#include "folha/ConferenciaDosCartoes.h"
#include "folha/LayoutDaFolha.h"
#include "folha/ListaDosCartoes.h"
#include "folha/OpcoesDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/FileSearch.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include <windows.h>

namespace {

// A failure that ends the run before anything is written; its message is the
// error box's text.
VCL_DECLARE_EXCEPTION(EFolhaNaoGravada, vcl::Exception);

std::string SemSeparadorNoFim(std::string pasta) {
    while (pasta.size() > 1 && vcl::EndsWithPathDelimiter(pasta) && !pasta.ends_with(":\\"))
        pasta.pop_back();
    return pasta;
}

// The folder the operator means: the one given, or QRCodes beside the program.
std::string PastaDasImagens(const TOpcoesDaFolha& opcoes, const std::string& pastaDoPrograma) {
    return SemSeparadorNoFim(
        vcl::ExpandFileName(opcoes.pasta.value_or(pastaDoPrograma + "QRCodes")));
}

// The folder's name, or "QRCodes" for a drive's root, which has none.
std::string NomeDaPasta(const std::string& pasta) {
    const std::string nome = vcl::ExtractFileName(pasta);
    return nome.empty() || nome.ends_with(':') ? "QRCodes" : nome;
}

std::string Plural(long long quantidade, const char* um, const char* varios) {
    return std::to_string(quantidade) + " " + (quantidade == 1 ? um : varios);
}

struct TImagensDaPasta {
    std::vector<TCartao> cartoes;
    int ignorados = 0;
};

// One image named as the batch names them; refused with a box that names the
// file when it is not one of the batch's.
TCartao LerCartao(const std::string& arquivo, const TNomeDoAtendimento& nome) {
    try {
        vcl::TFileStream stream(arquivo, vcl::TFileMode::fmOpenRead);
        return {nome, LerGradeDeModulos(vcl::ReadBmp(stream)), vcl::ExtractFileName(arquivo), {}};
    } catch (const vcl::EInvalidGraphic&) {
        throw EFolhaNaoGravada("O arquivo \"" + arquivo +
                               "\" tem o nome de uma imagem do lote, mas não é uma imagem BMP de "
                               "24 bits inteira.\r\nNenhuma folha foi gravada.");
    } catch (const EImagemDesconhecida& erro) {
        throw EFolhaNaoGravada(
            "O arquivo \"" + arquivo +
            "\" tem o nome de uma imagem do lote, mas não é um QR Code do lote: " + erro.Message() +
            ".\r\nNenhuma folha foi gravada.");
    } catch (const vcl::EStreamError& erro) {
        throw EFolhaNaoGravada("Não foi possível ler o arquivo \"" + arquivo + "\".\r\n" +
                               erro.Message() + "\r\nNenhuma folha foi gravada.");
    }
}

// The batch's images of the folder, sorted by unit, then number (then domain,
// so that the order never depends on the listing); every other file is only
// counted. Subfolders are not looked into.
TImagensDaPasta LerImagens(const std::string& pasta) {
    TImagensDaPasta imagens;
    WIN32_FIND_DATAA entrada{};
    if (const vcl::TFileSearch busca(pasta + "\\*", entrada); busca.Found()) {
        do {
            if ((entrada.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            if (const auto nome = LerNomeDoAtendimento(entrada.cFileName))
                imagens.cartoes.push_back(LerCartao(pasta + "\\" + entrada.cFileName, *nome));
            else
                ++imagens.ignorados;
        } while (busca.Next(entrada));
    }
    std::sort(imagens.cartoes.begin(), imagens.cartoes.end(),
              [](const TCartao& a, const TCartao& b) {
                  return std::tie(a.nome.unidade, a.nome.atendimento, a.nome.dominio) <
                         std::tie(b.nome.unidade, b.nome.atendimento, b.nome.dominio);
              });
    return imagens;
}

// Every card read back by the decoder, in the sheet's order, before anything
// is written; the first that is not what its name asks for stops the run.
void ConferirCartoes(const std::string& pasta, std::vector<TCartao>& cartoes) {
    TConferenciaDosCartoes conferencia;
    for (TCartao& cartao : cartoes)
        cartao.endereco =
            conferencia.Conferir(pasta + "\\" + cartao.arquivo, cartao.nome, cartao.grade);
}

// Another program (a PDF viewer or a spreadsheet) holds the file so that it cannot be written
// or replaced: the move over it needs it shared for deletion too.
bool EmUsoPorOutroPrograma(const std::string& arquivo) {
    HANDLE handle = CreateFileA(arquivo.c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    const DWORD erro = GetLastError();
    return erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION;
}

void GravarInteiro(const std::string& arquivo, const std::vector<std::uint8_t>& bytes) {
    vcl::WriteWholeFile(arquivo, [&](vcl::TStream& stream) {
        stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    });
}

// The whole file under its final name, or a box saying why not. A file held
// open by a viewer is named as such: the previous sheet stays as it was.
void Gravar(const std::string& arquivo, const std::vector<std::uint8_t>& bytes) {
    try {
        GravarInteiro(arquivo, bytes);
    } catch (const vcl::Exception& erro) {
        if (EmUsoPorOutroPrograma(arquivo))
            throw EFolhaNaoGravada("O arquivo \"" + arquivo +
                                   "\" está aberto em outro programa, talvez um visualizador de "
                                   "PDF. Feche-o e tente de novo; o arquivo ficou como estava.");
        throw EFolhaNaoGravada("Não foi possível gravar a folha \"" + arquivo + "\".\r\n" +
                               erro.Message());
    }
}

// The list is written after the sheet: a spreadsheet that holds the previous
// one open stops the run before the sheet is written.
void RecusarListaAberta(const std::string& lista) {
    if (EmUsoPorOutroPrograma(lista))
        throw EFolhaNaoGravada("O arquivo \"" + lista +
                               "\" está aberto em outro programa, talvez uma planilha. Feche-o e "
                               "tente de novo; nenhuma folha foi gravada.");
}

void GravarLista(const std::string& lista, const std::vector<std::uint8_t>& bytes,
                 const std::string& folha) {
    try {
        GravarInteiro(lista, bytes);
    } catch (const vcl::Exception& erro) {
        throw EFolhaNaoGravada("A folha foi gravada em \"" + folha +
                               "\", mas não foi possível gravar a lista dos cartões \"" + lista +
                               "\".\r\n" + erro.Message());
    }
}

// Opens the file in the system's viewer; a failure is told, the file stays.
void Abrir(const std::string& arquivo) {
    const INT_PTR resultado = ExecutarNoShell("open", arquivo);
    if (resultado > 32)
        return;
    std::string motivo = MensagemDoShell(resultado);
    if (motivo.empty())
        motivo = vcl::Format("O sistema respondeu %d.", static_cast<int>(resultado));
    vcl::ShowErrorBox("A folha foi gravada em \"" + arquivo +
                      "\", mas não foi possível abri-la.\r\n" + motivo);
}

int GerarCalibracao(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    const std::string arquivo = ArquivoDaCalibracao(pasta);
    Gravar(arquivo, PdfDeCalibracao(opcoes));
    Abrir(arquivo);
    vcl::ShowMessage("Folha de calibração pronta: 1 página.\r\nArquivo: " + arquivo);
    return kFolhaPronta;
}

int GerarFolha(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    if (!vcl::DirectoryExists(pasta))
        throw EFolhaNaoGravada("A pasta \"" + pasta +
                               "\" não existe.\r\nNenhuma folha foi gravada.");
    TImagensDaPasta imagens = LerImagens(pasta);
    const std::string ignorados =
        Plural(imagens.ignorados, "arquivo ignorado", "arquivos ignorados");
    if (imagens.cartoes.empty())
        throw EFolhaNaoGravada("A pasta \"" + pasta + "\" não tem nenhuma imagem do lote (" +
                               ignorados + ").\r\nNenhuma folha foi gravada.");

    ConferirCartoes(pasta, imagens.cartoes);

    const TLayoutDaFolha layout(opcoes);
    const std::string arquivo = ArquivoDaFolha(pasta);
    const std::string lista = ArquivoDaLista(pasta);
    RecusarListaAberta(lista);
    Gravar(arquivo, PdfDaFolha(imagens.cartoes, opcoes));
    GravarLista(lista, ListaDosCartoes(imagens.cartoes, layout), arquivo);
    Abrir(arquivo);
    const auto cartoes = static_cast<long long>(imagens.cartoes.size());
    const int paginas = layout.Paginas(static_cast<int>(cartoes));
    vcl::ShowMessage("Folha pronta: " + Plural(cartoes, "cartão", "cartões") + " em " +
                     Plural(paginas, "página", "páginas") + ".\r\n" +
                     Plural(cartoes, "cartão conferido", "cartões conferidos") +
                     "; o primeiro leva a " + imagens.cartoes.front().endereco.texto +
                     "\r\nArquivo: " + arquivo + "\r\nLista dos cartões: " + lista + "\r\n" +
                     ignorados + ".");
    return kFolhaPronta;
}

} // namespace

std::string ArquivoDaFolha(const std::string& pasta) {
    return vcl::ExtractFilePath(pasta) + NomeDaPasta(pasta) + ".pdf";
}

std::string ArquivoDaLista(const std::string& pasta) {
    return vcl::ExtractFilePath(pasta) + NomeDaPasta(pasta) + ".csv";
}

std::string ArquivoDaCalibracao(const std::string& pasta) {
    return vcl::ExtractFilePath(pasta) + NomeDaPasta(pasta) + "-calibracao.pdf";
}

// A line in the program's code page and as characters.
struct TLinha {
    std::string bytes;
    std::wstring caracteres;
};

// A console shows its own code page, not the program's: it is given the
// characters themselves. A pipe or a file gets the program's bytes.
void Escrever(HANDLE destino, const TLinha& texto) {
    DWORD modo = 0;
    DWORD escritos = 0;
    if (GetConsoleMode(destino, &modo))
        WriteConsoleW(destino, texto.caracteres.data(), static_cast<DWORD>(texto.caracteres.size()),
                      &escritos, nullptr);
    else
        WriteFile(destino, texto.bytes.data(), static_cast<DWORD>(texto.bytes.size()), &escritos,
                  nullptr);
}

void EscreverNoConsole(const std::string& linha) {
    // Converted before any handle is taken: nothing below raises.
    const TLinha texto{linha + "\r\n", vcl::AnsiToWide(linha + "\r\n")};
    // Redirected, or a console program's child: the handle is there already.
    HANDLE erros = GetStdHandle(STD_ERROR_HANDLE);
    if (erros != nullptr && erros != INVALID_HANDLE_VALUE) {
        Escrever(erros, texto);
        return;
    }
    // A window program started from a console gets no handles of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        Escrever(console, texto);
        CloseHandle(console);
    }
    FreeConsole();
}

int ExecutarFolha(const std::vector<std::string>& argumentos, const std::string& pastaDoPrograma) {
    TOpcoesDaFolha opcoes;
    try {
        opcoes = LerOpcoes(argumentos);
    } catch (const EOpcaoInvalida& erro) {
        EscreverNoConsole("mesavia-folha: " + erro.Message());
        vcl::ShowErrorBox(erro.Message());
        return kOpcaoInvalida;
    }
    const std::string pasta = PastaDasImagens(opcoes, pastaDoPrograma);
    try {
        return opcoes.calibracao ? GerarCalibracao(opcoes, pasta) : GerarFolha(opcoes, pasta);
    } catch (const vcl::Exception& erro) {
        // Raised before the file was written (or in place of it): nothing new stands.
        vcl::ShowErrorBox(erro.Message());
        return kFolhaNaoGravada;
    }
}
