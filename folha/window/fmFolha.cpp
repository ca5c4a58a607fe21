#include "folha/window/fmFolha.h"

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

#include <utility>

namespace {

const vcl::THandlerEntry<T_fmFolha> kTratadores[] = {
    {"edPastaChange", &T_fmFolha::edPastaChange},
    {"btnProcurarClick", &T_fmFolha::btnProcurarClick},
    {"cbModeloChange", &T_fmFolha::cbModeloChange},
    {"OpcaoChange", &T_fmFolha::OpcaoChange},
    {"pbPreviaPaint", &T_fmFolha::pbPreviaPaint},
    {"btnLogoClick", &T_fmFolha::btnLogoClick},
    {"btnSemLogoClick", &T_fmFolha::btnSemLogoClick},
    {"btnGerarPdfClick", &T_fmFolha::btnGerarPdfClick},
    {"btnImprimirClick", &T_fmFolha::btnImprimirClick},
};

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
}

void T_fmFolha::Iniciar(const std::string& pastaDoPrograma,
                        const std::optional<std::string>& pasta) {
    pastaDoPrograma_ = pastaDoPrograma;
    mostrando_ = true;
    MostrarOpcoes(CarregarConfiguracao(ArquivoDaConfiguracao(pastaDoPrograma_)));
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

// The fields that apply to the layout, as the command line would give them.
std::vector<std::string> T_fmFolha::ArgumentosDosCampos() const {
    const bool livre = ModeloEscolhido().Livre();
    std::vector<std::string> argumentos;
    for (const TOpcaoDaFolha& opcao : TabelaDasOpcoes())
        if (opcao.campo && ValeNaFolha(opcao.campo->folhas, livre))
            argumentos.push_back(std::string("--") + opcao.nome + "=" +
                                 ValorDoCampo(*this, *opcao.campo));
    return argumentos;
}

void T_fmFolha::LerPasta() {
    cartoes_.clear();
    problemaDaPasta_.clear();
    lblEndereco->SetCaption("");
    TOpcoesDaFolha opcoes;
    opcoes.pasta = edPasta->Text();
    const std::string pasta = PastaDasImagens(opcoes, pastaDoPrograma_);
    if (!vcl::DirectoryExists(vcl::Utf8ToWide(pasta))) {
        problemaDaPasta_ = "A pasta \"" + pasta + "\" não existe.";
        return;
    }
    try {
        cartoes_ = LerImagens(pasta).cartoes;
    } catch (const vcl::Exception& erro) {
        problemaDaPasta_ = erro.Message();
        return;
    }
    if (cartoes_.empty()) {
        problemaDaPasta_ = "A pasta \"" + pasta + "\" não tem nenhuma imagem do lote.";
        return;
    }
    // The first card's address as its code reads: the domain and port that
    // the sheet will print.
    lblEndereco->SetCaption(cartoes_.front().endereco.texto);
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
    podeGerar_ = layout_.has_value() && !recusa.has_value();
    btnGerarPdf->SetEnabled(podeGerar_);
    // Nothing to print: "Gerar PDF" gives the command line's box for it.
    btnImprimir->SetEnabled(podeGerar_ && !cartoes_.empty());
    // With nothing refused, the note tells the folder's numbers: a partial
    // batch is seen before it is printed.
    lblAviso->SetCaption(recusa.value_or(problemaDaPasta_.empty() ? NumerosDasUnidades(cartoes_)
                                                                  : problemaDaPasta_));
    lblContagem->SetCaption(layout_ ? ContagemDaFolha(*layout_, cartoes_) : "");
    lblCodigo->SetCaption(layout_ ? AlcanceDoCodigo(layout_->CodigoMm()) : "");
    previaDesenhada_ = false;
    pbPrevia->Invalidate();
}

void T_fmFolha::edPastaChange(vcl::TPersistent*) {
    if (mostrando_)
        return;
    LerPasta();
    AtualizarPrevia();
}

void T_fmFolha::btnProcurarClick(vcl::TPersistent*) {
    if (const auto pasta =
            vcl::SelectFolder(Handle(), "Escolha a pasta das imagens do lote:", edPasta->Text()))
        edPasta->SetText(*pasta);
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
        if (layout_)
            previa_.Desenhar(*layout_, cartoes_, pbPrevia->Width(), pbPrevia->Height());
        else
            previa_.Limpar(pbPrevia->Width(), pbPrevia->Height());
        previaDesenhada_ = true;
    }
    pbPrevia->Canvas().Draw(0, 0, previa_.Imagem());
}

void T_fmFolha::btnGerarPdfClick(vcl::TPersistent*) {
    if (!podeGerar_)
        return;
    const TOpcoesDaFolha opcoes = layout_->Opcoes();
    {
        const vcl::TBusyPointerScope ocupado;
        GerarNaPasta(opcoes, PastaDasImagens(opcoes, pastaDoPrograma_));
    }
    GuardarEscolhas();
    LerPasta();
    AtualizarPrevia();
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

void T_fmFolha::GuardarEscolhas() const {
    if (layout_ && !pastaDoPrograma_.empty())
        GuardarConfiguracao(ArquivoDaConfiguracao(pastaDoPrograma_), layout_->Opcoes());
}

LRESULT T_fmFolha::WndProc(UINT mensagem, WPARAM wParam, LPARAM lParam) {
    if (mensagem == WM_CLOSE)
        GuardarEscolhas();
    return vcl::TForm::WndProc(mensagem, wParam, lParam);
}

vcl::TNotifyEvent T_fmFolha::MethodAddress(std::string_view nome) {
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
