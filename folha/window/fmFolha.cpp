#include "folha/window/fmFolha.h"

#include "folha/AvisoDaFolha.h"
#include "folha/CaixasDaFolha.h"
#include "folha/ConfiguracaoDaFolha.h"
#include "folha/ImpressaoDaFolha.h"
#include "folha/LayoutDaFolha.h"
#include "folha/LogotipoDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "folha/window/DialogoDeImpressao.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/BusyPointer.h"
#include "vcl/window/FileDialog.h"
#include "vcl/window/FolderDialog.h"
#include "vcl/window/FormReader.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include <windowsx.h>

namespace {

const vcl::THandlerEntry<T_fmFolha> kTratadores[] = {
    {"edPastaChange", &T_fmFolha::edPastaChange},
    {"edPastaExit", &T_fmFolha::edPastaExit},
    {"btnProcurarClick", &T_fmFolha::btnProcurarClick},
    {"cbModeloChange", &T_fmFolha::cbModeloChange},
    {"OpcaoChange", &T_fmFolha::OpcaoChange},
    {"pbPreviaPaint", &T_fmFolha::pbPreviaPaint},
    {"btnLogoClick", &T_fmFolha::btnLogoClick},
    {"btnSemLogoClick", &T_fmFolha::btnSemLogoClick},
    {"btnGerarPdfClick", &T_fmFolha::btnGerarPdfClick},
    {"btnAbrirPdfClick", &T_fmFolha::btnAbrirPdfClick},
    {"btnAbrirPastaClick", &T_fmFolha::btnAbrirPastaClick},
    {"cbZoomChange", &T_fmFolha::cbZoomChange},
    {"btnPaginaAnteriorClick", &T_fmFolha::btnPaginaAnteriorClick},
    {"btnProximaPaginaClick", &T_fmFolha::btnProximaPaginaClick},
    {"btnImprimirClick", &T_fmFolha::btnImprimirClick},
    {"btnCancelarClick", &T_fmFolha::btnCancelarClick},
};

// The reading's thread tells the window through its queue: how far it has
// come (at most every 100 ms), the first page's cards, and its end.
constexpr UINT kProgressoDaLeitura = WM_APP + 1;
constexpr UINT kFimDaLeitura = WM_APP + 2;
constexpr UINT kPrimeiraPagina = WM_APP + 3;
constexpr auto kIntervaloDoProgresso = std::chrono::milliseconds(100);

// "10.000": counts as the operator reads them.
std::string ComMilhares(int numero) {
    const std::string algarismos = std::to_string(numero);
    std::string texto;
    for (std::size_t i = 0; i < algarismos.size(); ++i) {
        if (i > 0 && (algarismos.size() - i) % 3 == 0 && algarismos[i - 1] != '-')
            texto += '.';
        texto += algarismos[i];
    }
    return texto;
}

// The folder's field is read this long after the last keystroke.
constexpr UINT_PTR kTemporizadorDaPasta = 1;
constexpr UINT kEsperaDaPastaMs = 500;

// Clicks given while a sheet was being made were meant for the window as it
// was: the second click of a double-click makes no second sheet.
void DescartarCliques() {
    MSG mensagem{};
    while (PeekMessageW(&mensagem, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

// Millimetres as the operator writes them, with a decimal comma.
std::string MilimetrosNoCampo(const std::string& mm) {
    std::string texto = mm;
    for (char& c : texto)
        if (c == '.')
            c = ',';
    return texto;
}

// The description's component of that name, of the class the field needs.
template <class T> T& Componente(const vcl::TComponent& janela, const char* nome) {
    auto* componente = dynamic_cast<T*>(janela.FindComponent(nome));
    if (componente == nullptr)
        throw vcl::EReadError(vcl::Format("The window description lacks %s of T_fmFolha", nome));
    return *componente;
}

// The option's value as its field holds it, as the command line would give it.
std::string ValorDoCampo(const vcl::TComponent& janela, const TCampoNaJanela& campo) {
    switch (campo.tipo) {
    case TCampoDaOpcao::Modelo: {
        const int indice = Componente<vcl::TComboBox>(janela, campo.campo).ItemIndex();
        return ModelosDaFolha()[static_cast<std::size_t>(std::max(indice, 0))].identificador;
    }
    case TCampoDaOpcao::Marca:
        return Componente<vcl::TCheckBox>(janela, campo.campo).Checked() ? "sim" : "nao";
    case TCampoDaOpcao::Texto:
    case TCampoDaOpcao::Milimetros:
        break;
    }
    return Componente<vcl::TCustomEdit>(janela, campo.campo).Text();
}

// Shows the option's value, as the option reads it back, in its field.
void MostrarNoCampo(const vcl::TComponent& janela, const TCampoNaJanela& campo,
                    const std::string& valor) {
    switch (campo.tipo) {
    case TCampoDaOpcao::Modelo: {
        const auto& modelos = ModelosDaFolha();
        for (std::size_t i = 0; i < modelos.size(); ++i)
            if (vcl::SameText(modelos[i].identificador, valor))
                Componente<vcl::TComboBox>(janela, campo.campo).SetItemIndex(static_cast<int>(i));
        return;
    }
    case TCampoDaOpcao::Marca:
        Componente<vcl::TCheckBox>(janela, campo.campo).SetChecked(valor == "sim");
        return;
    case TCampoDaOpcao::Milimetros:
        Componente<vcl::TCustomEdit>(janela, campo.campo).SetText(MilimetrosNoCampo(valor));
        return;
    case TCampoDaOpcao::Texto:
        Componente<vcl::TCustomEdit>(janela, campo.campo).SetText(valor);
        return;
    }
}

bool ValeNaFolha(TFolhasDaOpcao folhas, bool livre) {
    return folhas == TFolhasDaOpcao::Todas || (folhas == TFolhasDaOpcao::Livres) == livre;
}

} // namespace

T_fmFolha::T_fmFolha(vcl::TComponent* dono) : vcl::TForm(dono, vcl::TTextEncoding::Utf8) {
    vcl::ReadComponentResource(*this, kDescricaoDoFmFolha);
    ConferirCampos();
    std::vector<std::string> nomes;
    for (const TModeloDaFolha& modelo : ModelosDaFolha())
        nomes.push_back(NomeDoModelo(modelo));
    cbModelo->SetItems(std::move(nomes));
    OnDropFiles = [this](const std::vector<std::string>& nomes) { SoltarArquivos(nomes); };
    cbZoom->SetItems({"Página inteira", "100 %", "200 %"});
    cbZoom->SetItemIndex(0);
    AncorarControles();
}

void T_fmFolha::Iniciar(const std::string& pastaDoPrograma,
                        const std::optional<std::string>& pasta) {
    pastaDoPrograma_ = pastaDoPrograma;
    mostrando_ = true;
    escolhas_ = CarregarConfiguracao(ArquivoDaConfiguracao(pastaDoPrograma_));
    MostrarOpcoes(escolhas_);
    edPasta->SetText(pasta.value_or(pastaDoPrograma_ + "QRCodes"));
    mostrando_ = false;
    LerPasta();
    AtualizarPrevia();
}

void T_fmFolha::MostrarOpcoes(const TOpcoesDaFolha& opcoes) {
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes())
        if (opcao.campo)
            MostrarNoCampo(*this, *opcao.campo, opcao.valor(opcoes));
    MostrarCamposDoModelo();
}

const TModeloDaFolha& T_fmFolha::ModeloEscolhido() const {
    // With nothing selected the index is negative, and the first model stands in.
    return ModelosDaFolha()[static_cast<std::size_t>(std::max(cbModelo->ItemIndex(), 0))];
}

// A label sheet decides the code's size and has no cut marks; only a label
// sheet may be partly used: each field is enabled on the sheets its option
// applies to.
void T_fmFolha::MostrarCamposDoModelo() {
    const bool livre = ModeloEscolhido().Livre();
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes()) {
        if (!opcao.campo)
            continue;
        const bool vale = ValeNaFolha(opcao.campo->folhas, livre);
        Componente<vcl::TControl>(*this, opcao.campo->campo).SetEnabled(vale);
        if (opcao.campo->rotulo != nullptr)
            Componente<vcl::TControl>(*this, opcao.campo->rotulo).SetEnabled(vale);
    }
}

// The fields that apply to the chosen sheet, with their options.
std::vector<TValorDoCampo> T_fmFolha::CamposQueValem() const {
    const bool livre = ModeloEscolhido().Livre();
    std::vector<TValorDoCampo> campos;
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes())
        if (opcao.campo && ValeNaFolha(opcao.campo->folhas, livre))
            campos.push_back({&opcao, ValorDoCampo(*this, *opcao.campo)});
    return campos;
}

// Those fields as the command line would give them.
std::vector<std::string> T_fmFolha::ArgumentosDosCampos() const {
    std::vector<std::string> argumentos;
    for (const TValorDoCampo& campo : CamposQueValem())
        argumentos.push_back(std::string("--") + campo.opcao->nome + "=" + campo.valor);
    return argumentos;
}

// What the reading's thread and the window share: the progress as last
// told, and the result, written before the end is posted.
struct T_fmFolha::TLeituraDaPasta {
    std::string pasta;
    std::mutex guarda;
    TFaseDaLeitura fase = TFaseDaLeitura::Lendo;
    int feitos = 0;
    int total = 0;
    std::chrono::steady_clock::time_point contado{};
    std::size_t primeiros = 0; // the first page's cards
    std::vector<TCartao> primeiraPagina;
    std::vector<TCartao> cartoes;
    std::string problema;
};

namespace {

// The folder read and checked on the reading's own thread. No exception
// leaves it: a refusal becomes the note, and a reading stopped tells
// nothing (who stopped it has moved on).
void LerNaLinha(std::stop_token parar, std::shared_ptr<T_fmFolha::TLeituraDaPasta> leitura,
                HWND janela, WPARAM numero) {
    const auto progresso = [&](TFaseDaLeitura fase, int feitos, int total) {
        const auto agora = std::chrono::steady_clock::now();
        const std::lock_guard<std::mutex> fechado(leitura->guarda);
        const bool outraFase = fase != leitura->fase;
        // The reading's and the checking's threads tell their counts out of order.
        leitura->feitos = outraFase ? feitos : std::max(feitos, leitura->feitos);
        leitura->fase = fase;
        leitura->total = total;
        // The check's start is told at once: a folder is read in a few tenths
        // of a second.
        if (outraFase || agora - leitura->contado >= kIntervaloDoProgresso) {
            leitura->contado = agora;
            PostMessageW(janela, kProgressoDaLeitura, numero, 0);
        }
    };
    const auto primeiraPagina = [&](const std::vector<TCartao>& cartoes) {
        {
            const std::lock_guard<std::mutex> fechado(leitura->guarda);
            leitura->primeiraPagina = cartoes;
        }
        PostMessageW(janela, kPrimeiraPagina, numero, 0);
    };
    try {
        leitura->cartoes =
            LerImagens(leitura->pasta, {parar, progresso, leitura->primeiros, primeiraPagina})
                .cartoes;
    } catch (const ELeituraInterrompida&) {
        return;
    } catch (const vcl::Exception& erro) {
        leitura->problema = erro.Message();
    } catch (const std::exception&) {
        leitura->problema = "A pasta \"" + leitura->pasta + "\" não pôde ser lida.";
    }
    PostMessageW(janela, kFimDaLeitura, numero, 0);
}

} // namespace

void T_fmFolha::EsquecerCartoes() {
    cartoes_.clear();
    lblEndereco->SetCaption("");
}

// The folder is read on a thread of its own, so that the window paints and
// answers meanwhile; the cards come in TerminarLeitura.
void T_fmFolha::LerPasta() {
    PararLeitura();
    cancelada_ = false;
    EsquecerCartoes();
    problemaDaPasta_.clear();
    TOpcoesDaFolha opcoes;
    opcoes.pasta = edPasta->Text();
    const std::string pasta = PastaDasImagens(opcoes, pastaDoPrograma_);
    if (!vcl::DirectoryExists(vcl::Utf8ToWide(pasta))) {
        problemaDaPasta_ = "A pasta \"" + pasta + "\" não existe.";
        return;
    }
    emCurso_ = std::make_shared<TLeituraDaPasta>();
    emCurso_->pasta = pasta;
    emCurso_->primeiros = CartoesDaPrimeiraPagina();
    lblProgresso->SetCaption("Lendo a pasta...");
    pbLeitura->SetPosition(0);
    MostrarLeitura(true);
    leitura_ = std::jthread(LerNaLinha, emCurso_, Handle(), ++numeroDaLeitura_);
}

// As many cards as the fields' sheet puts on a page; none when the fields
// make no sheet.
std::size_t T_fmFolha::CartoesDaPrimeiraPagina() const {
    try {
        const int porPagina =
            TLayoutDaFolha(LerOpcoes(ArgumentosDosCampos()), {}).CartoesPorPagina();
        return static_cast<std::size_t>(std::max(0, porPagina));
    } catch (const EOpcaoInvalida&) {
        return 0;
    }
}

// The first page's cards, drawn while the others are read; nothing can be
// made of them yet.
void T_fmFolha::MostrarPrimeiraPagina() {
    {
        const std::lock_guard<std::mutex> fechado(emCurso_->guarda);
        cartoes_ = std::move(emCurso_->primeiraPagina);
    }
    if (!cartoes_.empty())
        lblEndereco->SetCaption(cartoes_.front().endereco.texto);
    AtualizarPrevia();
}

// Stops the reading under way, if any, and waits for its thread.
void T_fmFolha::PararLeitura() {
    if (leitura_.joinable()) {
        leitura_.request_stop();
        leitura_.join();
    }
    emCurso_.reset();
    MostrarLeitura(false);
}

void T_fmFolha::MostrarLeitura(bool lendo) {
    pbLeitura->SetVisible(lendo);
    btnCancelar->SetVisible(lendo);
    if (!lendo)
        lblProgresso->SetCaption("");
}

// "Conferindo 4.210 de 10.000": each card is read, then checked.
void T_fmFolha::MostrarProgresso() {
    const std::lock_guard<std::mutex> fechado(emCurso_->guarda);
    const bool lendo = emCurso_->fase == TFaseDaLeitura::Lendo;
    lblProgresso->SetCaption(std::string(lendo ? "Lendo " : "Conferindo ") +
                             ComMilhares(emCurso_->feitos) + " de " + ComMilhares(emCurso_->total));
    pbLeitura->SetMax(2 * emCurso_->total);
    pbLeitura->SetPosition((lendo ? 0 : emCurso_->total) + emCurso_->feitos);
}

// The reading's cards, or why there are none, taken once its thread ends.
void T_fmFolha::TerminarLeitura() {
    leitura_.join();
    cartoes_ = std::move(emCurso_->cartoes);
    problemaDaPasta_ = std::move(emCurso_->problema);
    const std::string pasta = emCurso_->pasta;
    PararLeitura();
    if (problemaDaPasta_.empty() && cartoes_.empty())
        problemaDaPasta_ = "A pasta \"" + pasta + "\" não tem nenhuma imagem do lote.";
    // The first card's address as its code reads: the domain and port that
    // the sheet will print; the first page's is dropped with its cards.
    lblEndereco->SetCaption(problemaDaPasta_.empty() ? cartoes_.front().endereco.texto : "");
    AtualizarPrevia();
}

void T_fmFolha::btnCancelarClick(vcl::TPersistent*) {
    if (!Lendo())
        return;
    PararLeitura();
    // The first page's cards may have come already: a cancelled reading leaves none.
    EsquecerCartoes();
    cancelada_ = true;
    problemaDaPasta_ = "A leitura da pasta foi cancelada; escolha a pasta de novo para lê-la.";
    AtualizarPrevia();
}

// Reads the fields as options and checks their layout against the paper and
// the captions; the preview, the count and the note follow.
void T_fmFolha::AtualizarPrevia() {
    std::optional<std::string> recusa;
    layout_.reset();
    try {
        TOpcoesDaFolha opcoes = LerOpcoes(ArgumentosDosCampos());
        opcoes.pasta = edPasta->Text();
        if (opcoes.logo != arquivoDoLogotipo_ || (!logotipo_ && !opcoes.logo.empty())) {
            logotipo_.reset();
            arquivoDoLogotipo_ = opcoes.logo;
            logotipo_ = LogotipoDasOpcoes(opcoes);
        }
        layout_.emplace(opcoes, cartoes_, logotipo_);
        recusa = layout_->Recusa();
    } catch (const EOpcaoInvalida& erro) {
        recusa = erro.Message();
    }
    // Nothing is made of a folder still being read, or whose reading was stopped.
    podeGerar_ = layout_.has_value() && !recusa.has_value() && !Lendo() && !cancelada_;
    // The note speaks of the fields, not of the command line's options.
    if (recusa)
        recusa = AvisoDosCampos(CamposQueValem(), cartoes_).value_or(*recusa);
    btnGerarPdf->SetEnabled(podeGerar_);
    // Nothing to print: "Gerar PDF" gives the command line's box for it.
    btnImprimir->SetEnabled(podeGerar_ && !cartoes_.empty());
    // With nothing refused, the note tells the folder's numbers: a partial
    // batch is seen before it is printed (once all of it is read).
    lblAviso->SetCaption(recusa.value_or(!problemaDaPasta_.empty() ? problemaDaPasta_
                                         : Lendo()                 ? ""
                                                                   : NumerosDasUnidades(cartoes_)));
    // Until the whole folder is read, the count is not known.
    lblContagem->SetCaption(Lendo()   ? "lendo…"
                            : layout_ ? ContagemDaFolha(*layout_, cartoes_)
                                      : "");
    lblCodigo->SetCaption(layout_ ? AlcanceDoCodigo(layout_->CodigoMm()) : "");
    MostrarPagina();
}

// While the folder is read, only its first page is known.
int T_fmFolha::Paginas() const {
    if (Lendo())
        return 1;
    return layout_ ? std::max(1, layout_->Paginas(static_cast<int>(cartoes_.size()))) : 1;
}

// "Página 2 de 3", the buttons that go on or back, and the page redrawn.
void T_fmFolha::MostrarPagina() {
    // A value being typed that does not read leaves the page where it was.
    if (layout_)
        vista_.pagina = std::clamp(vista_.pagina, 0, Paginas() - 1);
    lblPagina->SetCaption(!layout_  ? ""
                          : Lendo() ? "Página 1"
                                    : vcl::Format("Página %d de %d", vista_.pagina + 1, Paginas()));
    btnPaginaAnterior->SetEnabled(layout_ && vista_.pagina > 0);
    btnProximaPagina->SetEnabled(layout_ && vista_.pagina + 1 < Paginas());
    previaDesenhada_ = false;
    pbPrevia->Invalidate();
}

void T_fmFolha::cbZoomChange(vcl::TPersistent*) {
    vista_.zoom = static_cast<TZoomDaPrevia>(std::max(cbZoom->ItemIndex(), 0));
    vista_.rolagem = {0, 0};
    MostrarPagina();
}

void T_fmFolha::btnPaginaAnteriorClick(vcl::TPersistent*) {
    --vista_.pagina;
    MostrarPagina();
}

void T_fmFolha::btnProximaPaginaClick(vcl::TPersistent*) {
    ++vista_.pagina;
    MostrarPagina();
}

// Moves the page under the preview by that many pixels (the drawing clamps
// it to the page).
void T_fmFolha::Rolar(int dx, int dy) {
    if (vista_.zoom == TZoomDaPrevia::PaginaInteira)
        return;
    vista_.rolagem.x += dx;
    vista_.rolagem.y += dy;
    previaDesenhada_ = false;
    pbPrevia->Invalidate();
}

// Reading a folder of thousands of images at every keystroke would freeze the
// typing: the folder waits for a pause, Enter or the field's exit.
void T_fmFolha::edPastaChange(vcl::TPersistent*) {
    if (mostrando_)
        return;
    pastaPendente_ = true;
    SetTimer(Handle(), kTemporizadorDaPasta, kEsperaDaPastaMs, nullptr);
}

void T_fmFolha::edPastaExit(vcl::TPersistent*) {
    LerPastaPendente();
}

// Reads the folder if its field changed since it was last read.
bool T_fmFolha::LerPastaPendente() {
    if (!pastaPendente_)
        return false;
    KillTimer(Handle(), kTemporizadorDaPasta);
    pastaPendente_ = false;
    LerPasta();
    AtualizarPrevia();
    return true;
}

void T_fmFolha::btnProcurarClick(vcl::TPersistent*) {
    TOpcoesDaFolha opcoes;
    opcoes.pasta = edPasta->Text();
    if (const auto pasta = vcl::SelectFolder(Handle(), "Escolha a pasta das imagens do lote:",
                                             PastaDasImagens(opcoes, pastaDoPrograma_))) {
        edPasta->SetText(*pasta);
        LerPastaPendente();
    }
}

void T_fmFolha::btnLogoClick(vcl::TPersistent*) {
    if (const auto arquivo = vcl::SelectFile(Handle(), "Escolha o logotipo:",
                                             "Imagens (PNG, JPEG, GIF, BMP)|*.png;*.jpg;*.jpeg;"
                                             "*.gif;*.bmp",
                                             edLogo->Text()))
        edLogo->SetText(*arquivo);
}

void T_fmFolha::btnSemLogoClick(vcl::TPersistent*) {
    edLogo->SetText("");
}

void T_fmFolha::SoltarArquivos(const std::vector<std::string>& nomes) {
    const std::string& nome = nomes.front();
    edPasta->SetText(vcl::DirectoryExists(vcl::Utf8ToWide(nome)) ? nome
                                                                 : vcl::ExtractFilePath(nome));
    LerPastaPendente();
}

void T_fmFolha::cbModeloChange(vcl::TPersistent*) {
    MostrarCamposDoModelo();
    AtualizarPrevia();
}

void T_fmFolha::OpcaoChange(vcl::TPersistent*) {
    if (!mostrando_)
        AtualizarPrevia();
}

void T_fmFolha::pbPreviaPaint(vcl::TPersistent*) {
    if (!previaDesenhada_) {
        if (layout_) {
            previa_.Desenhar(*layout_, cartoes_, pbPrevia->Width(), pbPrevia->Height(), vista_);
            vista_.rolagem = previa_.Rolagem();
        } else
            previa_.Limpar(pbPrevia->Width(), pbPrevia->Height());
        previaDesenhada_ = true;
    }
    pbPrevia->Canvas().Draw(0, 0, previa_.Imagem());
}

// Enter in the folder's field reads the folder it names: the sheet waits for
// the operator to see it.
void T_fmFolha::btnGerarPdfClick(vcl::TPersistent*) {
    if (LerPastaPendente() || !podeGerar_ || gerando_)
        return;
    const TOpcoesDaFolha opcoes = layout_->Opcoes();
    {
        const vcl::TBusyPointerScope ocupado;
        gerando_ = true;
        btnGerarPdf->SetEnabled(false);
        btnImprimir->SetEnabled(false);
        gravada_ = GravarNaPasta(opcoes, PastaDasImagens(opcoes, pastaDoPrograma_));
        if (gravada_)
            AbrirFolha(gravada_->arquivo);
        gerando_ = false;
        DescartarCliques();
    }
    MostrarResultado();
    GuardarEscolhas();
    LerPasta();
    AtualizarPrevia();
}

// Where the last sheet and its list went, with the buttons that open them;
// nothing when the last "Gerar PDF" wrote none.
void T_fmFolha::MostrarResultado() {
    lblResultado->SetCaption(
        gravada_ ? "PDF: " + gravada_->arquivo + "\r\nLista dos cartões: " + gravada_->lista : "");
    btnAbrirPdf->SetVisible(gravada_.has_value());
    btnAbrirPasta->SetVisible(gravada_.has_value());
}

void T_fmFolha::btnAbrirPdfClick(vcl::TPersistent*) {
    if (gravada_)
        AbrirFolha(gravada_->arquivo);
}

void T_fmFolha::btnAbrirPastaClick(vcl::TPersistent*) {
    if (gravada_)
        AbrirPasta(PastaDoCaminho(gravada_->arquivo));
}

// Every kept option as its field holds it, each read on its own: a value its
// option refuses leaves the one kept before, and a field that the chosen
// sheet does not use (the free sheet's size while a label sheet is chosen)
// keeps its own value for that sheet.
TOpcoesDaFolha T_fmFolha::EscolhasDosCampos() const {
    TOpcoesDaFolha escolhas = escolhas_;
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes())
        if (opcao.guardada && opcao.campo)
            LerValorDaOpcao(opcao, ValorDoCampo(*this, *opcao.campo), escolhas);
    return escolhas;
}

void T_fmFolha::GuardarEscolhas() {
    if (pastaDoPrograma_.empty())
        return;
    escolhas_ = EscolhasDosCampos();
    GuardarConfiguracao(ArquivoDaConfiguracao(pastaDoPrograma_), escolhas_);
}

// The places of the stored description, and what each control takes of
// what the window gains over it: the preview grows, what stands under it
// follows it down, and the note grows down.
void T_fmFolha::AncorarControles() {
    tamanhoDesenhado_ = {ClientWidth(), ClientHeight()};
    auto ancora = [](vcl::TControl* controle, bool largura, bool altura, bool desce, bool direita) {
        return TAncora{controle,
                       {controle->Left(), controle->Top(), controle->Left() + controle->Width(),
                        controle->Top() + controle->Height()},
                       largura,
                       altura,
                       desce,
                       direita};
    };
    ancoras_ = {ancora(pbPrevia, true, true, false, false),
                ancora(lblContagem, true, false, true, false),
                ancora(lblEndereco, true, false, true, false),
                ancora(btnGerarPdf, false, false, true, false),
                ancora(btnImprimir, false, false, true, false),
                ancora(lblAviso, false, true, false, false),
                ancora(lblResultado, true, false, true, false),
                ancora(btnAbrirPdf, false, false, true, true),
                ancora(btnAbrirPasta, false, false, true, true),
                ancora(lblPagina, true, false, false, false),
                ancora(btnProximaPagina, false, false, false, true)};
}

void T_fmFolha::Dispor(int largura, int altura) {
    const int maisLargura = std::max(0, largura - static_cast<int>(tamanhoDesenhado_.cx));
    const int maisAltura = std::max(0, altura - static_cast<int>(tamanhoDesenhado_.cy));
    for (const TAncora& a : ancoras_) {
        const RECT& r = a.desenhado;
        a.controle->SetBounds(r.left + (a.vaiComALargura ? maisLargura : 0),
                              r.top + (a.desceComAAltura ? maisAltura : 0),
                              r.right - r.left + (a.cresceNaLargura ? maisLargura : 0),
                              r.bottom - r.top + (a.cresceNaAltura ? maisAltura : 0));
    }
    previaDesenhada_ = false;
    pbPrevia->Invalidate();
}

void T_fmFolha::btnImprimirClick(vcl::TPersistent*) {
    if (!podeGerar_ || cartoes_.empty())
        return;
    // The sheet as it stands at the click: the dialog's own message loop
    // could let the fields change the window's layout under the job.
    const TLayoutDaFolha layout = *layout_;
    const std::vector<TCartao> cartoes = cartoes_;
    try {
        auto impressora = EscolherImpressora(Handle(), layout.Modelo().pagina,
                                             layout.Paginas(static_cast<int>(cartoes.size())));
        if (!impressora)
            return;
        if (const auto recusa = RecusaDaImpressora(
                layout, cartoes, PapelDaImpressora(impressora->dc.Get()), impressora->nome)) {
            MostrarErro(*recusa);
            return;
        }
        {
            const vcl::TBusyPointerScope ocupado;
            ImprimirFolha(impressora->dc.Get(), layout, cartoes,
                          vcl::ExtractFileName(PastaDasImagens(layout.Opcoes(), pastaDoPrograma_)),
                          impressora->paginas, impressora->nome);
        }
        MostrarAviso("Folha enviada para a impressora " + impressora->nome + ": " +
                     ContagemDaFolha(layout, cartoes) + ".");
    } catch (const vcl::Exception& erro) {
        // No exception leaves the button's click.
        MostrarErro(erro.Message());
    }
    GuardarEscolhas();
}

LRESULT T_fmFolha::WndProc(UINT mensagem, WPARAM wParam, LPARAM lParam) {
    switch (mensagem) {
    case WM_CLOSE:
        PararLeitura();
        GuardarEscolhas();
        break;
    case kProgressoDaLeitura:
        if (wParam == numeroDaLeitura_ && emCurso_)
            MostrarProgresso();
        return 0;
    case kPrimeiraPagina:
        if (wParam == numeroDaLeitura_ && emCurso_)
            MostrarPrimeiraPagina();
        return 0;
    case kFimDaLeitura:
        if (wParam == numeroDaLeitura_ && emCurso_)
            TerminarLeitura();
        return 0;
    // Enter reads a folder typed in its field also while "Gerar PDF", the
    // default button that reads it first, is disabled (another folder being
    // read): the system presses no disabled button, but with no default
    // button named it sends IDOK, which no control of the form has.
    case DM_GETDEFID:
        if (pastaPendente_ && !btnGerarPdf->Enabled())
            return 0;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && lParam == 0) {
            LerPastaPendente();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kTemporizadorDaPasta) {
            LerPastaPendente();
            return 0;
        }
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && !ancoras_.empty())
            Dispor(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_MOUSEWHEEL: {
        constexpr int kPixelsPorPasso = 48;
        const int passos = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if ((GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0)
            Rolar(passos * kPixelsPorPasso, 0);
        else
            Rolar(0, passos * kPixelsPorPasso);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const POINT ponto{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT previa{pbPrevia->Left(), pbPrevia->Top(), pbPrevia->Left() + pbPrevia->Width(),
                          pbPrevia->Top() + pbPrevia->Height()};
        if (PtInRect(&previa, ponto)) {
            arrasto_ = ponto;
            SetCapture(Handle());
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (arrasto_) {
            const POINT ponto{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Rolar(arrasto_->x - ponto.x, arrasto_->y - ponto.y);
            arrasto_ = ponto;
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (arrasto_) {
            arrasto_.reset();
            if (mensagem == WM_LBUTTONUP)
                ReleaseCapture();
        }
        break;
    case WM_GETMINMAXINFO: {
        // Never smaller than the stored description.
        RECT janela{0, 0, tamanhoDesenhado_.cx, tamanhoDesenhado_.cy};
        AdjustWindowRectEx(&janela, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
        auto* limites = reinterpret_cast<MINMAXINFO*>(lParam);
        limites->ptMinTrackSize = {janela.right - janela.left, janela.bottom - janela.top};
        return 0;
    }
    default:
        break;
    }
    return vcl::TForm::WndProc(mensagem, wParam, lParam);
}

vcl::TNotifyEvent T_fmFolha::MethodAddress(std::string_view nome) {
    // This class's handlers come first; other names go to the base form.
    if (vcl::TNotifyEvent tratador = vcl::FindHandler(*this, kTratadores, nome))
        return tratador;
    return vcl::TForm::MethodAddress(nome);
}

// The parameters keep the names that the shared binding expects.
void T_fmFolha::BindField(std::string_view name, vcl::TComponent& component) {
    T_FMFOLHA_CAMPOS(VCL_BIND_FIELD)
}

// A description that lacks a component would leave a field empty, or an
// option without its field.
void T_fmFolha::ConferirCampos() const {
    vcl::CheckFieldsBound({T_FMFOLHA_CAMPOS(VCL_FIELD_ADDRESS)}, "T_fmFolha");
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes()) {
        if (!opcao.campo)
            continue;
        ValorDoCampo(*this, *opcao.campo);
        if (opcao.campo->rotulo != nullptr)
            Componente<vcl::TControl>(*this, opcao.campo->rotulo);
    }
}
