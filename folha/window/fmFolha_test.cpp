#include "folha/window/fmFolha.h"

#include "folha/ConfiguracaoDaFolha.h"
#include "folha/ImpressaoDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "folha/window/DialogoDeImpressao.h"
#include "folha/window/PreviaDaFolha.h"
#include "tests/support/Files.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PrintQueues.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/BusyPointer.h"
#include "vcl/window/FileDialog.h"
#include "vcl/window/FolderDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testing_files::Exists;
using testing_files::ReadFileText;
using testing_files::TTempFolder;
using testing_files::WriteFileText;

// The wide call keeps accents and other scripts whatever the ANSI code page; a text over 1023
// characters would be cut.
std::wstring TextoLargoDaJanela(HWND janela) {
    wchar_t texto[1024] = {};
    GetWindowTextW(janela, texto, 1024);
    return texto;
}

// The sheet's viewer, recorded instead of started.
class TAbridorGravado {
public:
    std::vector<std::string> abertos;

private:
    // The replacement captures this object, so the object has to stay in place for as long as the
    // replacement is installed.
    TTrocaDoAbridorDoShell troca_{[this](HWND, LPCWSTR, LPCWSTR arquivo, LPCWSTR, LPCWSTR, INT) {
        abertos.push_back(vcl::WideToUtf8(arquivo));
        return reinterpret_cast<HINSTANCE>(33); // above 32: started
    }};
};

// The window as the program makes it, over a program folder of its own, with
// the boxes and the shell's opener recorded.
class TesteDaJanelaDaFolha : public testing::Test {
protected:
    // Only creates the window. Reading the settings and the folder waits for Abrir, so a test can
    // first prepare the files it needs.
    TesteDaJanelaDaFolha() { janela = &vcl::Application->CreateForm<T_fmFolha>(); }

    // Takes the folder (none: QRCodes beside the program) and shows the window.
    void Abrir(const std::optional<std::string>& pasta = std::nullopt) {
        janela->Iniciar(programa.Path(), pasta);
        janela->Show();
        EsperarLeitura();
    }
    // The folder's reading, on its own thread, ended and taken by the window.
    void EsperarLeitura() {
        Pump();
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (janela->Lendo() && std::chrono::steady_clock::now() < limite)
            PumpFor(10);
        ASSERT_FALSE(janela->Lendo());
    }
    // A batch of "Gerar Lote" in the program's QRCodes.
    void Lote(std::int32_t primeiro, std::int32_t ultimo) {
        TInMemoryWindow(programa.Path()).RunBatch(1, primeiro, ultimo);
    }
    // That card of the batch written again by a batch of another port.
    void CartaoDeOutraPorta(std::int32_t atendimento) {
        TInMemoryWindow outraPorta(programa.Path());
        outraPorta.porta = "9000";
        outraPorta.RunBatch(1, atendimento, atendimento);
    }
    // The user's typing, replacing the field's text: the characters as the
    // keyboard's translation posts them, taken by the application's loop.
    void Digitar(vcl::TWinControl& campo, const std::string& texto) {
        campo.SetFocus();
        SelectAll(campo.Handle());
        SendMessageW(campo.Handle(), WM_CHAR, VK_BACK, 1);
        for (const wchar_t c : vcl::Utf8ToWide(texto))
            PostMessageW(campo.Handle(), WM_CHAR, c, 1);
        Pump();
    }
    // The user's pick of the layout list's item, with the keyboard: Home,
    // then Down as many times as needed.
    void EscolherModelo(int indice) {
        HWND lista = janela->cbModelo->Handle();
        janela->cbModelo->SetFocus();
        SendMessageA(lista, WM_KEYDOWN, VK_HOME, 1);
        for (int i = 0; i < indice; ++i)
            SendMessageA(lista, WM_KEYDOWN, VK_DOWN, 1);
        Pump();
        ASSERT_EQ(janela->cbModelo->ItemIndex(), indice);
    }
    std::string Ini() const { return ArquivoDaConfiguracao(programa.Path()); }
    std::string Pdf() const { return programa.File("QRCodes.pdf"); }

    // Declared first, so the application exists before the constructor's body creates the window
    // and outlives the other members.
    TTestApplication aplicacao;
    TRecordingMessageBoxes caixas;
    TAbridorGravado abridor;
    TTempFolder programa{"folha-janela"};
    // Owned by the application, not by the fixture.
    T_fmFolha* janela = nullptr;
};

// ---------------------------------------------------------------- the window as stored

TEST_F(TesteDaJanelaDaFolha, OpensInPortugueseWithTheDefaultsAndTheBatchBesideTheProgram) {
    Lote(1, 4);
    Abrir();
    EXPECT_EQ(TextoLargoDaJanela(janela->Handle()), L"Mesavia 1.0 - Folha de impressão");
    EXPECT_EQ(TextoLargoDaJanela(janela->btnGerarPdf->Handle()), L"Gerar PDF");
    EXPECT_EQ(TextoLargoDaJanela(janela->btnProcurar->Handle()), L"Procurar...");
    EXPECT_EQ(janela->lblInicio->Caption(), "Começar na etiqueta:");
    EXPECT_EQ(janela->edPasta->Text(), programa.Path() + "QRCodes");
    EXPECT_THAT(janela->cbModelo->Items(),
                testing::Contains("Pimaco 6180 (Carta, 30 etiquetas de 66,7 × 25,4 mm)"));
    EXPECT_EQ(janela->cbModelo->Items()[0], "Folha livre A4");
    EXPECT_EQ(janela->cbModelo->Items()[1], "Folha livre Carta");
    EXPECT_EQ(janela->cbModelo->ItemIndex(), 0);
    EXPECT_EQ(janela->edSimbolo->Text(), "30");
    EXPECT_EQ(janela->edTitulo->Text(), "");
    EXPECT_EQ(janela->edDestaque->Text(), "{atendimento}");
    EXPECT_EQ(janela->edLegenda->Text(), TOpcoesDaFolha().legenda);
    EXPECT_EQ(janela->lblCodigo->Caption(), "Código de 30 mm: lê-se a até uns 30 cm.");
    EXPECT_TRUE(janela->chkMarcas->Checked());
    EXPECT_EQ(janela->edDeslocamentoX->Text(), "0");
    EXPECT_EQ(janela->edDeslocamentoY->Text(), "0");
    EXPECT_EQ(janela->lblContagem->Caption(), "4 cartões em 1 página");
    EXPECT_EQ(janela->lblEndereco->Caption(),
              "http://www.example.com:8682/mesavia.html?und=1&atd=1");
    // Its "&" is drawn, not taken for an accelerator.
    EXPECT_FALSE(janela->lblEndereco->ShowAccelChar());
    // With nothing refused, the note tells the folder's numbers.
    EXPECT_EQ(janela->lblAviso->Caption(), "Unidade 1: atendimentos 1 a 4");
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    // "Gerar PDF" is the default button: it looks it and the form names it.
    EXPECT_EQ(GetWindowLongA(janela->btnGerarPdf->Handle(), GWL_STYLE) & BS_TYPEMASK,
              BS_DEFPUSHBUTTON);
    const LRESULT definido = SendMessageA(janela->Handle(), DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(definido), DC_HASDEFID);
    EXPECT_EQ(LOWORD(definido), GetDlgCtrlID(janela->btnGerarPdf->Handle()));
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// The dropped list of the layouts shows each name whole, measured in the
// list's own font.
TEST_F(TesteDaJanelaDaFolha, TheModelsListIsWideEnoughForTheirNames) {
    Abrir();
    HWND lista = janela->cbModelo->Handle();
    const int largura = static_cast<int>(SendMessageW(lista, CB_GETDROPPEDWIDTH, 0, 0));
    HDC dc = GetDC(lista);
    const HGDIOBJ antes =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(lista, WM_GETFONT, 0, 0)));
    int maisLargo = 0;
    for (const std::string& nome : janela->cbModelo->Items()) {
        const std::wstring texto = vcl::Utf8ToWide(nome);
        SIZE tamanho{};
        GetTextExtentPoint32W(dc, texto.c_str(), static_cast<int>(texto.size()), &tamanho);
        maisLargo = std::max(maisLargo, static_cast<int>(tamanho.cx));
    }
    SelectObject(dc, antes);
    ReleaseDC(lista, dc);
    EXPECT_GT(maisLargo, janela->cbModelo->Width());
    EXPECT_GE(largura, maisLargo + 2 + GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(TesteDaJanelaDaFolha, TabGoesThroughTheFieldsInOrder) {
    Abrir();
    janela->edPasta->SetFocus();
    const vcl::TWinControl* ordem[] = {
        janela->btnProcurar,     janela->cbModelo,  janela->edSimbolo, janela->edTitulo,
        janela->edDestaque,      janela->edLegenda, janela->chkMarcas, janela->edDeslocamentoX,
        janela->edDeslocamentoY, janela->edLogo,    janela->btnLogo,   janela->btnSemLogo,
        janela->btnGerarPdf,     janela->cbZoom,    janela->edPasta};
    for (const vcl::TWinControl* proximo : ordem) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), proximo->Handle()) << proximo->Name();
    }
}

// Typed through the window's loop (the dialog manager included), every
// script reaches the fields whole: the folder is found and the caption kept.
TEST_F(TesteDaJanelaDaFolha, TypedTextOfEveryScriptReachesTheFieldsWhole) {
    Abrir();
    const std::string pasta = programa.Path() + "Cardápio 日本";
    ASSERT_TRUE(CreateDirectoryW(vcl::Utf8ToWide(pasta).c_str(), nullptr));
    const struct TRemover {
        const std::string& pasta;
        ~TRemover() { RemoveDirectoryW(vcl::Utf8ToWide(pasta).c_str()); }
    } remover{pasta};
    Digitar(*janela->edPasta, pasta);
    PressKey(VK_RETURN);
    EXPECT_EQ(janela->edPasta->Text(), pasta);
    EXPECT_THAT(janela->lblAviso->Caption(), HasSubstr("não tem nenhuma imagem do lote"));
    const std::string legenda = "Меню {atendimento} · 菜单 · Μενού · תפריט · قائمة · मेनू · 😀";
    Digitar(*janela->edLegenda, legenda);
    EXPECT_EQ(janela->edLegenda->Text(), legenda);
    ASSERT_TRUE(janela->Layout().has_value());
    EXPECT_EQ(janela->Layout()->Opcoes().legenda, legenda);
}

// A folder of thousands of images is not read at every keystroke: only after
// half a second without typing, on Enter (which then makes no sheet) or on
// leaving the field.
TEST_F(TesteDaJanelaDaFolha, TheFolderIsReadAfterAPauseOnEnterOrOnLeavingNotAtEveryKeystroke) {
    Lote(1, 3);
    Abrir(programa.Path() + "Nenhuma");
    const std::string lote = programa.Path() + "QRCodes";
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    Digitar(*janela->edPasta, lote);
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    PumpFor(700);
    EsperarLeitura();
    EXPECT_EQ(janela->lblContagem->Caption(), "3 cartões em 1 página");

    Digitar(*janela->edPasta, programa.Path() + "Nenhuma");
    PressKey(VK_RETURN);
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    Digitar(*janela->edPasta, lote);
    PressKey(VK_RETURN);
    EsperarLeitura();
    EXPECT_EQ(janela->lblContagem->Caption(), "3 cartões em 1 página");
    EXPECT_FALSE(Exists(Pdf()));

    Digitar(*janela->edPasta, programa.Path() + "Nenhuma");
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), janela->btnProcurar->Handle());
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// The window can be maximised and resized; the preview takes what it gains,
// and it is never smaller than designed.
TEST_F(TesteDaJanelaDaFolha, MaximisedOrResizedThePreviewGrowsWithTheWindow) {
    Lote(1, 2);
    Abrir();
    const LONG estilo = GetWindowLongW(janela->Handle(), GWL_STYLE);
    EXPECT_TRUE(estilo & WS_THICKFRAME);
    EXPECT_TRUE(estilo & WS_MAXIMIZEBOX);
    const int largura = janela->pbPrevia->Width();
    const int altura = janela->pbPrevia->Height();
    const int topoDaContagem = janela->lblContagem->Top();
    RECT desenhado{};
    GetClientRect(janela->Handle(), &desenhado);
    ShowWindow(janela->Handle(), SW_MAXIMIZE);
    Pump();
    RECT cliente{};
    GetClientRect(janela->Handle(), &cliente);
    ASSERT_GT(cliente.right, desenhado.right);
    EXPECT_EQ(janela->pbPrevia->Width(), largura + cliente.right - desenhado.right);
    EXPECT_EQ(janela->pbPrevia->Height(), altura + cliente.bottom - desenhado.bottom);
    EXPECT_EQ(janela->lblContagem->Top(), topoDaContagem + cliente.bottom - desenhado.bottom);
    EXPECT_EQ(janela->btnAbrirPasta->Left() + janela->btnAbrirPasta->Width() + 12, cliente.right);
    ShowWindow(janela->Handle(), SW_RESTORE);
    SetWindowPos(janela->Handle(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    GetClientRect(janela->Handle(), &cliente);
    EXPECT_EQ(cliente.right, desenhado.right);
    EXPECT_EQ(cliente.bottom, desenhado.bottom);
    EXPECT_EQ(janela->pbPrevia->Width(), largura);
}

// ---------------------------------------------------------------- the preview follows the fields

int IndiceDoModelo(const std::string& identificador);

// "Procurar..." of the logo takes the chooser's file and the preview shows
// it; "Sem logotipo" takes it off; a file that is no image is noted.
TEST_F(TesteDaJanelaDaFolha, TheLogoIsChosenShownAndTakenOff) {
    Lote(1, 3);
    Abrir();
    const std::string logo = programa.File("logo.png");
    WriteImageFile(logo, 120, 60, TImageFormat::Png);
    std::string filtro;
    vcl::TScopedFileChooser escolha([&](HWND, const std::string&, const std::string& f,
                                        const std::string&) -> std::optional<std::string> {
        filtro = f;
        return logo;
    });
    SendMessageA(janela->btnLogo->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(janela->edLogo->Text(), logo);
    EXPECT_THAT(filtro, HasSubstr("*.png;*.jpg"));
    ASSERT_TRUE(janela->Layout().has_value());
    ASSERT_NE(janela->Layout()->Logotipo(), nullptr);
    EXPECT_EQ(janela->Layout()->Logotipo()->largura, 120);
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_GT(janela->Layout()->Lugar(0).logotipo.altura, 0);
    SendMessageA(janela->btnSemLogo->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(janela->edLogo->Text(), "");
    EXPECT_EQ(janela->Layout()->Logotipo(), nullptr);
    WriteFileText(programa.File("texto.png"), "não é imagem");
    Digitar(*janela->edLogo, programa.File("texto.png"));
    EXPECT_THAT(janela->lblAviso->Caption(),
                HasSubstr("O logotipo \"" + programa.File("texto.png") + "\" não pode ser usado"));
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
}

TEST_F(TesteDaJanelaDaFolha, TheCountFollowsTheCodesSizeAndTheLayoutChosen) {
    Lote(1, 7);
    Abrir();
    EXPECT_EQ(janela->lblContagem->Caption(), "7 cartões em 1 página");
    // 60 mm codes: 2 columns of 3 rows on A4.
    Digitar(*janela->edSimbolo, "60");
    ASSERT_TRUE(janela->Layout().has_value());
    EXPECT_EQ(janela->Layout()->Opcoes().simboloMm, 60);
    EXPECT_EQ(janela->lblContagem->Caption(), "7 cartões em 2 páginas");
    EscolherModelo(1);
    EXPECT_EQ(janela->Layout()->Opcoes().modelo, "livre-carta");
    Digitar(*janela->edSimbolo, "180");
    EXPECT_EQ(janela->lblContagem->Caption(), "7 cartões em 7 páginas");
    // A small code is told with its reach and a warning; a title takes its place.
    Digitar(*janela->edSimbolo, "18");
    EXPECT_EQ(janela->lblCodigo->Caption(),
              "Código de 18 mm: lê-se a até uns 18 cm (abaixo de 25 mm, muitos celulares custam "
              "a ler).");
    Digitar(*janela->edTitulo, "Restaurante {dominio}");
    EXPECT_EQ(janela->Layout()->Opcoes().titulo, "Restaurante {dominio}");
    EXPECT_GT(janela->Layout()->Texto(TParteDoTexto::Titulo).corpoPt, 0);
    Digitar(*janela->edDestaque, "Mesa {atendimento");
    EXPECT_EQ(janela->lblAviso->Caption(),
              "Destaque: use chaves só em {unidade}, {atendimento}, {dominio}, {porta} e "
              "{endereco}");
    EscolherModelo(IndiceDoModelo("pimaco-6183"));
    Digitar(*janela->edDestaque, "Mesa {atendimento}");
    EXPECT_EQ(janela->lblCodigo->Caption(), "Código de 40 mm: lê-se a até uns 40 cm.");
}

TEST_F(TesteDaJanelaDaFolha, AValueTheOptionsRefuseIsNotedAndGerarPdfWaitsUntilItFits) {
    Lote(1, 2);
    Abrir();
    Digitar(*janela->edDeslocamentoX, "11");
    EXPECT_FALSE(janela->Layout().has_value());
    EXPECT_EQ(janela->lblAviso->Caption(), "Deslocamento X: de -10 a 10 mm nesta folha");
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    // Enter presses nothing while the button is disabled.
    janela->edLegenda->SetFocus();
    PressKey(VK_RETURN);
    EXPECT_FALSE(Exists(Pdf()));
    Digitar(*janela->edDeslocamentoX, "-1,5");
    ASSERT_TRUE(janela->Layout().has_value());
    EXPECT_EQ(janela->Layout()->Opcoes().deslocamentoXMm, -1.5);
    EXPECT_EQ(janela->lblAviso->Caption(), "Unidade 1: atendimentos 1 a 2");
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// Finds a model by its identifier, so the test does not depend on its place in the list. An
// unknown one gives -1, which EscolherModelo's check then rejects, as no selection can match it.
int IndiceDoModelo(const std::string& identificador) {
    const auto& modelos = ModelosDaFolha();
    for (std::size_t i = 0; i < modelos.size(); ++i)
        if (identificador == modelos[i].identificador)
            return static_cast<int>(i);
    return -1;
}

TEST_F(TesteDaJanelaDaFolha, ALabelSheetDecidesTheSizeAndStartsWhereTheOperatorSays) {
    Lote(1, 24);
    Abrir();
    // A free sheet has no used labels to skip.
    EXPECT_FALSE(IsWindowEnabled(janela->speInicio->Handle()));
    EscolherModelo(IndiceDoModelo("pimaco-6180"));
    ASSERT_TRUE(janela->Layout().has_value());
    EXPECT_EQ(janela->Layout()->Opcoes().modelo, "pimaco-6180");
    EXPECT_EQ(janela->lblContagem->Caption(), "24 cartões em 1 página");
    // The label decides the code's size; a label sheet has no cut marks.
    EXPECT_FALSE(IsWindowEnabled(janela->edSimbolo->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->chkMarcas->Handle()));
    EXPECT_TRUE(IsWindowEnabled(janela->speInicio->Handle()));
    // Labels 7 to 30 hold the 24 cards; from label 8 the last goes over.
    Digitar(*janela->speInicio, "7");
    // 30 - 7 + 1 = 24 labels are left, exactly enough; starting at 8 leaves 23.
    EXPECT_EQ(janela->Layout()->Opcoes().inicio, 7);
    EXPECT_EQ(janela->lblContagem->Caption(), "24 cartões em 1 página");
    Digitar(*janela->speInicio, "8");
    EXPECT_EQ(janela->lblContagem->Caption(), "24 cartões em 2 páginas");
    // Enter in the number field presses "Gerar PDF", the form's default button.
    int bipes = 0;
    // Counts the beeps that an edit control gives for a key it refuses; none may come when Enter
    // reaches the default button.
    const vcl::TScopedRefusalBeep bipe([&] { ++bipes; });
    janela->speInicio->SetFocus();
    // Shows that the file found afterwards comes from this key press.
    ASSERT_FALSE(Exists(Pdf()));
    PressKey(VK_RETURN);
    EXPECT_EQ(bipes, 0);
    EXPECT_TRUE(Exists(Pdf()));
    EXPECT_EQ(janela->speInicio->Text(), "8");
    // Discards the box that the finished sheet gave.
    caixas.boxes.clear();
    // Back on a free sheet, the size and the marks are the operator's again.
    EscolherModelo(0);
    EXPECT_TRUE(IsWindowEnabled(janela->edSimbolo->Handle()));
    EXPECT_TRUE(IsWindowEnabled(janela->chkMarcas->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->speInicio->Handle()));
}

TEST_F(TesteDaJanelaDaFolha, InkNearThePapersEdgeIsNotedAndGerarPdfWaitsUntilItFits) {
    Lote(1, 2);
    Abrir();
    // Moved far up and left, the cut marks would reach the printer's margin:
    // the note gives the offsets that fit.
    Digitar(*janela->edDeslocamentoX, "-10");
    Digitar(*janela->edDeslocamentoY, "-10");
    ASSERT_TRUE(janela->Layout().has_value());
    EXPECT_EQ(janela->lblAviso->Caption(), "Deslocamento Y: de -7 a 7 mm nesta folha");
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    janela->edLegenda->SetFocus();
    PressKey(VK_RETURN);
    EXPECT_FALSE(Exists(Pdf()));
    Digitar(*janela->edDeslocamentoX, "0");
    Digitar(*janela->edDeslocamentoY, "0");
    EXPECT_EQ(janela->lblAviso->Caption(), "Unidade 1: atendimentos 1 a 2");
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// The note of each bad value: the field's name and the values that fit the
// sheet chosen, never an option's name; the whole text within the note.
struct TValorRuim {
    const char* nome;
    const char* modelo;
    const char* campo;
    std::string valor;
    std::string aviso;
};

class AvisosDaJanela : public TesteDaJanelaDaFolha,
                       public testing::WithParamInterface<TValorRuim> {};

TEST_P(AvisosDaJanela, NameTheFieldAndWhatFitsThisSheetWhole) {
    Lote(1, 3);
    Abrir();
    const TValorRuim& caso = GetParam();
    EscolherModelo(IndiceDoModelo(caso.modelo));
    Digitar(dynamic_cast<vcl::TWinControl&>(*janela->FindComponent(caso.campo)), caso.valor);
    EXPECT_EQ(janela->lblAviso->Caption(), caso.aviso);
    EXPECT_THAT(janela->lblAviso->Caption(), testing::Not(HasSubstr("--")));
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    const SIZE texto = janela->lblAviso->TextExtent();
    EXPECT_LE(texto.cx, janela->lblAviso->Width());
    EXPECT_LE(texto.cy, janela->lblAviso->Height());
}

INSTANTIATE_TEST_SUITE_P(
    ValoresRuins, AvisosDaJanela,
    testing::Values(TValorRuim{"CodeTooLargeForA4", "livre-a4", "edSimbolo", "150",
                               "Tamanho do código: de 15 a 148 mm nesta folha"},
                    TValorRuim{"CodeBeyondTheOptionsRange", "livre-a4", "edSimbolo", "500",
                               "Tamanho do código: de 15 a 148 mm nesta folha"},
                    TValorRuim{"CodeNotANumber", "livre-carta", "edSimbolo", "trinta",
                               "Tamanho do código: de 15 a 153 mm nesta folha"},
                    TValorRuim{"OffsetXBeyondTheOptionsRange", "livre-a4", "edDeslocamentoX", "-11",
                               "Deslocamento X: de -10 a 10 mm nesta folha"},
                    TValorRuim{"OffsetYBeyondTheOptionsRange", "livre-a4", "edDeslocamentoY", "12",
                               "Deslocamento Y: de -7 a 7 mm nesta folha"},
                    TValorRuim{"FirstLabelPastTheSheet", "pimaco-6180", "speInicio", "31",
                               "Começar na etiqueta: de 1 a 30 nesta folha"},
                    TValorRuim{
                        "MisspeltCaptionName", "livre-a4", "edLegenda", "Mesa {atendimeto}",
                        "Legenda: use chaves só em {unidade}, {atendimento}, {dominio}, {porta} e "
                        "{endereco}"},
                    // Shortened: the reason stays in sight.
                    TValorRuim{"ACaptionThatFitsNoCard", "livre-a4", "edLegenda",
                               "{dominio}{dominio}{dominio}{dominio}{dominio}{dominio}"
                               "{dominio}{dominio}{dominio}{dominio}{dominio}{dominio}",
                               "Legenda: \"www.example.comwww.examp…\" não cabe num cartão de "
                               "42,3 × 53,4 mm, nem em duas linhas de 6 pt. Encurte a legenda ou "
                               "escolha um código ou um modelo maior."}),
    [](const auto& info) { return std::string(info.param.nome); });

// The check's note on a card of another address names the file and both
// addresses, whole within the note.
TEST_F(TesteDaJanelaDaFolha, TheNoteOfAStaleCardShowsTheFileAndBothAddressesWhole) {
    Lote(1, 3);
    CartaoDeOutraPorta(2);
    Abrir();
    const std::string aviso = janela->lblAviso->Caption();
    EXPECT_THAT(aviso, HasSubstr(NomeDoAtendimento("www.example.com", 1, 2)));
    EXPECT_THAT(aviso, HasSubstr(UrlDoAtendimento("www.example.com", "8682", 1, 2)));
    EXPECT_THAT(aviso, HasSubstr(UrlDoAtendimento("www.example.com", "9000", 1, 2)));
    const SIZE texto = janela->lblAviso->TextExtent();
    EXPECT_LE(texto.cx, janela->lblAviso->Width());
    EXPECT_LE(texto.cy, janela->lblAviso->Height()) << aviso;
}

// Every page can be seen: "Página 2 de 3", previous and next.
TEST_F(TesteDaJanelaDaFolha, EveryPageIsShownWithPreviousAndNext) {
    Lote(1, 45);
    Abrir();
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 1 de 3");
    EXPECT_FALSE(IsWindowEnabled(janela->btnPaginaAnterior->Handle()));
    SendMessageA(janela->btnProximaPagina->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 2 de 3");
    EXPECT_TRUE(IsWindowEnabled(janela->btnPaginaAnterior->Handle()));
    SendMessageA(janela->btnProximaPagina->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 3 de 3");
    EXPECT_FALSE(IsWindowEnabled(janela->btnProximaPagina->Handle()));
    // Fewer pages: the page shown stays within them.
    Digitar(*janela->edSimbolo, "20");
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 2 de 2");
    SendMessageA(janela->btnPaginaAnterior->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 1 de 2");
}

// Whether the place of the card of that position on the page holds a code:
// its finder pattern's corner is dark.
bool CodigoNoLugar(TPreviaDaFolha& previa, const TLayoutDaFolha& layout, int posicao,
                   double pixelsPorMm, POINT origem) {
    GdiFlush();
    const TLugarDoCartao lugar = layout.Lugar(posicao);
    const int x = origem.x + static_cast<int>((lugar.codigo.x + 0.5) * pixelsPorMm);
    const int y = origem.y + static_cast<int>((lugar.codigo.y + 0.5) * pixelsPorMm);
    return previa.Imagem().ScanLine(y)[3 * x] < 128;
}

// At 100 % a millimetre of the page is a millimetre of the screen, the
// captions legible; at 200 % twice that, scrolled within the page; each page
// holds its own cards.
TEST_F(TesteDaJanelaDaFolha, ThePreviewZoomsToTrueSizeAndTwiceAndShowsEachPage) {
    Lote(1, 21);
    Abrir();
    const TLayoutDaFolha& layout = *janela->Layout();
    TPreviaDaFolha previa;
    const double cem = TPreviaDaFolha::Escala(layout, TZoomDaPrevia::Cem, 400, 400);
    const vcl::TScopedWindowDc tela(nullptr);
    EXPECT_DOUBLE_EQ(cem, GetDeviceCaps(tela.Get(), LOGPIXELSX) / 25.4);
    EXPECT_DOUBLE_EQ(TPreviaDaFolha::Escala(layout, TZoomDaPrevia::Duzentos, 400, 400), 2 * cem);
    // The caption's 8 pt at 100 %: at least 10 pixels tall.
    EXPECT_GE(8 / (72 / 25.4) * cem, 10);
    // The page is larger than the area: the drawing starts at the margin,
    // scrolled by the view and no further than the page.
    previa.Desenhar(layout, janela->Cartoes(), 400, 400, {0, TZoomDaPrevia::Cem, {0, 0}});
    EXPECT_TRUE(CodigoNoLugar(previa, layout, 0, cem, {6, 6}));
    previa.Desenhar(layout, janela->Cartoes(), 400, 400, {0, TZoomDaPrevia::Cem, {-50, 100000}});
    EXPECT_EQ(previa.Rolagem().x, 0);
    EXPECT_EQ(previa.Rolagem().y,
              static_cast<LONG>(std::lround(layout.AlturaDaPaginaMm() * cem)) + 12 - 400);
    // Page 2 holds card 21 alone, in the first place.
    previa.Desenhar(layout, janela->Cartoes(), 400, 400, {1, TZoomDaPrevia::Cem, {0, 0}});
    EXPECT_TRUE(CodigoNoLugar(previa, layout, 0, cem, {6, 6}));
    EXPECT_FALSE(CodigoNoLugar(previa, layout, 1, cem, {6, 6}));
    previa.Desenhar(layout, janela->Cartoes(), 400, 400, {0, TZoomDaPrevia::Cem, {0, 0}});
    EXPECT_TRUE(CodigoNoLugar(previa, layout, 1, cem, {6, 6}));
    // At 200 %, scrolled to the first card's code.
    const TLugarDoCartao lugar = layout.Lugar(0);
    const POINT rolagem{static_cast<LONG>(lugar.codigo.x * 2 * cem),
                        static_cast<LONG>(lugar.codigo.y * 2 * cem)};
    previa.Desenhar(layout, janela->Cartoes(), 400, 400, {0, TZoomDaPrevia::Duzentos, rolagem});
    EXPECT_TRUE(CodigoNoLugar(previa, layout, 0, 2 * cem, {6 - rolagem.x, 6 - rolagem.y}));
    // The window's zoom list and the wheel scroll its preview.
    janela->cbZoom->SetFocus();
    SendMessageA(janela->cbZoom->Handle(), WM_KEYDOWN, VK_DOWN, 1);
    Pump();
    EXPECT_EQ(janela->cbZoom->Items()[janela->cbZoom->ItemIndex()], "100 %");
    SendMessageW(janela->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), 0);
    janela->pbPrevia->Repaint();
    Pump();
    janela->pbPrevia->Repaint();
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// The preview's own picture of a one-card sheet, drawn large enough for a
// decoder: left with its URL for the host's ZXing (folha_gui_tests_decoded),
// and its caption's ink under the code.
TEST_F(TesteDaJanelaDaFolha, ThePreviewDrawsTheCodeAndTheCaptionFromTheLayout) {
    Lote(1, 1);
    Abrir();
    ASSERT_TRUE(janela->Layout().has_value());
    const TLayoutDaFolha& layout = *janela->Layout();
    TPreviaDaFolha previa;
    constexpr double kPixelsPorMm = 4;
    const int largura = static_cast<int>(layout.LarguraDaPaginaMm() * kPixelsPorMm) + 12;
    const int altura = static_cast<int>(layout.AlturaDaPaginaMm() * kPixelsPorMm) + 12;
    previa.Desenhar(layout, janela->Cartoes(), largura, altura);
    GdiFlush();
    vcl::TBitmap& imagem = previa.Imagem();
    // The page fills the image but for the 6-pixel margins: 4 pixels a millimetre.
    auto escuro = [&](double xMm, double yMm) {
        const std::uint8_t* pixel = imagem.ScanLine(6 + static_cast<int>(yMm * kPixelsPorMm)) +
                                    3 * (6 + static_cast<int>(xMm * kPixelsPorMm));
        return pixel[0] < 128;
    };
    const TLugarDoCartao lugar = layout.Lugar(0);
    // The finder pattern's corner is dark, the quiet zone beside it white.
    EXPECT_TRUE(escuro(lugar.codigo.x + 0.5, lugar.codigo.y + 0.5));
    EXPECT_FALSE(escuro(lugar.codigo.x - 1, lugar.codigo.y + 0.5));
    int tinta = 0;
    const TRetanguloMm& legenda = lugar.legenda;
    for (double y = legenda.y; y < legenda.y + legenda.altura; y += 0.25)
        for (double x = legenda.x; x < legenda.x + legenda.largura; x += 0.25)
            tinta += escuro(x, y) ? 1 : 0;
    EXPECT_GT(tinta, 20);
    if (const char* pasta = std::getenv("MESAVIA_DECODE_DIR")) {
        imagem.SaveToFile(std::string(pasta) + "\\previa.bmp");
        WriteFileText(std::string(pasta) + "\\expected.tsv",
                      "previa.bmp\t" + UrlDoAtendimento("www.example.com", "8682", 1, 1) + "\n");
    }
}

// ---------------------------------------------------------------- Gerar PDF

// A card of another port under our name: the check's refusal is the note,
// "Gerar PDF" gives the command line's box, and the window stays.
TEST_F(TesteDaJanelaDaFolha, ACardThatIsNotWhatItsNameAsksForIsNotedAndNothingIsWritten) {
    Lote(1, 3);
    CartaoDeOutraPorta(2);
    Abrir();
    EXPECT_THAT(janela->lblAviso->Caption(), HasSubstr("tem outra porta"));
    EXPECT_EQ(janela->lblEndereco->Caption(), "");
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    PressKey(VK_RETURN);
    ASSERT_EQ(caixas.boxes.size(), 1u);
    EXPECT_EQ(caixas.boxes[0].kind, vcl::TMessageBoxKind::ErrorBox);
    EXPECT_THAT(caixas.boxes[0].text,
                HasSubstr("O código tem: http://www.example.com:9000/mesavia.html?und=1&atd=2"));
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_TRUE(IsWindowVisible(janela->Handle()));
}

TEST_F(TesteDaJanelaDaFolha, EnterWritesTheSheetOpensItTellsWhereAndTheWindowStaysOpen) {
    Lote(1, 3);
    Abrir();
    Digitar(*janela->edLegenda, "Mesa {atendimento}");
    EXPECT_FALSE(IsWindowVisible(janela->btnAbrirPdf->Handle()));
    bool ocupadoNoAbridor = false;
    TTrocaDoAbridorDoShell abridorOcupado(
        [&](HWND, LPCWSTR, LPCWSTR arquivo, LPCWSTR, LPCWSTR, INT) {
            ocupadoNoAbridor = vcl::BusyPointer();
            abridor.abertos.push_back(vcl::WideToUtf8(arquivo));
            return reinterpret_cast<HINSTANCE>(33);
        });
    PressKey(VK_RETURN);
    // The run went under the busy pointer, which is gone after it.
    EXPECT_TRUE(ocupadoNoAbridor);
    EXPECT_FALSE(vcl::BusyPointer());
    EXPECT_TRUE(Exists(Pdf()));
    const std::string lista = Pdf().substr(0, Pdf().size() - 4) + ".csv";
    EXPECT_TRUE(Exists(lista));
    EXPECT_THAT(abridor.abertos, ElementsAre(Pdf()));
    // The window says where they are, in place of the command line's box.
    EXPECT_THAT(caixas.boxes, IsEmpty());
    EXPECT_EQ(janela->lblResultado->Caption(), "PDF: " + Pdf() + "\r\nLista dos cartões: " + lista);
    const SIZE texto = janela->lblResultado->TextExtent();
    EXPECT_LE(texto.cy, janela->lblResultado->Height());
    ASSERT_TRUE(IsWindowVisible(janela->btnAbrirPdf->Handle()));
    ASSERT_TRUE(IsWindowVisible(janela->btnAbrirPasta->Handle()));
    EXPECT_EQ(TextoLargoDaJanela(janela->btnAbrirPdf->Handle()), L"Abrir PDF");
    EXPECT_EQ(TextoLargoDaJanela(janela->btnAbrirPasta->Handle()), L"Abrir pasta");
    SendMessageA(janela->btnAbrirPdf->Handle(), BM_CLICK, 0, 0);
    SendMessageA(janela->btnAbrirPasta->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_THAT(abridor.abertos, ElementsAre(Pdf(), Pdf(), programa.Path()));
    // Still there for another sheet.
    EXPECT_TRUE(IsWindowVisible(janela->Handle()));
    EXPECT_FALSE(vcl::Application->Terminated());
    // The choices of a sheet are kept.
    EXPECT_THAT(ReadFileText(Ini()), HasSubstr("legenda=Mesa {atendimento}\r\n"));
}

// A mouse click as the system posts it, at the control's centre.
void Clicar(HWND controle, UINT botaoAbaixo) {
    RECT area{};
    GetClientRect(controle, &area);
    const LPARAM ponto = MAKELPARAM(area.right / 2, area.bottom / 2);
    PostMessageW(controle, botaoAbaixo, MK_LBUTTON, ponto);
    PostMessageW(controle, WM_LBUTTONUP, 0, ponto);
}

TEST_F(TesteDaJanelaDaFolha, ADoubleClickOnGerarPdfMakesOneSheet) {
    Lote(1, 3);
    Abrir();
    bool desabilitadoNoAbridor = false;
    TTrocaDoAbridorDoShell abridorDaFolha(
        [&](HWND, LPCWSTR, LPCWSTR arquivo, LPCWSTR, LPCWSTR, INT) {
            desabilitadoNoAbridor = !IsWindowEnabled(janela->btnGerarPdf->Handle());
            abridor.abertos.push_back(vcl::WideToUtf8(arquivo));
            return reinterpret_cast<HINSTANCE>(33);
        });
    Clicar(janela->btnGerarPdf->Handle(), WM_LBUTTONDOWN);
    Clicar(janela->btnGerarPdf->Handle(), WM_LBUTTONDBLCLK);
    Pump();
    EsperarLeitura();
    EXPECT_THAT(abridor.abertos, ElementsAre(Pdf()));
    // Disabled while the sheet was being made, enabled again after it.
    EXPECT_TRUE(desabilitadoNoAbridor);
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
}

TEST_F(TesteDaJanelaDaFolha, AFolderThatDoesNotExistIsNotedAndGerarPdfGivesTheCommandLinesBox) {
    // Never created, so reading it must fail; the program's folder already ends in a separator.
    const std::string pasta = programa.Path() + "Nenhuma";
    Abrir(pasta);
    EXPECT_EQ(janela->edPasta->Text(), pasta);
    EXPECT_THAT(janela->lblAviso->Caption(), HasSubstr("\"" + pasta + "\""));
    // The layout is valid even with no cards, so a count is shown rather than an empty text.
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    EXPECT_EQ(janela->lblEndereco->Caption(), "");
    janela->btnGerarPdf->SetFocus();
    // The options are fine, so the click goes through and the generation step explains the missing
    // folder.
    SendMessageA(janela->btnGerarPdf->Handle(), BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(caixas.boxes.size(), 1u);
    EXPECT_EQ(caixas.boxes[0].kind, vcl::TMessageBoxKind::ErrorBox);
    EXPECT_EQ(caixas.boxes[0].caption, "Erro");
    EXPECT_EQ(caixas.boxes[0].text,
              "A pasta \"" + pasta + "\" não existe.\r\nNenhuma folha foi gravada.");
    EXPECT_THAT(abridor.abertos, IsEmpty());
    EXPECT_TRUE(IsWindowVisible(janela->Handle()));
}

// ---------------------------------------------------------------- other folders

TEST_F(TesteDaJanelaDaFolha, ProcurarTakesTheFolderTheShellsChooserGives) {
    Abrir();
    const std::string outra = programa.Path() + "Outra";
    HWND dono = nullptr;
    std::string inicio;
    // Stands in for the shell's dialog while this object lives, and records the owner and starting
    // folder that the window passes.
    const vcl::TScopedFolderChooser seletor(
        [&](HWND donoDoSeletor, const std::string&, const std::string& pastaInicial) {
            dono = donoDoSeletor;
            inicio = pastaInicial;
            return std::optional(outra);
        });
    SendMessageA(janela->btnProcurar->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(dono, janela->Handle());
    EXPECT_EQ(inicio, programa.Path() + "QRCodes");
    // The chosen folder does not exist, yet the field shows it as given; the note is where that is
    // told.
    EXPECT_EQ(janela->edPasta->Text(), outra);
}

TEST_F(TesteDaJanelaDaFolha, CancellingTheChooserKeepsTheFolder) {
    Abrir();
    // An empty result is how the chooser says that the operator cancelled.
    const vcl::TScopedFolderChooser seletor(
        [](HWND, const std::string&, const std::string&) { return std::optional<std::string>(); });
    SendMessageA(janela->btnProcurar->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(janela->edPasta->Text(), programa.Path() + "QRCodes");
}

// A drop of these names as the shell makes it: DROPFILES and the wide names.
HGLOBAL Soltura(const std::vector<std::wstring>& nomes) {
    // Each name ends in a null character and one more closes the list, so two names read as A,
    // null, B, null, null.
    std::wstring lista;
    for (const std::wstring& nome : nomes)
        lista += nome + L'\0';
    lista += L'\0';
    const std::size_t tamanho = sizeof(DROPFILES) + lista.size() * sizeof(wchar_t);
    // The memory comes zeroed, which leaves the header's other fields at zero. It is not freed
    // here, because the handle travels with the message to the window that takes the drop.
    HGLOBAL memoria = GlobalAlloc(GHND, tamanho);
    auto* arrasto = static_cast<DROPFILES*>(GlobalLock(memoria));
    // The names start right after the header, at an offset counted from its beginning.
    arrasto->pFiles = sizeof(DROPFILES);
    arrasto->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(arrasto) + sizeof(DROPFILES), lista.data(),
                lista.size() * sizeof(wchar_t));
    GlobalUnlock(memoria);
    return memoria;
}

TEST_F(TesteDaJanelaDaFolha, AFolderDroppedOnTheWindowIsShownWholeAndRead) {
    Lote(1, 1);
    Abrir();
    EXPECT_TRUE(GetWindowLongA(janela->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const std::wstring pasta = vcl::Utf8ToWide(programa.Path()) + L"Cardápio 日本";
    const std::wstring imagem = L"\\" + vcl::Utf8ToWide(NomeDoAtendimento("www.example.com", 1, 1));
    ASSERT_TRUE(CreateDirectoryW(pasta.c_str(), nullptr));
    // The test folder's remover takes names of the ANSI code page only.
    const struct TRemover {
        const std::wstring& pasta;
        const std::wstring& imagem;
        ~TRemover() {
            DeleteFileW((pasta + imagem).c_str());
            RemoveDirectoryW(pasta.c_str());
        }
    } remover{pasta, imagem};
    ASSERT_TRUE(CopyFileW((vcl::Utf8ToWide(programa.Path()) + L"QRCodes" + imagem).c_str(),
                          (pasta + imagem).c_str(), TRUE));
    PostMessageW(janela->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(Soltura({pasta})), 0);
    EsperarLeitura();
    EXPECT_EQ(TextoLargoDaJanela(janela->edPasta->Handle()), pasta);
    EXPECT_EQ(janela->edPasta->Text(), vcl::WideToUtf8(pasta));
    EXPECT_EQ(janela->lblContagem->Caption(), "1 cartão em 1 página");
}

TEST_F(TesteDaJanelaDaFolha, AFileDroppedOnTheWindowNamesItsFolder) {
    Lote(1, 2);
    Abrir(programa.Path());
    const std::string imagem =
        programa.Path() + "QRCodes\\" + NomeDoAtendimento("www.example.com", 1, 1);
    PostMessageW(janela->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(Soltura({vcl::Utf8ToWide(imagem)})), 0);
    EsperarLeitura();
    EXPECT_EQ(janela->edPasta->Text(), programa.Path() + "QRCodes\\");
    EXPECT_EQ(janela->lblContagem->Caption(), "2 cartões em 1 página");
}

// ---------------------------------------------------------------- a large folder

// A batch large enough that its reading outlasts the window's first steps,
// written once for all the tests that read it.
const std::string& PastaGrande() {
    static const testing_files::TTempFolder programa("folha-janela-grande");
    static const std::string pasta = [] {
        TInMemoryWindow(programa.Path()).RunBatch(1, 1, 2000);
        return programa.Path() + "QRCodes";
    }();
    return pasta;
}

class TesteDaLeituraDaPasta : public TesteDaJanelaDaFolha {
protected:
    // The window shown over the large folder, its reading under way.
    void AbrirSemEsperar() {
        janela->Iniciar(programa.Path(), PastaGrande());
        janela->Show();
        Pump();
        ASSERT_TRUE(janela->Lendo());
    }
};

TEST_F(TesteDaLeituraDaPasta, TheWindowPaintsAndTellsTheProgressWhileALargeFolderIsRead) {
    AbrirSemEsperar();
    // Painted, nothing left to paint, while the reading goes on.
    EXPECT_TRUE(IsWindowVisible(janela->Handle()));
    EXPECT_FALSE(GetUpdateRect(janela->Handle(), nullptr, FALSE));
    EXPECT_TRUE(IsWindowVisible(janela->pbLeitura->Handle()));
    EXPECT_TRUE(IsWindowVisible(janela->btnCancelar->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->btnImprimir->Handle()));
    // Enter makes no sheet of a folder still being read.
    PressKey(VK_RETURN);
    std::vector<std::string> progresso;
    std::vector<int> posicoes;
    while (janela->Lendo()) {
        const std::string texto = janela->lblProgresso->Caption();
        if (progresso.empty() || progresso.back() != texto) {
            progresso.push_back(texto);
            posicoes.push_back(janela->pbLeitura->Position());
        }
        PumpFor(5);
    }
    ASSERT_GE(progresso.size(), 3u);
    for (std::size_t i = 1; i < progresso.size(); ++i) {
        EXPECT_THAT(progresso[i], testing::AnyOf(StartsWith("Lendo "), StartsWith("Conferindo ")));
        EXPECT_THAT(progresso[i], testing::EndsWith(" de 2.000"));
        EXPECT_GE(posicoes[i], posicoes[i - 1]);
    }
    EXPECT_GT(posicoes.back(), posicoes[1]);
    EXPECT_EQ(janela->Cartoes().size(), 2000u);
    EXPECT_EQ(janela->lblContagem->Caption(), "2000 cartões em 100 páginas");
    EXPECT_EQ(janela->lblProgresso->Caption(), "");
    EXPECT_FALSE(IsWindowVisible(janela->pbLeitura->Handle()));
    EXPECT_FALSE(IsWindowVisible(janela->btnCancelar->Handle()));
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_TRUE(IsWindowEnabled(janela->btnImprimir->Handle()));
    EXPECT_FALSE(Exists(Pdf()));
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// The first page's cards are read and checked before the rest: that page is
// drawn while the others are read, and nothing is made of it.
TEST_F(TesteDaLeituraDaPasta, TheFirstPageIsShownBeforeTheWholeFolderIsRead) {
    AbrirSemEsperar();
    while (janela->Lendo() && janela->Cartoes().empty())
        PumpFor(1);
    ASSERT_TRUE(janela->Lendo());
    // As many as a page of cards without texts holds, at least the page's.
    ASSERT_TRUE(janela->Layout());
    const std::size_t primeiros = janela->Cartoes().size();
    EXPECT_GE(primeiros, static_cast<std::size_t>(janela->Layout()->CartoesPorPagina()));
    EXPECT_LT(primeiros, 100u);
    EXPECT_EQ(janela->Cartoes().front().nome.atendimento, 1);
    EXPECT_EQ(janela->Cartoes().back().nome.atendimento, static_cast<std::int32_t>(primeiros));
    EXPECT_EQ(janela->Cartoes().back().endereco.texto,
              UrlDoAtendimento("www.example.com", "8682", 1, static_cast<int>(primeiros)));
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 1");
    EXPECT_FALSE(IsWindowEnabled(janela->btnProximaPagina->Handle()));
    EXPECT_EQ(janela->lblContagem->Caption(), "lendo…");
    EXPECT_EQ(janela->lblAviso->Caption(), "");
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->btnImprimir->Handle()));
    EsperarLeitura();
    EXPECT_EQ(janela->Cartoes().size(), 2000u);
    EXPECT_EQ(janela->lblPagina->Caption(), "Página 1 de 100");
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
}

// A card past the first page that is refused ends the reading as the note,
// the first page's cards dropped.
TEST_F(TesteDaJanelaDaFolha, ARefusalPastTheFirstPageEndsAsTheNote) {
    Lote(1, 45);
    CartaoDeOutraPorta(40);
    Abrir();
    EXPECT_THAT(janela->lblAviso->Caption(), HasSubstr("tem outra porta"));
    EXPECT_THAT(janela->lblAviso->Caption(),
                HasSubstr(NomeDoAtendimento("www.example.com", 1, 40)));
    EXPECT_THAT(janela->Cartoes(), IsEmpty());
    EXPECT_EQ(janela->lblEndereco->Caption(), "");
    EXPECT_EQ(janela->lblContagem->Caption(), "0 cartões em 0 páginas");
    EXPECT_FALSE(IsWindowEnabled(janela->btnImprimir->Handle()));
}

TEST_F(TesteDaLeituraDaPasta, CancelarStopsTheReadingSaysSoAndMakesNoSheet) {
    AbrirSemEsperar();
    SendMessageW(janela->btnCancelar->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(janela->Lendo());
    PumpFor(300);
    EXPECT_THAT(janela->lblAviso->Caption(), HasSubstr("cancelada"));
    EXPECT_THAT(janela->Cartoes(), IsEmpty());
    EXPECT_FALSE(IsWindowVisible(janela->btnCancelar->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
    EXPECT_FALSE(IsWindowEnabled(janela->btnImprimir->Handle()));
    PressKey(VK_RETURN);
    EXPECT_FALSE(Exists(programa.Path() + "QRCodes.pdf"));
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

TEST_F(TesteDaLeituraDaPasta, AnotherFolderMidReadGivesThatFoldersCards) {
    Lote(1, 3);
    AbrirSemEsperar();
    Digitar(*janela->edPasta, programa.Path() + "QRCodes");
    PressKey(VK_RETURN);
    EsperarLeitura();
    // Whatever the first reading had posted is dropped.
    PumpFor(300);
    EXPECT_EQ(janela->Cartoes().size(), 3u);
    EXPECT_EQ(janela->lblContagem->Caption(), "3 cartões em 1 página");
    EXPECT_TRUE(IsWindowEnabled(janela->btnGerarPdf->Handle()));
}

TEST_F(TesteDaLeituraDaPasta, ClosingTheWindowStopsTheReading) {
    AbrirSemEsperar();
    SendMessageW(janela->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(janela->Lendo());
}

// ---------------------------------------------------------------- remembered choices

// The free sheet's size and marks are its own: choosing a label sheet, which
// decides them, neither loses them in the window nor in the ini.
TEST_F(TesteDaJanelaDaFolha, EachSheetKeepsItsOwnValuesAcrossAModelChangeAndARestart) {
    Abrir();
    Digitar(*janela->edSimbolo, "40");
    SendMessageA(janela->chkMarcas->Handle(), BM_CLICK, 0, 0);
    Pump();
    EscolherModelo(IndiceDoModelo("pimaco-6180"));
    Digitar(*janela->speInicio, "5");
    EXPECT_EQ(janela->edSimbolo->Text(), "40");
    EXPECT_FALSE(janela->chkMarcas->Checked());
    SendMessageA(janela->Handle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_THAT(ReadFileText(Ini()),
                HasSubstr("modelo=pimaco-6180\r\nsimbolo=40\r\nmarcas=nao\r\n"));

    vcl::Application->DestroyMainForm();
    vcl::Application->ResetTerminated();
    janela = &vcl::Application->CreateForm<T_fmFolha>();
    Abrir();
    EXPECT_EQ(janela->cbModelo->ItemIndex(), IndiceDoModelo("pimaco-6180"));
    // The first label belongs to one sheet's run.
    EXPECT_EQ(janela->speInicio->Text(), "1");
    EscolherModelo(0);
    ASSERT_TRUE(janela->Layout().has_value());
    EXPECT_EQ(janela->Layout()->Opcoes().simboloMm, 40);
    EXPECT_FALSE(janela->Layout()->Opcoes().marcasDeCorte);
    // A value the option refuses keeps the one kept before.
    Digitar(*janela->edSimbolo, "4000");
    SendMessageA(janela->Handle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_THAT(ReadFileText(Ini()), HasSubstr("simbolo=40\r\n"));
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

TEST_F(TesteDaJanelaDaFolha, ClosingKeepsTheChoicesForTheNextStart) {
    Abrir();
    EscolherModelo(1);
    Digitar(*janela->edSimbolo, "40,5");
    Digitar(*janela->edLegenda, "Mesa {atendimento} · {dominio}");
    // The marks are on by default, so one click turns them off.
    SendMessageA(janela->chkMarcas->Handle(), BM_CLICK, 0, 0);
    Digitar(*janela->edDeslocamentoY, "-2");
    // The settings are written while this message is handled, before the form acts on the close.
    SendMessageA(janela->Handle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(Exists(Ini()));

    // A second start within one process: the old window must be gone and the terminated flag
    // cleared before another is created. The fixture's pointer then moves to the new window.
    vcl::Application->DestroyMainForm();
    vcl::Application->ResetTerminated();
    janela = &vcl::Application->CreateForm<T_fmFolha>();
    Abrir();
    EXPECT_EQ(janela->cbModelo->ItemIndex(), 1);
    EXPECT_EQ(janela->edSimbolo->Text(), "40,5");
    EXPECT_EQ(janela->edLegenda->Text(), "Mesa {atendimento} · {dominio}");
    EXPECT_FALSE(janela->chkMarcas->Checked());
    // Left alone in the first run, so it must come back as the default and not take the other
    // offset's value.
    EXPECT_EQ(janela->edDeslocamentoX->Text(), "0");
    EXPECT_EQ(janela->edDeslocamentoY->Text(), "-2");
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

TEST_F(TesteDaJanelaDaFolha, ABrokenSettingsFileGivesTheDefaultsWithoutABox) {
    // Each line fails in its own way: a size out of range, a word that is neither yes nor no, a
    // number too large for a double, an unknown placeholder. The last line is valid, which shows
    // that one bad value does not discard the rest.
    static const char kQuebrado[] = "\xFF\xFE\x00garbage\r\n[Folha]\r\nsimbolo=500\r\n"
                                    "marcas=talvez\r\ndeslocamento-x=1e400\r\nlegenda={x}\r\n"
                                    "deslocamento-y=3\r\n";
    // The explicit length keeps the null character inside the text, where a plain string
    // conversion would stop, and leaves out only the terminator.
    WriteFileText(Ini(), std::string(kQuebrado, sizeof kQuebrado - 1));
    Abrir();
    EXPECT_EQ(janela->edSimbolo->Text(), "30");
    EXPECT_TRUE(janela->chkMarcas->Checked());
    EXPECT_EQ(janela->edDeslocamentoX->Text(), "0");
    EXPECT_EQ(janela->edLegenda->Text(), TOpcoesDaFolha().legenda);
    // The one readable line is taken.
    EXPECT_EQ(janela->edDeslocamentoY->Text(), "3");
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

TEST_F(TesteDaJanelaDaFolha, AFolderThatCannotBeWrittenOnlyForgetsTheChoices) {
    // A folder under the settings file's name: it cannot be replaced.
    ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
    Abrir();
    Digitar(*janela->edSimbolo, "50");
    SendMessageA(janela->Handle(), WM_CLOSE, 0, 0);
    Pump();
    // The failed save must neither keep the window open nor show a box.
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_THAT(caixas.boxes, IsEmpty());
}

// ---------------------------------------------------------------- the program file

struct TJanelaDoProcesso {
    // Set by the caller: the process whose window is wanted.
    DWORD processo = 0;
    // Filled in by the search; null while nothing has been found.
    HWND janela = nullptr;
};

// Called by EnumWindows for each top-level window: TRUE goes on to the next, FALSE ends the
// search. Hidden windows and those with an owner are passed over, which leaves the program's main
// window.
BOOL CALLBACK GuardarJanelaDoProcesso(HWND janela, LPARAM dados) {
    auto* procura = reinterpret_cast<TJanelaDoProcesso*>(dados);
    DWORD processo = 0;
    GetWindowThreadProcessId(janela, &processo);
    if (processo != procura->processo || !IsWindowVisible(janela) || GetParent(janela) != nullptr)
        return TRUE;
    procura->janela = janela;
    return FALSE;
}

// mesavia-folha.exe copied with the decoder and the encoder it imports
// (zbar.dll, zint.dll) into a
// program folder of its own, started with that command line; its window is
// closed as the operator closes it.
TEST(ProgramaDaFolha, WithNoArgumentOpensItsWindowAndClosingItEndsWithExitCodeZero) {
    const TTempFolder programa("folha-programa");
    const std::string exe = programa.File("mesavia-folha.exe");
    for (const char* arquivo : {"mesavia-folha.exe", "zbar.dll", "zint.dll"})
        ASSERT_TRUE(CopyFileA((vcl::ExtractFilePath(vcl::ProgramFileName()) + arquivo).c_str(),
                              programa.File(arquivo).c_str(), TRUE));
    std::string linha = "\"" + exe + "\"";
    STARTUPINFOA inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION processo{};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &inicio, &processo));
    const vcl::TScopedKernelHandle processoRetido(processo.hProcess), fioRetido(processo.hThread);
    TJanelaDoProcesso procura{processo.dwProcessId};
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (procura.janela == nullptr && std::chrono::steady_clock::now() < limite &&
           WaitForSingleObject(processo.hProcess, 100) == WAIT_TIMEOUT)
        EnumWindows(GuardarJanelaDoProcesso, reinterpret_cast<LPARAM>(&procura));
    ASSERT_NE(procura.janela, nullptr) << "no window";
    EXPECT_EQ(TextoLargoDaJanela(procura.janela), L"Mesavia 1.0 - Folha de impressão");
    PostMessageA(procura.janela, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(processo.hProcess, 60000), WAIT_OBJECT_0);
    DWORD codigo = 99;
    GetExitCodeProcess(processo.hProcess, &codigo);
    EXPECT_EQ(codigo, 0u);
    // The choices of the run are kept beside the program.
    EXPECT_TRUE(Exists(programa.File("mesavia-folha.ini")));
}

} // namespace

namespace {

// ---------------------------------------------------------------- printing

// The print dialog as the operator answers it: this build's queue (none:
// cancelled), what it was asked for recorded.
class TDialogoGravado {
public:
    std::optional<testing_files::TTestPrintQueue> fila;
    int copias = 1;
    HWND dono = nullptr;
    int paginas = 0;

private:
    TTrocaDoDialogoDeImpressao troca_{
        [this](HWND donoDoDialogo, TPagina pagina,
               int paginasDaFolha) -> std::optional<TImpressoraEscolhida> {
            dono = donoDoDialogo;
            paginas = paginasDaFolha;
            if (!fila)
                return std::nullopt;
            return TImpressoraEscolhida{
                fila->name, AbrirImpressora(fila->name, pagina), {0, paginasDaFolha - 1, copias}};
        }};
};

// The pages of a job's PDF as the spooler's PDF writer lists them.
int PaginasDoTrabalho(const std::string& pdf) {
    const std::string texto = ReadFileText(pdf);
    int paginas = 0;
    for (std::size_t i = texto.find("/Type/Page"); i != std::string::npos;
         i = texto.find("/Type/Page", i + 1))
        paginas += texto.compare(i, 11, "/Type/Pages") != 0;
    return paginas;
}

TEST_F(TesteDaJanelaDaFolha, ImprimirPrintsTheCopiesOnThePrinterTheDialogChooses) {
    TDialogoGravado dialogo;
    dialogo.fila = testing_files::TestPrintQueue("");
    if (!dialogo.fila)
        GTEST_SKIP() << "no print queue of this build: CUPS could not run here";
    dialogo.copias = 2;
    Lote(1, 4);
    Abrir();
    ASSERT_TRUE(janela->btnImprimir->Enabled());
    SendMessageA(janela->btnImprimir->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(dialogo.dono, janela->Handle());
    EXPECT_EQ(dialogo.paginas, 1);
    ASSERT_EQ(caixas.boxes.size(), 1u);
    EXPECT_EQ(caixas.boxes[0].text,
              "Folha enviada para a impressora " + dialogo.fila->name + ": 4 cartões em 1 página.");
    const auto trabalho = testing_files::PrintedJob(*dialogo.fila);
    ASSERT_TRUE(trabalho);
    EXPECT_EQ(PaginasDoTrabalho(*trabalho), 2);
    // The window prints; it writes no PDF.
    EXPECT_FALSE(Exists(Pdf()));
}

TEST_F(TesteDaJanelaDaFolha, APrinterWhoseMarginReachesTheInkIsToldAndNothingIsPrinted) {
    TDialogoGravado dialogo;
    dialogo.fila = testing_files::TestPrintQueue("-margens");
    if (!dialogo.fila)
        GTEST_SKIP() << "no print queue of this build: CUPS could not run here";
    Lote(1, 4);
    Abrir();
    SendMessageA(janela->btnImprimir->Handle(), BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(caixas.boxes.size(), 1u);
    EXPECT_EQ(caixas.boxes[0].kind, vcl::TMessageBoxKind::ErrorBox);
    EXPECT_THAT(caixas.boxes[0].text,
                StartsWith("A impressora \"" + dialogo.fila->name +
                           "\" não imprime a menos de 20,1 mm da borda esquerda do papel"));
    // Cancelled, the dialog prints nothing and says nothing.
    dialogo.fila.reset();
    SendMessageA(janela->btnImprimir->Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(caixas.boxes.size(), 1u);
}

// A visible dialog of the thread, kept in *achado.
BOOL CALLBACK AcharDialogo(HWND janela, LPARAM achado) {
    char classe[16] = {};
    GetClassNameA(janela, classe, sizeof classe);
    if (!IsWindowVisible(janela) || std::string(classe) != "#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(achado) = janela;
    return FALSE;
}

// The system's dialog itself, answered with OK as an operator would (its
// printer the one it shows first): what it gives back is a printer the system
// lists, its device context on the sheet's paper, every page, one copy.
TEST(DialogoDeImpressao, TheSystemsDialogGivesThePrinterOnTheSheetsPaper) {
    if (!testing_files::TestPrintQueue(""))
        GTEST_SKIP() << "no print queue of this build: CUPS could not run here";
    TTestApplication aplicacao;
    T_fmFolha& dono = vcl::Application->CreateForm<T_fmFolha>();
    dono.Show();
    Pump();
    std::atomic<bool> fim = false;
    std::wstring titulo;
    std::thread operador([&] {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fim && std::chrono::steady_clock::now() < limite) {
            HWND dialogo = nullptr;
            EnumThreadWindows(GetWindowThreadProcessId(dono.Handle(), nullptr), AcharDialogo,
                              reinterpret_cast<LPARAM>(&dialogo));
            if (dialogo != nullptr) {
                titulo = TextoLargoDaJanela(dialogo);
                EXPECT_EQ(GetWindow(dialogo, GW_OWNER), dono.Handle());
                PostMessageW(dialogo, WM_COMMAND, IDOK, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::optional<TImpressoraEscolhida> escolhida;
    try {
        escolhida = EscolherImpressora(dono.Handle(), TPagina::Carta, 3);
    } catch (const vcl::Exception& erro) {
        ADD_FAILURE() << erro.Message();
    }
    fim = true;
    operador.join();
    EXPECT_FALSE(titulo.empty()) << "no dialog was shown";
    ASSERT_TRUE(escolhida);
    const std::vector<std::string> impressoras = Impressoras();
    EXPECT_NE(std::find(impressoras.begin(), impressoras.end(), escolhida->nome), impressoras.end())
        << escolhida->nome;
    ASSERT_TRUE(escolhida->dc);
    const TPapelDaImpressora papel = PapelDaImpressora(escolhida->dc.Get());
    EXPECT_NEAR(papel.larguraMm, 215.9, 0.5);
    EXPECT_NEAR(papel.alturaMm, 279.4, 0.5);
    EXPECT_EQ(escolhida->paginas.primeira, 0);
    EXPECT_EQ(escolhida->paginas.ultima, 2);
    EXPECT_EQ(escolhida->paginas.copias, 1);
}

} // namespace
