// The sheet program's window, T_fmFolha: the operator's own tool for the
// sheet, for someone who double-clicks the program.
//
// How a choice becomes a sheet: the folder's batch images are read when the
// folder changes: at once from "Procurar..." or a folder dropped on the
// window; typed into edPasta, on Enter, on leaving the field or half a second
// after the last keystroke.
// Every change of a field is read as the command line's options would be
// (LerOpcoes), and the layout of those options is drawn in the preview
// (pbPrevia, through TPreviaDaFolha) with the count of cards and pages
// beside it; what the options or the layout refuse is shown in the note
// (lblAviso), and "Gerar PDF" stays disabled until it fits. "Gerar PDF"
// (the default button) runs the command line's own generation step
// (GravarNaPasta) with the busy pointer and opens the sheet in the viewer;
// the window stays open and says, in place of the command line's end box,
// where the sheet and its list are ("Abrir PDF", "Abrir pasta");
// "Imprimir..." sends the same sheet to the printer the system's print dialog
// chooses (folha/ImpressaoDaFolha). The last
// choices are kept in mesavia-folha.ini beside the program when the window
// closes and after each sheet.
//
// The window's components and their places come from its stored description
// (folha/window/fmFolha.txt, the resource T_FMFOLHA); its texts are UTF-8.
#pragma once

#include "folha/AvisoDaFolha.h"
#include "folha/Cartao.h"
#include "folha/Folha.h"
#include "folha/LayoutDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "folha/OpcoesDaFolha.h"
#include "folha/window/PreviaDaFolha.h"
#include "vcl/window/ComCtrls.h"
#include "vcl/window/Forms.h"
#include "vcl/window/Spin.h"
#include "vcl/window/StdCtrls.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class T_fmFolha : public vcl::TForm {
public:
    explicit T_fmFolha(vcl::TComponent* dono);

    const char* ClassName() const noexcept override { return "T_fmFolha"; }

    // The components, in the order of the window description: the one list
    // of them, from which the fields are declared, bound and checked.
#define T_FMFOLHA_CAMPOS(CAMPO)                                                                    \
    CAMPO(vcl::TLabel, lblPasta)                                                                   \
    CAMPO(vcl::TEdit, edPasta)                                                                     \
    CAMPO(vcl::TButton, btnProcurar)                                                               \
    CAMPO(vcl::TLabel, lblModelo)                                                                  \
    CAMPO(vcl::TComboBox, cbModelo)                                                                \
    CAMPO(vcl::TLabel, lblSimbolo)                                                                 \
    CAMPO(vcl::TEdit, edSimbolo)                                                                   \
    CAMPO(vcl::TLabel, lblInicio)                                                                  \
    CAMPO(vcl::TSpinEdit, speInicio)                                                               \
    CAMPO(vcl::TLabel, lblTitulo)                                                                  \
    CAMPO(vcl::TEdit, edTitulo)                                                                    \
    CAMPO(vcl::TLabel, lblDestaque)                                                                \
    CAMPO(vcl::TEdit, edDestaque)                                                                  \
    CAMPO(vcl::TLabel, lblLegenda)                                                                 \
    CAMPO(vcl::TEdit, edLegenda)                                                                   \
    CAMPO(vcl::TCheckBox, chkMarcas)                                                               \
    CAMPO(vcl::TLabel, lblDeslocamentoX)                                                           \
    CAMPO(vcl::TEdit, edDeslocamentoX)                                                             \
    CAMPO(vcl::TLabel, lblDeslocamentoY)                                                           \
    CAMPO(vcl::TEdit, edDeslocamentoY)                                                             \
    CAMPO(vcl::TLabel, lblLogo)                                                                    \
    CAMPO(vcl::TEdit, edLogo)                                                                      \
    CAMPO(vcl::TButton, btnLogo)                                                                   \
    CAMPO(vcl::TButton, btnSemLogo)                                                                \
    CAMPO(vcl::TLabel, lblCodigo)                                                                  \
    CAMPO(vcl::TLabel, lblAviso)                                                                   \
    CAMPO(vcl::TButton, btnGerarPdf)                                                               \
    CAMPO(vcl::TButton, btnImprimir)                                                               \
    CAMPO(vcl::TPaintBox, pbPrevia)                                                                \
    CAMPO(vcl::TLabel, lblContagem)                                                                \
    CAMPO(vcl::TLabel, lblEndereco)                                                                \
    CAMPO(vcl::TLabel, lblResultado)                                                               \
    CAMPO(vcl::TButton, btnAbrirPdf)                                                               \
    CAMPO(vcl::TButton, btnAbrirPasta)                                                             \
    CAMPO(vcl::TComboBox, cbZoom)                                                                  \
    CAMPO(vcl::TButton, btnPaginaAnterior)                                                         \
    CAMPO(vcl::TLabel, lblPagina)                                                                  \
    CAMPO(vcl::TButton, btnProximaPagina)                                                          \
    CAMPO(vcl::TLabel, lblProgresso)                                                               \
    CAMPO(vcl::TProgressBar, pbLeitura)                                                            \
    CAMPO(vcl::TButton, btnCancelar)
    T_FMFOLHA_CAMPOS(VCL_DECLARE_FIELD)

    // Takes the choices kept beside the program (pastaDoPrograma ends in a
    // separator) and reads the folder: the one given, or QRCodes beside the
    // program.
    void Iniciar(const std::string& pastaDoPrograma, const std::optional<std::string>& pasta);

    void edPastaChange(vcl::TPersistent* sender);
    void edPastaExit(vcl::TPersistent* sender);
    void btnProcurarClick(vcl::TPersistent* sender);
    void cbModeloChange(vcl::TPersistent* sender);
    void OpcaoChange(vcl::TPersistent* sender);
    void pbPreviaPaint(vcl::TPersistent* sender);
    // The logo's file from the system's file chooser; none.
    void btnLogoClick(vcl::TPersistent* sender);
    void btnSemLogoClick(vcl::TPersistent* sender);
    void btnGerarPdfClick(vcl::TPersistent* sender);
    void btnAbrirPdfClick(vcl::TPersistent* sender);
    void btnAbrirPastaClick(vcl::TPersistent* sender);
    // The preview's zoom (whole page, 100 %, 200 %) and page; at a zoom the
    // page is scrolled with the mouse wheel (with Shift: sideways) or by
    // dragging it.
    void cbZoomChange(vcl::TPersistent* sender);
    void btnPaginaAnteriorClick(vcl::TPersistent* sender);
    void btnProximaPaginaClick(vcl::TPersistent* sender);
    // The print dialog, then the sheet printed at true size on the printer
    // chosen, or a box saying why not (its paper, or a margin that reaches
    // the ink) before anything is printed.
    void btnImprimirClick(vcl::TPersistent* sender);
    // Stops the folder's reading: nothing of it is kept, and no sheet is
    // made until a folder is read again.
    void btnCancelarClick(vcl::TPersistent* sender);
    // A folder dropped on the window is the one read; a file names its folder.
    void SoltarArquivos(const std::vector<std::string>& nomes);

    // The layout of the options the fields give, when they read (it may
    // still be refused: the note says why).
    const std::optional<TLayoutDaFolha>& Layout() const {
        return layout_;
    }
    // The batch's images of the folder, as last read.
    const std::vector<TCartao>& Cartoes() const {
        return cartoes_;
    }
    // The folder is being read.
    bool Lendo() const {
        return leitura_.joinable();
    }

    // What a reading of the folder shares with its thread.
    struct TLeituraDaPasta;

    vcl::TNotifyEvent MethodAddress(std::string_view nome) override;
    void BindField(std::string_view name, vcl::TComponent& component) override;

protected:
    LRESULT WndProc(UINT mensagem, WPARAM wParam, LPARAM lParam) override;

private:
    void ConferirCampos() const;
    void MostrarOpcoes(const TOpcoesDaFolha& opcoes);
    const TModeloDaFolha& ModeloEscolhido() const;
    void MostrarCamposDoModelo();
    std::vector<TValorDoCampo> CamposQueValem() const;
    std::vector<std::string> ArgumentosDosCampos() const;
    void LerPasta();
    // The cards of the last reading and the first one's address, gone.
    void EsquecerCartoes();
    void PararLeitura();
    std::size_t CartoesDaPrimeiraPagina() const;
    void MostrarPrimeiraPagina();
    void MostrarLeitura(bool lendo);
    void MostrarProgresso();
    void TerminarLeitura();
    bool LerPastaPendente();
    void AtualizarPrevia();
    TOpcoesDaFolha EscolhasDosCampos() const;
    void GuardarEscolhas();
    void MostrarResultado();
    int Paginas() const;
    void MostrarPagina();
    void Rolar(int dx, int dy);
    void AncorarControles();
    void Dispor(int largura, int altura);

    std::string pastaDoPrograma_;
    std::vector<TCartao> cartoes_;
    std::string problemaDaPasta_;
    std::optional<TLayoutDaFolha> layout_;
    // The logo last read, kept while its field names the same file.
    std::string arquivoDoLogotipo_;
    std::shared_ptr<const TLogotipo> logotipo_;
    TPreviaDaFolha previa_;
    bool podeGerar_ = false; // the options read and fit the paper and the captions
    bool previaDesenhada_ = false;
    bool mostrando_ = false;               // the fields are being set from the settings
    bool pastaPendente_ = false;           // the folder's field changed since it was read
    bool gerando_ = false;                 // a sheet is being made
    TOpcoesDaFolha escolhas_;              // the choices last kept
    std::optional<TFolhaGravada> gravada_; // the last sheet written
    TVistaDaPrevia vista_;
    std::optional<POINT> arrasto_; // where the drag of the preview stands
    // How a control follows the window's size: its place in the stored
    // description and what of the window's gain it takes.
    struct TAncora {
        vcl::TControl* controle;
        RECT desenhado;
        bool cresceNaLargura, cresceNaAltura, desceComAAltura, vaiComALargura;
    };
    std::vector<TAncora> ancoras_;
    SIZE tamanhoDesenhado_{}; // the client area of the stored description
    bool cancelada_ = false;  // the last reading was stopped by the operator
    // The reading under way, shared with its thread; its messages carry
    // their reading's number, so that those of a reading stopped are dropped.
    std::shared_ptr<TLeituraDaPasta> emCurso_;
    WPARAM numeroDaLeitura_ = 0;
    // Last, so that it is stopped and joined before anything it reports to goes.
    std::jthread leitura_;
};

// The name of the window's description resource.
inline constexpr char kDescricaoDoFmFolha[] = "T_FMFOLHA";
