#include "folha/window/fmFolha.h"

#include "folha/ConfiguracaoDaFolha.h"
#include "folha/LayoutDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/BusyPointer.h"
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
    {"btnGerarPdfClick", &T_fmFolha::btnGerarPdfClick},
};

// Millimetres as the operator writes them, with a decimal comma.
std::string MilimetrosNoCampo(double mm) {
    std::string texto = TextoDeMilimetros(mm);
    for (char& c : texto)
        if (c == '.')
            c = ',';
    return texto;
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
    const auto& modelos = ModelosDaFolha();
    for (std::size_t i = 0; i < modelos.size(); ++i)
        if (vcl::SameText(modelos[i].identificador, opcoes.modelo))
            cbModelo->SetItemIndex(static_cast<int>(i));
    edSimbolo->SetText(MilimetrosNoCampo(opcoes.simboloMm));
    speInicio->SetValue(opcoes.inicio);
    edLegenda->SetText(opcoes.legenda);
    chkMarcas->SetChecked(opcoes.marcasDeCorte);
    edDeslocamentoX->SetText(MilimetrosNoCampo(opcoes.deslocamentoXMm));
    edDeslocamentoY->SetText(MilimetrosNoCampo(opcoes.deslocamentoYMm));
    MostrarCamposDoModelo();
}

const TModeloDaFolha& T_fmFolha::ModeloEscolhido() const {
    return ModelosDaFolha()[static_cast<std::size_t>(std::max(cbModelo->ItemIndex(), 0))];
}

// A label sheet decides the code's size and has no cut marks; only a label
// sheet may be partly used.
void T_fmFolha::MostrarCamposDoModelo() {
    const bool livre = ModeloEscolhido().Livre();
    vcl::TControl* const deFolhaLivre[] = {lblSimbolo, edSimbolo, chkMarcas};
    for (vcl::TControl* campo : deFolhaLivre)
        campo->SetEnabled(livre);
    vcl::TControl* const deEtiquetas[] = {lblInicio, speInicio};
    for (vcl::TControl* campo : deEtiquetas)
        campo->SetEnabled(!livre);
}

// The fields that apply to the layout, as the command line would give them.
std::vector<std::string> T_fmFolha::ArgumentosDosCampos() const {
    const TModeloDaFolha& modelo = ModeloEscolhido();
    std::vector<std::string> argumentos{
        std::string("--modelo=") + modelo.identificador,
        "--deslocamento-x=" + edDeslocamentoX->Text(),
        "--deslocamento-y=" + edDeslocamentoY->Text(),
        "--legenda=" + edLegenda->Text(),
    };
    if (modelo.Livre()) {
        argumentos.push_back("--simbolo=" + edSimbolo->Text());
        argumentos.push_back(std::string("--marcas=") + (chkMarcas->Checked() ? "sim" : "nao"));
    } else {
        argumentos.push_back("--inicio=" + speInicio->Text());
    }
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
        layout_.emplace(opcoes, cartoes_);
        recusa = layout_->Recusa();
    } catch (const EOpcaoInvalida& erro) {
        recusa = erro.Message();
    }
    podeGerar_ = layout_.has_value() && !recusa.has_value();
    btnGerarPdf->SetEnabled(podeGerar_);
    lblAviso->SetCaption(recusa.value_or(problemaDaPasta_));
    lblContagem->SetCaption(layout_ ? ContagemDaFolha(*layout_, cartoes_) : "");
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

// A description that lacks a component would leave a field empty.
void T_fmFolha::ConferirCampos() const {
    vcl::CheckFieldsBound({T_FMFOLHA_CAMPOS(VCL_FIELD_ADDRESS)}, "T_fmFolha");
}
