#include "folha/Folha.h"

#include "app/NomeDoAtendimento.h"
#include "folha/LayoutDaFolha.h"
#include "folha/ModelosDaFolha.h"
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
        return {nome, LerGradeDeModulos(vcl::ReadBmp(stream))};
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

// Another program (a PDF viewer) holds the file so that it cannot be written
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

// The whole file under its final name, or a box saying why not. A file held
// open by a viewer is named as such: the previous sheet stays as it was.
void Gravar(const std::string& arquivo, const std::vector<std::uint8_t>& bytes) {
    try {
        vcl::WriteWholeFile(arquivo, [&](vcl::TStream& stream) {
            stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        });
    } catch (const vcl::Exception& erro) {
        if (EmUsoPorOutroPrograma(arquivo))
            throw EFolhaNaoGravada("O arquivo \"" + arquivo +
                                   "\" está aberto em outro programa, talvez um visualizador de "
                                   "PDF. Feche-o e tente de novo; o arquivo ficou como estava.");
        throw EFolhaNaoGravada("Não foi possível gravar a folha \"" + arquivo + "\".\r\n" +
                               erro.Message());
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
    Gravar(arquivo, PdfDeCalibracao(opcoes, NomeDaPasta(pasta)));
    Abrir(arquivo);
    vcl::ShowMessage("Folha de calibração pronta: 1 página.\r\nArquivo: " + arquivo);
    return kFolhaPronta;
}

int GerarFolha(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    if (!vcl::DirectoryExists(pasta))
        throw EFolhaNaoGravada("A pasta \"" + pasta +
                               "\" não existe.\r\nNenhuma folha foi gravada.");
    const TImagensDaPasta imagens = LerImagens(pasta);
    const std::string ignorados =
        Plural(imagens.ignorados, "arquivo ignorado", "arquivos ignorados");
    if (imagens.cartoes.empty())
        throw EFolhaNaoGravada("A pasta \"" + pasta + "\" não tem nenhuma imagem do lote (" +
                               ignorados + ").\r\nNenhuma folha foi gravada.");

    const TLayoutDaFolha layout(opcoes);
    VerificarFolha(layout, imagens.cartoes);
    const std::string arquivo = ArquivoDaFolha(pasta);
    Gravar(arquivo, PdfDaFolha(imagens.cartoes, opcoes, NomeDaPasta(pasta)));
    Abrir(arquivo);
    const auto cartoes = static_cast<long long>(imagens.cartoes.size());
    const int paginas = layout.Paginas(static_cast<int>(cartoes));
    const int semDesenho = CaracteresSemDesenho(layout, imagens.cartoes);
    vcl::ShowMessage("Folha pronta: " + Plural(cartoes, "cartão", "cartões") + " em " +
                     Plural(paginas, "página", "páginas") + ".\r\nArquivo: " + arquivo + "\r\n" +
                     ignorados + "." +
                     (semDesenho > 0 ? "\r\n" +
                                           Plural(semDesenho, "caractere sem desenho na fonte",
                                                  "caracteres sem desenho na fonte") +
                                           "."
                                     : ""));
    return kFolhaPronta;
}

// The layouts, one a line, as --modelo takes them.
int ListarModelos() {
    std::string lista = "Modelos (--modelo=):";
    for (const TModeloDaFolha& modelo : ModelosDaFolha()) {
        const std::string linha =
            std::string(modelo.identificador) + ": " + DescricaoDoModelo(modelo);
        EscreverNoConsole(linha);
        lista += "\r\n" + linha;
    }
    vcl::ShowMessage(lista);
    return kFolhaPronta;
}

int OpcaoRecusada(const EOpcaoInvalida& erro) {
    EscreverNoConsole("mesavia-folha: " + erro.Message());
    vcl::ShowErrorBox(erro.Message());
    return kOpcaoInvalida;
}

} // namespace

std::string ArquivoDaFolha(const std::string& pasta) {
    return vcl::ExtractFilePath(pasta) + NomeDaPasta(pasta) + ".pdf";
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
        return OpcaoRecusada(erro);
    }
    if (opcoes.listarModelos)
        return ListarModelos();
    const std::string pasta = PastaDasImagens(opcoes, pastaDoPrograma);
    try {
        return opcoes.calibracao ? GerarCalibracao(opcoes, pasta) : GerarFolha(opcoes, pasta);
    } catch (const EOpcaoInvalida& erro) {
        // The options do not fit these cards: nothing was written.
        return OpcaoRecusada(erro);
    } catch (const vcl::Exception& erro) {
        // Raised before the file was written (or in place of it): nothing new stands.
        vcl::ShowErrorBox(erro.Message());
        return kFolhaNaoGravada;
    }
}
