#include "folha/Folha.h"

#include "atendimento/Atendimento.h"
#include "folha/CaixasDaFolha.h"
#include "folha/ConferenciaDosCartoes.h"
#include "folha/ConsoleDaFolha.h"
#include "folha/ImpressaoDaFolha.h"
#include "folha/LayoutDaFolha.h"
#include "folha/ListaDosCartoes.h"
#include "folha/LogotipoDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "folha/OpcoesDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/AppState.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/FileSearch.h"
#include "vcl/core/Parallel.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

// A failure that ends the run before anything is written; its message is the
// error box's text.
VCL_DECLARE_EXCEPTION(EFolhaNaoGravada, vcl::Exception);

std::wstring Largo(const std::string& texto) {
    return vcl::Utf8ToWide(texto);
}

std::string Utf8(const std::wstring& texto) {
    return vcl::WideToUtf8(texto);
}

// Where a path's last part starts. In UTF-8 no byte of a letter is a
// separator, so the bytes are looked at one by one.
std::size_t InicioDoNome(std::string_view caminho) {
    const std::size_t separador = caminho.find_last_of("\\/:");
    return separador == std::string_view::npos ? 0 : separador + 1;
}

std::string SemSeparadorNoFim(std::string pasta) {
    while (pasta.size() > 1 && pasta.ends_with('\\') && !pasta.ends_with(":\\"))
        pasta.pop_back();
    return pasta;
}

// The folder's name, or "QRCodes" for a drive's root, which has none.
std::string NomeDaPasta(const std::string& pasta) {
    const std::string nome = pasta.substr(InicioDoNome(pasta));
    return nome.empty() ? "QRCodes" : nome;
}

std::string Plural(long long quantidade, const char* um, const char* varios) {
    return std::to_string(quantidade) + " " + (quantidade == 1 ? um : varios);
}

// Far beyond any batch image (version 40 at the window's scale of 3 is under
// 600 pixels across): a larger file, or a header that claims more, is refused
// before its pixels are read.
constexpr vcl::TBmpLimits kLimitesDaImagem{4000, 64 << 20};

// Threads that read the images at most, and images enough to start one
// more: the system serves the files' openings and closings one at a time,
// and three or four threads keep it busy while their grids are taken.
constexpr std::size_t kMaisLinhasDeArquivos = 4;
constexpr std::size_t kArquivosPorLinha = 64;

// The box's text for an image of the batch's name that is not one of its
// images.
std::string NaoEDoLote(const std::string& arquivo, const std::string& motivo) {
    return "O arquivo \"" + arquivo + "\" tem o nome de uma imagem do lote, mas " + motivo +
           "\r\nNenhuma folha foi gravada.";
}

// The grid of the image `nome` of the folder, read into `bytes` (and its
// bytes left there for the next image); refused with a box that names the
// file when it is not one of the batch's. The image itself is not kept.
TGradeDeModulos LerGrade(const std::string& pasta, const std::string& nome,
                         std::vector<std::uint8_t>& bytes) {
    const std::string arquivo = pasta + "\\" + nome;
    constexpr const char* kNaoEInteira = "não é uma imagem BMP de 24 bits inteira.";
    try {
        vcl::TFileStream leitura(Largo(arquivo));
        vcl::TBmpImage imagem = vcl::ReadBmp(leitura, kLimitesDaImagem, std::move(bytes));
        TGradeDeModulos grade = LerGradeDeModulos(imagem);
        bytes = imagem.TakeBytes();
        return grade;
    } catch (const vcl::EGraphicTooLarge&) {
        throw EFolhaNaoGravada(NaoEDoLote(arquivo, "é grande demais para ser uma (mais de 4000 "
                                                   "pixels de lado ou de 64 MB)."));
    } catch (const EImagemDesconhecida& erro) {
        throw EFolhaNaoGravada(
            NaoEDoLote(arquivo, "não é um QR Code do lote: " + erro.Message() + "."));
    } catch (const vcl::EFOpenError& erro) {
        throw EFolhaNaoGravada("Não foi possível ler o arquivo \"" + arquivo + "\".\r\n" +
                               vcl::Utf8SysErrorMessageTrimmed(erro.SystemError()) +
                               ".\r\nNenhuma folha foi gravada.");
    } catch (const vcl::EInvalidGraphic&) {
        throw EFolhaNaoGravada(NaoEDoLote(arquivo, kNaoEInteira));
    } catch (const vcl::EReadError&) {
        // Shorter than it was a moment before: not whole either.
        throw EFolhaNaoGravada(NaoEDoLote(arquivo, kNaoEInteira));
    }
}

// A batch that is writing holds its run's own folder for temporary files,
// "~<process id>-<serial>.tmp" inside the images' folder, open without
// delete sharing until its last image stands; a killed batch's folder is
// left, but nobody holds it.
bool LoteGravando(const std::string& pasta, const std::wstring& nome) {
    if (!vcl::IsTemporaryName(nome))
        return false;
    const vcl::TScopedKernelHandle aberta(
        CreateFileW(Largo(pasta + "\\" + Utf8(nome)).c_str(), DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !aberta && GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

namespace {

// The batch's images' names of the folder, in the sheet's order, and how many
// other files there are.
struct TNomesDaPasta {
    std::vector<std::pair<std::string, TNomeDoAtendimento>> doLote;
    int ignorados = 0;
};

TNomesDaPasta ListarPasta(const std::string& pasta) {
    TNomesDaPasta nomes;
    for (const WIN32_FIND_DATAW& entrada : vcl::TFileSearch(Largo(pasta + "\\*"))) {
        if ((entrada.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (LoteGravando(pasta, entrada.cFileName))
                throw EFolhaNaoGravada("Um lote ainda está sendo gravado nesta pasta; espere o "
                                       "fim e tente de novo.\r\nPasta: \"" +
                                       pasta + "\"\r\nNenhuma folha foi gravada.");
            continue;
        }
        std::string arquivo = Utf8(entrada.cFileName);
        if (const auto nome = LerNomeDoAtendimento(arquivo))
            nomes.doLote.emplace_back(std::move(arquivo), *nome);
        else
            ++nomes.ignorados;
    }
    // Sorted by name before anything is read, so that the first page's cards
    // can be read first.
    std::sort(nomes.doLote.begin(), nomes.doLote.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second.unidade, a.second.atendimento, a.second.dominio) <
               std::tie(b.second.unidade, b.second.atendimento, b.second.dominio);
    });
    return nomes;
}

// The cards of the folder's batch images in the sheet's order, their grids
// not read yet: each name moved from the listing into its card.
TImagensDaPasta CartoesDaPasta(const std::string& pasta) {
    TNomesDaPasta nomes = ListarPasta(pasta);
    TImagensDaPasta imagens{.cartoes = {}, .ignorados = nomes.ignorados};
    imagens.cartoes.reserve(nomes.doLote.size());
    for (auto& [arquivo, nome] : nomes.doLote)
        imagens.cartoes.push_back({std::move(nome), {}, std::move(arquivo), {}});
    return imagens;
}

// The grids of the cards from `de` up to `ate`, read on a few threads. A
// refusal is that of the first image refused in the sheet's order, as a
// reading one by one would meet it; each card read is told.
void LerGrades(const std::string& pasta, std::vector<TCartao>& cartoes, std::size_t de,
               std::size_t ate, const TAcompanhamentoDaLeitura& acompanhamento) {
    const std::size_t quantos = ate - de;
    std::atomic<std::size_t> feitos = de;
    vcl::ParallelFor(
        quantos, vcl::ThreadsFor(quantos, kMaisLinhasDeArquivos, kArquivosPorLinha), [&] {
            // Every image of one thread is read into one buffer in turn.
            return [&, bytes = std::vector<std::uint8_t>()](std::size_t i) mutable {
                TCartao& cartao = cartoes[de + i];
                cartao.grade = LerGrade(pasta, cartao.arquivo, bytes);
                acompanhamento.Avancar(TFaseDaLeitura::Lendo, ++feitos, cartoes.size());
            };
        });
}

} // namespace

TImagensDaPasta LerCartoesDaPasta(const std::string& pasta,
                                  const TAcompanhamentoDaLeitura& acompanhamento) {
    TImagensDaPasta imagens = CartoesDaPasta(pasta);
    LerGrades(pasta, imagens.cartoes, 0, imagens.cartoes.size(), acompanhamento);
    return imagens;
}

TImagensDaPasta LerImagens(const std::string& pasta,
                           const TAcompanhamentoDaLeitura& acompanhamento) {
    TImagensDaPasta imagens = CartoesDaPasta(pasta);
    std::vector<TCartao>& cartoes = imagens.cartoes;
    std::size_t lidos = 0;
    // A domain's first card in the sheet's order decides its port: the first
    // page's cards are checked alone as the whole sheet checks them.
    if (acompanhamento.primeiraPagina && acompanhamento.primeiros > 0 &&
        cartoes.size() > acompanhamento.primeiros) {
        lidos = acompanhamento.primeiros;
        LerGrades(pasta, cartoes, 0, lidos, acompanhamento);
        std::vector<TCartao> primeiros(cartoes.begin(),
                                       cartoes.begin() + static_cast<std::ptrdiff_t>(lidos));
        ConferirCartoes(pasta, primeiros, {acompanhamento.parar, {}, 0, {}});
        acompanhamento.primeiraPagina(primeiros);
    }
    LerGrades(pasta, cartoes, lidos, cartoes.size(), acompanhamento);
    ConferirCartoes(pasta, cartoes, acompanhamento);
    return imagens;
}

namespace {

// Another program (a PDF viewer, a spreadsheet) holds the file so that it
// cannot be written or replaced: the move over it needs it shared for
// deletion too.
bool EmUsoPorOutroPrograma(const std::string& arquivo) {
    const vcl::TScopedKernelHandle aberto(
        CreateFileW(Largo(arquivo).c_str(), GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (aberto)
        return false;
    const DWORD erro = GetLastError();
    return erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION;
}

// The system's reason for a failed write, as Windows gives it.
std::string MotivoDoSistema(const vcl::EStreamError& erro) {
    unsigned long codigo = 0;
    if (const auto* criar = dynamic_cast<const vcl::EFCreateError*>(&erro))
        codigo = criar->SystemError();
    else if (const auto* escrever = dynamic_cast<const vcl::EWriteError*>(&erro))
        codigo = escrever->SystemError();
    return codigo == 0 ? "O disco não aceitou todos os bytes."
                       : vcl::Utf8SysErrorMessageTrimmed(codigo) + ".";
}

std::string PastaNoLugar(const std::string& oQue) {
    return "Há uma pasta com esse nome no lugar da " + oQue +
           ". Mude essa pasta de nome ou de lugar e tente de novo.";
}

// What stands where the sheet or the list (oQue: "folha", "lista") goes,
// named in the operator's words; the system's reason where nothing there
// tells.
std::string MotivoDeNaoGravar(const std::string& arquivo, const vcl::EStreamError& erro,
                              const std::string& oQue) {
    if (vcl::DirectoryExists(Largo(arquivo)))
        return PastaNoLugar(oQue);
    if (vcl::FileIsReadOnly(Largo(arquivo)))
        return "O arquivo com esse nome é somente leitura, e a " + oQue +
               " não o substitui. Tire dele o atributo somente leitura, ou mude-o de nome, e "
               "tente de novo.";
    return MotivoDoSistema(erro);
}

void GravarInteiro(const std::string& arquivo, const std::vector<std::uint8_t>& bytes) {
    vcl::WriteWholeFile(Largo(arquivo), [&](vcl::TStream& destino) {
        destino.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    });
}

// The whole file, as `escrever` writes it straight into the file being made,
// under its final name, or a box saying why not. A file held open by a viewer
// is named as such: the previous sheet stays as it was, also when the disk
// fills up halfway.
void Gravar(const std::string& arquivo, const std::function<void(vcl::TStream&)>& escrever) {
    try {
        vcl::WriteWholeFile(Largo(arquivo), escrever);
    } catch (const vcl::EStreamError& erro) {
        if (EmUsoPorOutroPrograma(arquivo))
            throw EFolhaNaoGravada("O arquivo \"" + arquivo +
                                   "\" está aberto em outro programa, talvez um visualizador de "
                                   "PDF. Feche-o e tente de novo; o arquivo ficou como estava.");
        throw EFolhaNaoGravada("Não foi possível gravar a folha \"" + arquivo + "\".\r\n" +
                               MotivoDeNaoGravar(arquivo, erro, "folha"));
    }
}

// The list is written after the sheet: a spreadsheet that holds the previous
// one open, or a folder under its name, stops the run before the sheet is
// written.
void RecusarListaImpedida(const std::string& lista) {
    if (vcl::DirectoryExists(Largo(lista)))
        throw EFolhaNaoGravada("Não foi possível gravar a lista dos cartões \"" + lista +
                               "\".\r\n" + PastaNoLugar("lista") +
                               "\r\nNenhuma folha foi gravada.");
    if (EmUsoPorOutroPrograma(lista))
        throw EFolhaNaoGravada("O arquivo \"" + lista +
                               "\" está aberto em outro programa, talvez uma planilha. Feche-o e "
                               "tente de novo; nenhuma folha foi gravada.");
}

void GravarLista(const std::string& lista, const std::vector<std::uint8_t>& bytes,
                 const std::string& folha) {
    try {
        GravarInteiro(lista, bytes);
    } catch (const vcl::EStreamError& erro) {
        throw EFolhaNaoGravada("A folha foi gravada em \"" + folha +
                               "\", mas não foi possível gravar a lista dos cartões \"" + lista +
                               "\".\r\n" + MotivoDeNaoGravar(lista, erro, "lista"));
    }
}

TAbridorDoShell& AbridorDoShell() {
    static TAbridorDoShell abridor = &ShellExecuteW;
    return abridor;
}

// The sheet program's own words for what the shell answered; empty where it
// names no cause.
std::string MotivoDoShell(INT_PTR resultado) {
    switch (resultado) {
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return "Não há programa associado a arquivos PDF neste computador.";
    case SE_ERR_FNF:
        return "O arquivo não foi encontrado.";
    case SE_ERR_PNF:
        return "A pasta do arquivo não foi encontrada.";
    case SE_ERR_ACCESSDENIED:
        return "O sistema não permitiu o acesso ao arquivo.";
    case SE_ERR_OOM:
        return "Faltou memória para abrir o arquivo.";
    case SE_ERR_SHARE:
        return "O arquivo está em uso por outro programa.";
    default:
        return "";
    }
}

// The system's program for the file or folder; above 32: started.
INT_PTR AbrirNoSistema(const std::string& caminho) {
    return reinterpret_cast<INT_PTR>(AbridorDoShell()(vcl::ApplicationWindow(), L"open",
                                                      Largo(caminho).c_str(), nullptr, nullptr,
                                                      SW_SHOWNORMAL));
}

int GerarCalibracao(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    const std::string arquivo = ArquivoDaCalibracao(pasta);
    Gravar(arquivo, [&](vcl::TStream& destino) {
        EscreverPdfDeCalibracao(opcoes, NomeDaPasta(pasta), destino);
    });
    AbrirFolha(arquivo);
    MostrarAviso("Folha de calibração pronta: 1 página.\r\nArquivo: " + arquivo);
    return kFolhaPronta;
}

// Told at the end of a refusal of the printer, before anything is written.
constexpr const char* kNenhumaFolhaGravada = "\r\nNenhuma folha foi gravada.";

// The printers there are; a system that cannot list them is told with its
// reason, not taken for one that has none.
std::vector<std::string> ImpressorasOuRecusa() {
    try {
        return Impressoras();
    } catch (const EFolhaNaoImpressa& erro) {
        throw EFolhaNaoGravada(erro.Message() + kNenhumaFolhaGravada);
    }
}

// The printer the options name, as the system spells it, or the default one;
// a name the system does not know is a bad option that lists those it knows.
std::string ImpressoraDasOpcoes(const TOpcoesDaFolha& opcoes) {
    if (opcoes.impressora.empty()) {
        if (auto padrao = ImpressoraPadrao())
            return *padrao;
        throw EFolhaNaoGravada("Não há impressora padrão neste computador. Escolha uma com "
                               "--impressora=NOME.\r\nNenhuma folha foi gravada.");
    }
    const std::vector<std::string> impressoras = ImpressorasOuRecusa();
    for (const std::string& impressora : impressoras)
        if (vcl::SameTextUtf8(impressora, opcoes.impressora))
            return impressora;
    std::string conhecidas;
    for (const std::string& impressora : impressoras)
        conhecidas += "\r\n" + impressora;
    throw EOpcaoInvalida("Opção inválida: \"--impressora=" + opcoes.impressora +
                         "\". Não há impressora com esse nome. " +
                         (impressoras.empty()
                              ? std::string("Não há nenhuma impressora neste computador.")
                              : "As impressoras deste computador são:" + conhecidas));
}

// The printer a run sends its sheet to, opened with the sheet's paper and
// checked against the sheet before anything is written.
struct TImpressoraDaFolha {
    std::string nome;
    TDcDaImpressora dc;
};

TImpressoraDaFolha PrepararImpressora(const std::string& nome, const TLayoutDaFolha& layout,
                                      const std::vector<TCartao>& cartoes) {
    TImpressoraDaFolha impressora{nome, {}};
    try {
        impressora.dc = AbrirImpressora(impressora.nome, layout.Modelo().pagina);
    } catch (const EFolhaNaoImpressa& erro) {
        throw EFolhaNaoGravada(erro.Message() + kNenhumaFolhaGravada);
    }
    if (const auto recusa = RecusaDaImpressora(
            layout, cartoes, PapelDaImpressora(impressora.dc.Get()), impressora.nome))
        throw EFolhaNaoGravada(*recusa + kNenhumaFolhaGravada);
    return impressora;
}

// Every page once; the files stay written when the printer fails.
void Imprimir(TImpressoraDaFolha& impressora, const TLayoutDaFolha& layout,
              const std::vector<TCartao>& cartoes, const std::string& pasta) {
    try {
        ImprimirFolha(impressora.dc.Get(), layout, cartoes, NomeDaPasta(pasta),
                      {0, layout.Paginas(static_cast<int>(cartoes.size())) - 1, 1},
                      impressora.nome);
    } catch (const EFolhaNaoImpressa& erro) {
        throw EFolhaNaoGravada("A folha foi gravada em \"" + ArquivoDaFolha(pasta) +
                               "\", mas não foi impressa.\r\n" + erro.Message());
    }
}

TFolhaGravada GravarFolha(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    // A printer the system does not know is a bad option, told before a
    // folder of thousands of images is read.
    const std::optional<std::string> nomeDaImpressora =
        opcoes.imprimir ? std::optional(ImpressoraDasOpcoes(opcoes)) : std::nullopt;
    if (!vcl::DirectoryExists(Largo(pasta)))
        throw EFolhaNaoGravada("A pasta \"" + pasta +
                               "\" não existe.\r\nNenhuma folha foi gravada.");
    // Every card is checked as it is read (LerImagens), before anything is
    // written.
    const TImagensDaPasta imagens = LerImagens(pasta);
    const std::string ignorados =
        Plural(imagens.ignorados, "arquivo ignorado", "arquivos ignorados");
    if (imagens.cartoes.empty())
        throw EFolhaNaoGravada("A pasta \"" + pasta + "\" não tem nenhuma imagem do lote (" +
                               ignorados + ").\r\nNenhuma folha foi gravada.");

    const TLayoutDaFolha layout(opcoes, imagens.cartoes, LogotipoDasOpcoes(opcoes));
    VerificarFolha(layout);
    std::optional<TImpressoraDaFolha> impressora;
    if (nomeDaImpressora)
        impressora = PrepararImpressora(*nomeDaImpressora, layout, imagens.cartoes);
    TFolhaGravada gravada{ArquivoDaFolha(pasta), ArquivoDaLista(pasta), "", ""};
    RecusarListaImpedida(gravada.lista);
    Gravar(gravada.arquivo, [&](vcl::TStream& destino) {
        EscreverPdfDaFolha(imagens.cartoes, layout, NomeDaPasta(pasta), destino);
    });
    GravarLista(gravada.lista, ListaDosCartoes(imagens.cartoes, layout), gravada.arquivo);
    if (impressora) {
        Imprimir(*impressora, layout, imagens.cartoes, pasta);
        gravada.impressora = impressora->nome;
    }
    const int semDesenho = CaracteresSemDesenho(layout, imagens.cartoes);
    gravada.resumo =
        "Folha pronta: " + ContagemDaFolha(layout, imagens.cartoes) +
        (impressora ? ", enviada para a impressora " + impressora->nome : "") + ".\r\n" +
        NumerosDasUnidades(imagens.cartoes) + "\r\n" +
        Plural(static_cast<int>(imagens.cartoes.size()), "cartão conferido", "cartões conferidos") +
        "; o primeiro leva a " + imagens.cartoes.front().endereco.texto +
        "\r\nArquivo: " + gravada.arquivo + "\r\nLista dos cartões: " + gravada.lista + "\r\n" +
        ignorados + "." +
        (semDesenho > 0 ? "\r\n" +
                              Plural(semDesenho, "caractere sem desenho na fonte",
                                     "caracteres sem desenho na fonte") +
                              "."
                        : "");
    return gravada;
}

int GerarFolha(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    const TFolhaGravada gravada = GravarFolha(opcoes, pasta);
    if (gravada.impressora.empty())
        AbrirFolha(gravada.arquivo);
    MostrarAviso(gravada.resumo);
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
    MostrarAviso(lista);
    return kFolhaPronta;
}

int OpcaoRecusada(const EOpcaoInvalida& erro) {
    EscreverNoConsole("mesavia-folha: " + erro.Message());
    MostrarErro(erro.Message());
    return kOpcaoInvalida;
}

} // namespace

std::string PastaDasImagens(const TOpcoesDaFolha& opcoes, const std::string& pastaDoPrograma) {
    return SemSeparadorNoFim(
        Utf8(vcl::ExpandFileName(Largo(opcoes.pasta.value_or(pastaDoPrograma + "QRCodes")))));
}

namespace {

// Runs a step of the run, its refusals told in the boxes; the exit code.
int ComAsCaixas(const std::function<int()>& passo) {
    try {
        return passo();
    } catch (const EOpcaoInvalida& erro) {
        // The options do not fit these cards: nothing was written.
        return OpcaoRecusada(erro);
    } catch (const vcl::Exception& erro) {
        // Raised before the file was written (or in place of it): nothing new stands.
        MostrarErro(erro.Message());
        return kFolhaNaoGravada;
    }
}

} // namespace

int GerarNaPasta(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    return ComAsCaixas([&] {
        return opcoes.calibracao ? GerarCalibracao(opcoes, pasta) : GerarFolha(opcoes, pasta);
    });
}

std::optional<TFolhaGravada> GravarNaPasta(const TOpcoesDaFolha& opcoes, const std::string& pasta) {
    std::optional<TFolhaGravada> gravada;
    ComAsCaixas([&] {
        gravada = GravarFolha(opcoes, pasta);
        return kFolhaPronta;
    });
    return gravada;
}

void AbrirFolha(const std::string& arquivo) {
    const INT_PTR resultado = AbrirNoSistema(arquivo);
    if (resultado > 32)
        return;
    // The viewers take no longer path: the shell then says it finds no file.
    if (const std::size_t tamanho = Largo(arquivo).size(); tamanho >= MAX_PATH) {
        MostrarErro("A folha foi gravada em \"" + arquivo +
                    "\", mas o visualizador de PDF não a abre: o caminho tem " +
                    std::to_string(tamanho) + " caracteres, e ele aceita até " +
                    std::to_string(MAX_PATH - 1) +
                    ". Abra-a a partir da pasta, ou mova a pasta das imagens para um caminho mais "
                    "curto.");
        return;
    }
    std::string motivo = MotivoDoShell(resultado);
    if (motivo.empty())
        motivo = vcl::Format("O sistema respondeu %d.", static_cast<int>(resultado));
    MostrarErro("A folha foi gravada em \"" + arquivo + "\", mas não foi possível abri-la.\r\n" +
                motivo);
}

void AbrirPasta(const std::string& pasta) {
    if (AbrirNoSistema(pasta) <= 32)
        MostrarErro("Não foi possível abrir a pasta \"" + pasta + "\".");
}

namespace {

// "a", "a e b", "a, b e c".
std::string Enumeracao(const std::vector<std::string>& itens) {
    std::string texto;
    for (std::size_t i = 0; i < itens.size(); ++i)
        texto += (i == 0 ? "" : i + 1 == itens.size() ? " e " : ", ") + itens[i];
    return texto;
}

std::string Trecho(long long primeiro, long long ultimo) {
    return primeiro == ultimo ? std::to_string(primeiro)
                              : std::to_string(primeiro) + " a " + std::to_string(ultimo);
}

// Gaps named one by one up to this many; the rest are counted.
constexpr std::size_t kLacunasNomeadas = 5;

// One unit's line, from its numbers in order (repeated where two domains
// share a number).
std::string LinhaDaUnidade(std::int32_t unidade, const std::vector<std::int32_t>& numeros) {
    std::vector<std::string> lacunas;
    long long faltam = 0;
    for (std::size_t i = 1; i < numeros.size(); ++i) {
        const long long depois = static_cast<long long>(numeros[i - 1]) + 1;
        if (numeros[i] <= depois)
            continue;
        faltam += numeros[i] - depois;
        lacunas.push_back(Trecho(depois, static_cast<long long>(numeros[i]) - 1));
    }
    std::string linha = "Unidade " + std::to_string(unidade) + ": " +
                        (numeros.front() == numeros.back() ? "atendimento " : "atendimentos ") +
                        Trecho(numeros.front(), numeros.back());
    if (lacunas.empty())
        return linha;
    if (lacunas.size() > kLacunasNomeadas) {
        const std::size_t outras = lacunas.size() - kLacunasNomeadas;
        lacunas.resize(kLacunasNomeadas);
        lacunas.push_back("mais " + Plural(static_cast<long long>(outras), "trecho", "trechos"));
    }
    return linha + (faltam == 1 ? "; falta " : "; faltam ") + Enumeracao(lacunas);
}

} // namespace

std::string NumerosDasUnidades(const std::vector<TCartao>& cartoes) {
    std::string texto;
    for (std::size_t i = 0; i < cartoes.size();) {
        const std::int32_t unidade = cartoes[i].nome.unidade;
        std::vector<std::int32_t> numeros;
        for (; i < cartoes.size() && cartoes[i].nome.unidade == unidade; ++i)
            numeros.push_back(cartoes[i].nome.atendimento);
        texto += (texto.empty() ? "" : "\r\n") + LinhaDaUnidade(unidade, numeros);
    }
    return texto;
}

std::string ContagemDaFolha(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes) {
    const auto quantos = static_cast<int>(cartoes.size());
    return Plural(quantos, "cartão", "cartões") + " em " +
           Plural(layout.Paginas(quantos), "página", "páginas");
}

std::string PastaDoCaminho(const std::string& caminho) {
    return caminho.substr(0, InicioDoNome(caminho));
}

std::string ArquivoDaFolha(const std::string& pasta) {
    return PastaDoCaminho(pasta) + NomeDaPasta(pasta) + ".pdf";
}

std::string ArquivoDaLista(const std::string& pasta) {
    return PastaDoCaminho(pasta) + NomeDaPasta(pasta) + ".csv";
}

std::string ArquivoDaCalibracao(const std::string& pasta) {
    return PastaDoCaminho(pasta) + NomeDaPasta(pasta) + "-calibracao.pdf";
}

TTrocaDoAbridorDoShell::TTrocaDoAbridorDoShell(TAbridorDoShell abridor)
    : TScopedOverride(AbridorDoShell(), std::move(abridor)) {}

int ExecutarFolha(const std::vector<std::string>& argumentos, const std::string& pastaDoPrograma) {
    TOpcoesDaFolha opcoes;
    try {
        opcoes = LerOpcoes(argumentos);
    } catch (const EOpcaoInvalida& erro) {
        return OpcaoRecusada(erro);
    }
    if (opcoes.listarModelos)
        return ListarModelos();
    return GerarNaPasta(opcoes, PastaDasImagens(opcoes, pastaDoPrograma));
}
