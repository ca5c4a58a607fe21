/*
 * Checks the program's real main window from the outside: it sends clicks and keys, then compares
 * what the window handles, the symbol object and the written image files hold. gtest builds the
 * fixture anew for each test, so each starts from a new window, with message boxes and shell calls
 * recorded so that nothing waits for a person. The batch fixtures build on that one:
 * LoteNaJanelaPrincipal moves the output to a temporary folder, and AndamentoNaJanelaPrincipal
 * also watches the progress display. A button click is normally sent, not posted, so its whole run
 * is over when the next line looks at the results. Cases that need a link, a full disk or a
 * decoder take their folder from an environment variable and are skipped without it.
 */
#include "app/window/fmMain.h"

#include "atendimento/SimboloDaJanela.h"

#include "app/window/ProgressoNaJanela.h"
#include "funcoes2/funcoes2.h"
#include "tests/support/Files.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "tests/support/TRecordingTaskbar.h"
#include "tests/support/WholeFiles.h"
#include "vcl/core/AppState.h"
#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/BusyPointer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testing::ElementsAre;
using vcl::TMessageBoxKind;
using vcl::TModalResult;
using namespace testing_files;

// Expected both as the window's caption and as the caption of its message boxes.
const char* const kTitulo = "Orvandel - Brisolt - Mesavia 1.0";
// Ends in a backslash, so a file name can be appended directly; the program folder put before it
// must end in one too.
const char* const kPastaDeSaida = "QRCodes\\";

// The window as the program makes it, shown, with the boxes recorded and the
// shell's opener recorded instead of opening a file browser.
class TesteDaJanelaPrincipal : public testing::Test {
protected:
    // The title is set before the window is created, and the pump handles the messages that
    // showing it left in the queue, so a test body starts with a settled window.
    TesteDaJanelaPrincipal() {
        vcl::Application->SetTitle(kTitulo);
        janela = &vcl::Application->CreateForm<T_fmMain>();
        janela->Show();
        Pump();
    }

    // The cast is to a reference: a component that has no window of its own throws std::bad_cast
    // here instead of giving a null handle.
    HWND JanelaDe(const char* name) const {
        return dynamic_cast<vcl::TWinControl&>(*janela->FindComponent(name)).Handle();
    }

    // Members are built in this order and before the constructor's body, so the application and
    // the recorders already stand when the window is created, and they go in reverse order.
    TTestApplication aplicacao;
    TRecordingMessageBoxes caixas;
    TRecordingShellOpener shell;
    // A short name for the recorder's own list, not a copy: it follows each later call. It must
    // stay declared after shell, which it refers to.
    std::vector<std::string>& abertas = shell.opened;
    // Not owned here: the application creates the window, and the fixture never deletes it.
    T_fmMain* janela = nullptr;
};

// ---------------------------------------------------------------- the window as stored

struct TLinhaDoComponente {
    // One expected component. Places are relative to the parent, and "_fmMain" as parent stands
    // for the window itself.
    const char* name;
    const char* className;
    const char* parent;
    int left, top, width, height; // width -1: a label sized to its text
    const char* text;
};

// The two group boxes share the corner 8, 8: the hidden one lies beneath the parameters. Accented
// letters are single bytes of the ANSI code page. Label6 has no row, because its wrapped text gets
// a test of its own.
const TLinhaDoComponente kComponentes[] = {
    {"GroupBox1", "TGroupBox", "_fmMain", 8, 8, 265, 361, "GroupBox1"},
    {"qrCode", "TZintBarcodeComponent", "GroupBox1", 30, 154, 204, 204, ""},
    {"memTexto", "TMemo", "GroupBox1", 16, 24, 234, 65, ""},
    {"btnGerar", "TButton", "GroupBox1", 16, 95, 106, 25, "Gerar Imagem"},
    {"btnLer", "TButton", "GroupBox1", 128, 95, 106, 25, "Ler Imagem"},
    {"cbTipo", "TComboBox", "GroupBox1", 16, 126, 233, 22, "QRCODE"},
    {"GroupBox2", "TGroupBox", "_fmMain", 8, 8, 426, 361, "Par\xE2metros"},
    {"Label1", "TLabel", "GroupBox2", 16, 29, -1, 13,
     "Dom\xEDnio do Estabelecimento (ex.: www.example.com)"},
    {"Label7", "TLabel", "GroupBox2", 335, 29, -1, 13, "Porta"},
    {"edDominio", "TEdit", "GroupBox2", 16, 48, 313, 21, "www.example.com"},
    {"edPorta", "TEdit", "GroupBox2", 335, 48, 80, 21, "8682"},
    {"Label5", "TLabel", "GroupBox2", 16, 76, -1, 13, "Unidade:"},
    {"speUnidade", "TSpinEdit", "GroupBox2", 16, 95, 121, 22, "1"},
    {"Label2", "TLabel", "GroupBox2", 16, 123, -1, 13, "Atendimento Inicial:"},
    {"Label3", "TLabel", "GroupBox2", 143, 123, -1, 13, "Atendimento Final:"},
    {"speAtIni", "TSpinEdit", "GroupBox2", 16, 142, 121, 22, "1"},
    {"speAtFim", "TSpinEdit", "GroupBox2", 143, 142, 121, 22, "1"},
    {"Label4", "TLabel", "GroupBox2", 16, 176, -1, 13,
     "Qtd. M\xE1xima de QRCodes a ser gerada por lote:"},
    {"speQtdMax", "TSpinEdit", "GroupBox2", 16, 195, 121, 22, "1000"},
    {"btnGerarLote", "TButton", "GroupBox2", 16, 232, 185, 25, "Gerar Lote"},
};

TEST_F(TesteDaJanelaPrincipal, EveryComponentHasItsKindPlaceSizeAndText) {
    for (const auto& row : kComponentes) {
        SCOPED_TRACE(row.name);
        // An unknown name or a component that is no control gives null, and the assertion below
        // then ends the whole test, so later rows go unchecked.
        auto* control = dynamic_cast<vcl::TControl*>(janela->FindComponent(row.name));
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->ClassName(), row.className);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), row.parent);
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        // For a label sized to its text the height is left out as well, since both depend on the
        // font; it just has to take up some width.
        if (row.width >= 0) {
            EXPECT_EQ(control->Width(), row.width);
            EXPECT_EQ(control->Height(), row.height);
        } else
            EXPECT_GT(control->Width(), 0);
        EXPECT_EQ(control->Text(), row.text);
        if (auto* windowed = dynamic_cast<vcl::TWinControl*>(control)) {
            // The window itself stands where the component says.
            RECT bounds{};
            GetWindowRect(windowed->Handle(), &bounds);
            // GetWindowRect answers in screen coordinates. They are mapped into the parent's
            // client area, where edDominio must stand at 16, 48 wherever the main window is. The
            // RECT is passed as its two corner points, hence the count of 2.
            MapWindowPoints(nullptr, control->Parent()->Handle(), reinterpret_cast<POINT*>(&bounds),
                            2);
            EXPECT_EQ(bounds.left, row.left);
            EXPECT_EQ(bounds.top, row.top);
            EXPECT_EQ(bounds.right - bounds.left, row.width);
            EXPECT_EQ(bounds.bottom - bounds.top, row.height);
        }
    }
}

TEST_F(TesteDaJanelaPrincipal, WindowHasItsFixedFrameSizeCaptionAndPlace) {
    HWND window = janela->Handle();
    EXPECT_EQ(WindowText(window), kTitulo);
    RECT client{};
    GetClientRect(window, &client);
    // The client area leaves out frame and caption, so these numbers hold whatever border widths
    // the system uses.
    EXPECT_EQ(client.right, 441);
    EXPECT_EQ(client.bottom, 378);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // Both sides are resolved to RGB first, because a system colour such as clBtnFace is an index
    // and not a colour value.
    EXPECT_EQ(vcl::ColorToRGB(janela->Color()), vcl::ColorToRGB(vcl::clBtnFace));
    EXPECT_EQ(janela->Font().name, "MS Sans Serif");
    // A negative height is the character height in pixels without the internal leading: 8 points
    // at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11.
    EXPECT_EQ(janela->Font().height, -11);
    RECT frame{};
    GetWindowRect(window, &frame);
    // Centred on the screen, with a tolerance of one pixel because the halves are whole-number
    // divisions that drop a remainder.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(TesteDaJanelaPrincipal, FieldsHoldTheirStoredDefaultsAndRanges) {
    // A minimum equal to the maximum, as the unit's 0 and 0, means no limit in a spin edit. That
    // is why the unit can hold 1 here and -5 in the decoder test.
    struct TFaixaDoCampo {
        vcl::TSpinEdit* field;
        std::int32_t value, minimum, maximum;
    } ranges[] = {{janela->speUnidade, 1, 0, 0},
                  {janela->speAtIni, 1, 1, 1000000},
                  {janela->speAtFim, 1, 1, 1000000},
                  {janela->speQtdMax, 1000, 1, 10000}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.field->Name());
        EXPECT_EQ(range.field->Value(), range.value);
        EXPECT_EQ(range.field->MinValue(), range.minimum);
        EXPECT_EQ(range.field->MaxValue(), range.maximum);
    }
    EXPECT_THAT(janela->cbTipo->Items(), ElementsAre("AZTEC", "QRCODE"));
    EXPECT_EQ(janela->cbTipo->ItemIndex(), 1);
    // The item height belongs to the fixed owner-drawn style checked next.
    EXPECT_EQ(SendMessageA(janela->cbTipo->Handle(), CB_GETITEMHEIGHT, 0, 0), 16);
    EXPECT_TRUE(GetWindowLongA(janela->cbTipo->Handle(), GWL_STYLE) & CBS_OWNERDRAWFIXED);
    // This limit holds for typing; text set by the program may be longer, as the event tests show.
    EXPECT_EQ(SendMessageA(janela->memTexto->Handle(), EM_GETLIMITTEXT, 0, 0), 255);
    EXPECT_TRUE(GetWindowLongA(janela->memTexto->Handle(), GWL_STYLE) & ES_MULTILINE);
}

TEST_F(TesteDaJanelaPrincipal, HiddenPanelIsNeverShownAndTheParametersAre) {
    // IsWindowVisible also looks at the parents, so hiding the panel is enough to make memTexto
    // count as invisible.
    EXPECT_FALSE(IsWindowVisible(janela->GroupBox1->Handle()));
    EXPECT_FALSE(IsWindowVisible(janela->memTexto->Handle()));
    EXPECT_TRUE(IsWindowVisible(janela->GroupBox2->Handle()));
    EXPECT_TRUE(IsWindowVisible(janela->edDominio->Handle()));
    // Every key of a full tab round leaves the panel hidden.
    for (int i = 0; i < 8; ++i)
        PressKey(VK_TAB);
    EXPECT_FALSE(IsWindowVisible(janela->GroupBox1->Handle()));
}

// The batch's repaint and refresh: what was uncovered or changed on screen
// (the window's margin, the parameters' panel, a field) is painted before the
// call returns.
TEST_F(TesteDaJanelaPrincipal, RepaintAndRefreshPaintWhatIsInvalidBeforeReturning) {
    // The calls go through the batch's interface, so the window's overrides are reached the way
    // GerarLote reaches them.
    TJanelaDoLote& janelaDoLote = *janela;
    const HWND invalid[] = {janela->Handle(), janela->GroupBox2->Handle(),
                            janela->edDominio->Handle()};
    for (void (TJanelaDoLote::*redraw)() : {&TJanelaDoLote::Repaint, &TJanelaDoLote::Refresh}) {
        for (HWND window : invalid)
            InvalidateRect(window, nullptr, TRUE);
        (janelaDoLote.*redraw)();
        // No messages are pumped between the redraw and this check: a pump would deliver the
        // pending paint messages itself and hide a redraw that does nothing. GetUpdateRect returns
        // zero once nothing is left to paint.
        for (HWND window : invalid)
            EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    }
}

TEST_F(TesteDaJanelaPrincipal, NoteIsFourLinesInMaroonWrappedWithinItsWidth) {
    // The literal is split after \xF5 because a hex escape takes in all hex digits that follow,
    // and the "e" of the next part would become one of them.
    EXPECT_EQ(
        janela->Label6->Caption(),
        "Obs.:\r\rOs QRCodes ser\xE3o gerados em uma pasta dentro da pasta aonde se encontra "
        "este execut\xE1vel.  O nome da pasta \xE9 QRCodes.\rUtilize as imagens QRCode geradas "
        "nesta pasta sobrepondo-as nos seus devidos lugares a serem utilizadas (cart\xF5"
        "es, crach\xE1s, porta guardanapos, etc...)");
    EXPECT_EQ(janela->Label6->Font().color, vcl::clMaroon);
    EXPECT_EQ(janela->Label1->Font().color, vcl::clWindowText);
    EXPECT_TRUE(janela->Label6->WordWrap());
    EXPECT_EQ(janela->Label6->Width(), 393);
    // Wrapped: more lines than the four of the text.
    EXPECT_GT(janela->Label6->Height(), 4 * 13);
}

TEST_F(TesteDaJanelaPrincipal, SymbolObjectHoldsTheStoredSettings) {
    const TZintBarcode& barcode = janela->Barcode();
    // The same object, not an equal one: what AtualizarCodigo writes through the control is what
    // the batch renders.
    EXPECT_EQ(&barcode, &janela->qrCode->Barcode());
    EXPECT_EQ(barcode.BarcodeType(), TZBType::tBARCODE_QRCODE);
    EXPECT_EQ(barcode.Data(), L"www.example.com");
    EXPECT_EQ(barcode.Scale(), 3.0f);
    // Height is not checked: the library writes the symbol's own height into
    // the record at every encoding.
    EXPECT_EQ(barcode.BorderWidth(), 0);
    // A default-built set is the empty one, so no output option may be on.
    EXPECT_EQ(barcode.OutputOptions(), TZBOutputOptions{});
    EXPECT_EQ(barcode.FGColor(), vcl::clBlack);
    EXPECT_EQ(barcode.BGColor(), vcl::clWhite);
    EXPECT_EQ(barcode.Option1(), -1);
    EXPECT_EQ(barcode.Option2(), 0);
    // 0, the library's own default: it chooses the QR Code mask pattern itself.
    EXPECT_EQ(barcode.Option3(), 0);
    EXPECT_EQ(barcode.Rotation(), TZBRotation::r0);
    EXPECT_TRUE(barcode.ShowHumanReadableText());
    EXPECT_FALSE(barcode.Stacked());
    EXPECT_EQ(barcode.Primary(), "");
    EXPECT_TRUE(janela->qrCode->Center());
    // The stored text has already been encoded and drawn at this point, before any event has run
    // in the test.
    EXPECT_FALSE(janela->qrCode->Picture().Empty());
    // The example domain is one value in its three places.
    EXPECT_EQ(janela->edDominio->Text(), "www.example.com");
    EXPECT_NE(janela->Label1->Caption().find("(ex.: www.example.com)"), std::string::npos);
}

// Code without the window (the sheet's check of every card) reads the same
// settings from the same description.
TEST_F(TesteDaJanelaPrincipal, TheDescriptionReadWithoutTheWindowGivesTheSameSymbolSettings) {
    // Gathers the settings into one comparable value. The symbol's height is left out, since
    // encoding overwrites it. A setting added to the test above belongs here too.
    const auto ajustes = [](const TZintBarcode& b) {
        return std::make_tuple(b.BarcodeType(), b.Data(), b.Scale(), b.BorderWidth(),
                               b.OutputOptions(), b.FGColor(), b.BGColor(), b.Option1(),
                               b.Option2(), b.Option3(), b.Rotation(), b.ShowHumanReadableText(),
                               b.Stacked(), b.Primary());
    };
    // A failure tells that some setting differs, but not which one.
    EXPECT_TRUE(ajustes(SimboloDaJanela()) == ajustes(janela->qrCode->Barcode()));
}

// ---------------------------------------------------------------- keyboard

TEST_F(TesteDaJanelaPrincipal, FocusStartsInTheDomainAndTabCyclesTheParameters) {
    EXPECT_EQ(GetFocus(), janela->edDominio->Handle());
    std::vector<std::string> visited;
    // Seven presses are one full round of the seven fields that take the focus, so the last one
    // must land on edDominio again.
    for (int i = 0; i < 7; ++i) {
        PressKey(VK_TAB);
        // Null when the focus is in no known control; the "?" then shows up in the list instead of
        // a crash.
        auto* focused = vcl::TWinControl::FromHandle(GetFocus());
        visited.push_back(focused != nullptr ? focused->Name() : "?");
    }
    // The round follows the tab order and not the places on screen: edPorta stands beside the
    // domain but is reached after the button.
    EXPECT_THAT(visited, ElementsAre("speUnidade", "speAtIni", "speAtFim", "speQtdMax",
                                     "btnGerarLote", "edPorta", "edDominio"));
}

// Enter in a number field is refused with the field's beep, as any control
// character but Enter is taken; the window has no default button, so Enter
// presses none: no batch starts.
TEST_F(TesteDaJanelaPrincipal, EnterInANumberFieldBeepsAndPressesNoButton) {
    int beeps = 0;
    // Counts the refusals in place of the audible beep until the end of the test.
    const vcl::TScopedRefusalBeep beep([&] { ++beeps; });
    for (vcl::TSpinEdit* field :
         {janela->speUnidade, janela->speAtIni, janela->speAtFim, janela->speQtdMax}) {
        SCOPED_TRACE(field->Name());
        const std::string text = field->Text();
        SetFocus(field->Handle());
        // Reset after the focus has moved, so that just the Enter key is counted.
        beeps = 0;
        PressKey(VK_RETURN);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(field->Text(), text);
        EXPECT_EQ(GetFocus(), field->Handle());
    }
    // A started batch would have shown its question or opened its folder; both lists empty means
    // that none ran.
    EXPECT_TRUE(caixas.boxes.empty());
    EXPECT_TRUE(abertas.empty());
}

// ---------------------------------------------------------------- events

TEST_F(TesteDaJanelaPrincipal, TextBoxChangeFiresOncePerDifferentTextAlsoWhenTheProgramSetsIt) {
    int changes = 0;
    auto original = janela->memTexto->OnChange;
    // The counter wraps the window's own handler and passes the event on, so the symbol is still
    // updated and can be checked beside the count.
    janela->memTexto->OnChange = [&](vcl::TPersistent* sender) {
        ++changes;
        original(sender);
    };
    janela->DefinirMemTexto("abc");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(janela->Barcode().Data(), L"abc");
    // Setting the text it already holds is no change, so the count stays at 1.
    janela->DefinirMemTexto("abc");
    EXPECT_EQ(changes, 1);
    // Puts the caret behind the three letters; typed elsewhere, the "d" would not give "abcd".
    SendMessageA(janela->memTexto->Handle(), EM_SETSEL, 3, 3);
    TypeText(janela->memTexto->Handle(), "d");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(janela->Barcode().Data(), L"abcd");
    // Text set by the program is not held to the typing limit.
    const std::string longText(400, 'x');
    janela->DefinirMemTexto(longText);
    EXPECT_EQ(janela->MemTexto(), longText);
    EXPECT_EQ(changes, 3);
}

// The hidden text box keeps its text in its object until someone reads the
// window: every reader sees the text set, and handing it over raises no
// second change event.
TEST_F(TesteDaJanelaPrincipal, HiddenTextBoxGivesEveryReaderTheTextSetAndChangesOncePerText) {
    int changes = 0;
    auto original = janela->memTexto->OnChange;
    janela->memTexto->OnChange = [&](vcl::TPersistent* sender) {
        ++changes;
        original(sender);
    };
    // The raw handle is kept so that the text can be read through window messages, past the
    // component's own Text.
    HWND memo = janela->memTexto->Handle();
    janela->DefinirMemTexto("http://a/1");
    EXPECT_EQ(janela->MemTexto(), "http://a/1");
    EXPECT_EQ(SendMessageA(memo, WM_GETTEXTLENGTH, 0, 0), 10);
    EXPECT_EQ(WindowText(memo), "http://a/1");
    janela->DefinirMemTexto("http://a/2");
    // Another thread's WM_GETTEXT, answered while this thread takes messages.
    char fromOtherThread[64] = {};
    bool answered = false;
    // A message sent from another thread is answered when the window's thread takes messages.
    // Joining at once would block that thread, and the reader would get nothing before its timeout
    // of 5000 ms.
    std::thread reader([&] {
        DWORD_PTR copied = 0;
        SendMessageTimeoutA(memo, WM_GETTEXT, sizeof fromOtherThread,
                            reinterpret_cast<LPARAM>(fromOtherThread), SMTO_NORMAL, 5000, &copied);
        answered = true;
    });
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps to zero in
    // between.
    while (!answered && GetTickCount() - start < 5000) {
        // Sleeps until a message arrives, but at most 10 ms, so that the loop also notices the
        // reader's end when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT | QS_SENDMESSAGE);
        Pump();
    }
    reader.join();
    EXPECT_STREQ(fromOtherThread, "http://a/2");
    EXPECT_EQ(janela->MemTexto(), "http://a/2");
    // Two texts were set, so two changes: the readings in between add none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(janela->Barcode().Data(), L"http://a/2");
}

// A single-line edit box, unlike the text box, announces WM_SETTEXT with
// EN_CHANGE: handing it its text is no change event either.
TEST_F(TesteDaJanelaPrincipal, HiddenEditBoxHandsItsTextOverWithoutASecondChange) {
    auto& edit = janela->CreateComponent<vcl::TEdit>();
    // A child of the hidden panel is hidden too, which puts this edit box in the same situation as
    // memTexto.
    edit.SetParent(janela->GroupBox1);
    int changes = 0;
    edit.OnChange = [&](vcl::TPersistent*) { ++changes; };
    edit.SetText("kept");
    // Read from the window first, since this is the reading that would raise a second change.
    EXPECT_EQ(WindowText(edit.Handle()), "kept");
    EXPECT_EQ(edit.Text(), "kept");
    EXPECT_EQ(changes, 1);
}

TEST_F(TesteDaJanelaPrincipal, TypingStopsAtTheTextBoxLimit) {
    HWND memo = janela->memTexto->Handle();
    janela->DefinirMemTexto(std::string(255, 'a'));
    // The text is already at the limit of 255. With the caret at its end, the typed letter would
    // have to lengthen it, and it is refused.
    SendMessageA(memo, EM_SETSEL, 255, 255);
    TypeText(memo, "b");
    EXPECT_EQ(janela->MemTexto(), std::string(255, 'a'));
}

TEST_F(TesteDaJanelaPrincipal, FailureOfTheTextBoxHandlerPassesOutOfTheSet) {
    // Gives the symbol a known good state to compare with after the failure.
    janela->DefinirMemTexto("ok");
    // Longer than any QR Code can hold: the library refuses it.
    EXPECT_THROW(janela->DefinirMemTexto(std::string(8000, '9')), vcl::Exception);
    // A QR Code holds 7089 digits at most, so 8000 cannot be encoded. The refused text does not
    // replace the data of the last accepted one.
    EXPECT_EQ(janela->Barcode().Data(), L"ok");
    // The exception went straight to the caller. An error box appears when a failure leaves a
    // handler that the message loop called, as in the btnGerar test below.
    EXPECT_TRUE(caixas.boxes.empty());
}

TEST_F(TesteDaJanelaPrincipal, TypeChoiceAppliesOnlyWhenTheUserPicks) {
    janela->DefinirMemTexto("hello");
    // Index 0 is "AZTEC", but choosing it from code raises no change event, so the symbol stays a
    // QR Code.
    janela->cbTipo->SetItemIndex(0);
    Pump();
    EXPECT_EQ(janela->Barcode().BarcodeType(), TZBType::tBARCODE_QRCODE);
    // Back to index 1, so that the Up key below really moves the choice, from 1 to 0.
    janela->cbTipo->SetItemIndex(1);
    // The user picks "AZTEC" with the keyboard.
    SendMessageA(janela->cbTipo->Handle(), WM_KEYDOWN, VK_UP, 1);
    Pump();
    EXPECT_EQ(janela->cbTipo->ItemIndex(), 0);
    EXPECT_EQ(janela->Barcode().BarcodeType(), TZBType::tBARCODE_AZTEC);
    EXPECT_EQ(janela->Barcode().Data(), L"hello");
}

TEST_F(TesteDaJanelaPrincipal, ReadButtonShowsTheDataInTheAnsiCodePage) {
    // Set on the symbol itself, past memTexto. The two accented letters exist in the ANSI code
    // page as E7 and E3; U+263A does not and becomes "?".
    janela->Barcode().SetData(L"a\u00E7\u00E3o \u263A");
    SendMessageA(janela->btnLer->Handle(), BM_CLICK, 0, 0);
    const auto shown = caixas.Of(TMessageBoxKind::PlainMessageBox);
    // An assertion, because the next lines index the first box.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "a\xE7\xE3o ?");
    EXPECT_EQ(shown[0].caption, kTitulo);
}

TEST_F(TesteDaJanelaPrincipal, HandlerFailureGoesToTheDefaultErrorBoxAndTheWindowGoesOn) {
    // memTexto is empty: AtualizarCodigo asks for a text, then cannot focus
    // the hidden text box.
    SendMessageA(janela->btnGerar->Handle(), BM_CLICK, 0, 0);
    // One click, two boxes: first the request for a text, then the error that leaves the handler
    // when the focus cannot be set.
    ASSERT_EQ(caixas.boxes.size(), 2u);
    EXPECT_EQ(caixas.boxes[0].kind, TMessageBoxKind::PlainMessageBox);
    EXPECT_EQ(caixas.boxes[0].text, "Entre com o texto do QRCode");
    EXPECT_EQ(caixas.boxes[1].kind, TMessageBoxKind::DefaultErrorBox);
    EXPECT_EQ(caixas.boxes[1].text, "Cannot focus a disabled or invisible window.");
    EXPECT_EQ(caixas.boxes[1].caption, kTitulo);
    // Called directly, the same failure reaches the caller as an exception, with no box.
    EXPECT_THROW(janela->FocarMemTexto(), vcl::EInvalidOperation);
    // Still live: another click is handled.
    SendMessageA(janela->btnLer->Handle(), BM_CLICK, 0, 0);
    // The third box is the one with which btnLer shows the data.
    EXPECT_EQ(caixas.boxes.size(), 3u);
    EXPECT_TRUE(IsWindowEnabled(janela->Handle()));
}

// ---------------------------------------------------------------- the batch

class LoteNaJanelaPrincipal : public TesteDaJanelaPrincipal {
protected:
    // Runs after the base fixture has made the window. From here on the batch writes below the
    // temporary folder and not beside the test program.
    LoteNaJanelaPrincipal() { janela->DefinirPastaDoPrograma(pastaDoPrograma.Path()); }

    std::string Imagem(int atendimento) const {
        return pastaDoPrograma.Path() + kPastaDeSaida +
               vcl::Format("www.example.com_U0000001A%07d.bmp", atendimento);
    }

    // Sets the fields as text; the batch reads them back as numbers through Value.
    void DefinirFaixa(const char* first, const char* last) {
        janela->speAtIni->SetText(first);
        janela->speAtFim->SetText(last);
    }

    TTempFolder pastaDoPrograma;
};

TEST_F(LoteNaJanelaPrincipal, GerarLoteWritesTheRangeAndOpensTheFolder) {
    DefinirFaixa("1", "3");
    caixas.confirmationAnswer = TModalResult::mrYes;
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(Exists(Imagem(n))) << n;
    EXPECT_THAT(abertas, ElementsAre(pastaDoPrograma.Path() + kPastaDeSaida));
    // The text box keeps the URL of the last number in the range. The port comes from the field's
    // stored default.
    EXPECT_EQ(janela->MemTexto(), "http://www.example.com:8682/mesavia.html?und=1&atd=3");
    EXPECT_EQ(janela->Barcode().Data(), L"http://www.example.com:8682/mesavia.html?und=1&atd=3");

    // Answered No, the images stay and the next run adds to them.
    DefinirFaixa("4", "4");
    caixas.confirmationAnswer = TModalResult::mrNo;
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(Exists(Imagem(1)));
    EXPECT_TRUE(Exists(Imagem(4)));
    // Answered Yes, the folder is cleared first.
    DefinirFaixa("5", "5");
    caixas.confirmationAnswer = TModalResult::mrYes;
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(Exists(Imagem(1)));
    EXPECT_TRUE(Exists(Imagem(5)));
    // Three runs, three questions and three openings: the recorders collect over the whole test.
    EXPECT_EQ(caixas.Of(TMessageBoxKind::ConfirmationBox).size(), 3u);
    EXPECT_EQ(abertas.size(), 3u);
}

TEST_F(LoteNaJanelaPrincipal, ClosingDuringABatchLetsItFinishThenEndsTheLoop) {
    DefinirFaixa("1", "6");
    caixas.confirmationAnswer = TModalResult::mrYes;
    // The user closes the window as soon as the run has begun.
    caixas.onShow = [this](const vcl::TMessageBox&) {
        // Posted, not sent: the close waits in the queue and is taken while the batch is already
        // under way.
        PostMessageA(janela->Handle(), WM_CLOSE, 0, 0);
    };
    // Stays -1 if the folder is never opened, which tells that case from an opening with 0 images
    // present.
    int imagesWhenOpened = -1;
    // Counts the images at the moment the batch opens the folder, its last step, so 6 proves that
    // the close cut nothing short. ShellExecute reports success with a value above 32, hence the
    // 33.
    TTrocaDoExecutorNoShell countingShell{[&](HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
        imagesWhenOpened = 0;
        for (int n = 1; n <= 6; ++n)
            imagesWhenOpened += Exists(Imagem(n)) ? 1 : 0;
        return reinterpret_cast<HINSTANCE>(33);
    }};
    // Posted so that the click is handled inside Run's message loop below, as a user's click would
    // be.
    PostMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    vcl::Application->Run(); // returns once the run is over and the close is taken
    EXPECT_EQ(imagesWhenOpened, 6);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(IsWindow(janela->Handle())); // not destroyed under the batch
}

TEST_F(LoteNaJanelaPrincipal, SecondPressDuringARunIsIgnored) {
    DefinirFaixa("1", "2");
    caixas.confirmationAnswer = TModalResult::mrYes;
    // Presses the button again while the question of the first run is up. The inner click is
    // handled in full before the question returns, so an accepted one would show a second question
    // at once.
    caixas.onShow = [this](const vcl::TMessageBox&) {
        SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    };
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(caixas.Of(TMessageBoxKind::ConfirmationBox).size(), 1u);
    EXPECT_TRUE(Exists(Imagem(2)));
    EXPECT_EQ(abertas.size(), 1u);
}

// One way in which the output folder or the domain can get in the way of a run, with the outcome
// expected of it.
struct TCasoDaSeguranca {
    const char* name;
    const char* dominio;
    bool linkInTheFolder; // the program folder is the host's, with a link in QRCodes
    bool onAFullDisk;     // the program folder is on a real disk that is full
    // May hold "%s", which the test fills with the image's full path.
    const char* box;      // the default error box's text; null: none
};

// Joins the batch fixture with the case, so each case gets its own window and temporary folder.
class SegurancaDosDados : public LoteNaJanelaPrincipal,
                          public testing::WithParamInterface<TCasoDaSeguranca> {};

// Gerar Lote pressed with Yes: a link in the output folder keeps its target, a
// device name and a full disk end the run with their box, and no file under
// an image's name is anything but a whole image. The full disk is a small
// file system that a host-side step mounted (MESAVIA_FULL_DISK_DIR: the
// gui_full_disk test), filled up before the run.
TEST_P(SegurancaDosDados, GerarLoteKeepsWhatIsNotItsOwnAndWritesOnlyWholeImages) {
    const TCasoDaSeguranca& c = GetParam();
    std::string programa = pastaDoPrograma.Path();
    const std::optional<std::string> disk = EnvironmentFolder("MESAVIA_FULL_DISK_DIR");
    if (c.onAFullDisk) {
        if (!disk)
            GTEST_SKIP() << "MESAVIA_FULL_DISK_DIR is not set";
        // The folder is made before the disk is filled, as creating it could fail for lack of
        // space afterwards.
        programa = *disk + "gui\\";
        ASSERT_TRUE(CreateDirectoryA(programa.c_str(), nullptr));
        FillDiskLeaving(*disk, 0);
        janela->DefinirPastaDoPrograma(programa);
    }
    if (c.linkInTheFolder) {
        const char* base = std::getenv("MESAVIA_LINK_DIR");
        if (base == nullptr)
            GTEST_SKIP() << "MESAVIA_LINK_DIR is not set";
        programa = std::string(base) + "\\gui\\";
        janela->DefinirPastaDoPrograma(programa);
    }
    const std::string saida = programa + kPastaDeSaida;
    // The one image of the run, for unit 1 and number 1. It serves as a file to find or as part of
    // the error text.
    const std::string imagem = saida + c.dominio + "_U0000001A0000001.bmp";
    janela->edDominio->SetText(c.dominio);
    DefinirFaixa("1", "1");
    caixas.confirmationAnswer = TModalResult::mrYes;

    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    const auto errors = caixas.Of(TMessageBoxKind::DefaultErrorBox);
    if (c.box == nullptr) {
        EXPECT_TRUE(errors.empty());
        EXPECT_THAT(Listing(saida), testing::Contains(vcl::ExtractFileName(imagem)));
        EXPECT_THAT(abertas, ElementsAre(saida));
    } else {
        ASSERT_EQ(errors.size(), 1u);
        // With a text that has no "%s", such as the stream error, the path is simply not used.
        EXPECT_EQ(errors[0].text, vcl::Format(c.box, imagem.c_str()));
        // A failed run leaves no partly written image behind, and the folder is not opened either.
        EXPECT_THAT(Listing(saida), testing::IsEmpty());
        EXPECT_THAT(abertas, testing::IsEmpty());
    }
    if (c.linkInTheFolder) {
        // Clearing the folder may remove the link, but the file it points to, outside the folder,
        // must keep its content, while the ordinary old.bmp is gone.
        EXPECT_EQ(ReadFileText(std::string(std::getenv("MESAVIA_LINK_DIR")) + "\\outside\\gui.txt"),
                  "precious\n");
        EXPECT_FALSE(Exists(saida + "old.bmp"));
    }
    if (c.onAFullDisk) {
        // This folder lies outside the fixture's temporary one, so nobody else removes it. The
        // filler goes too, which gives the disk its space back.
        RemoveTree(programa);
        DeleteFileA((*disk + "filler.bin").c_str());
    }
}

// The cases keep a bare pointer to this text, so it has to be an object that lives as long as the
// tests. The reason is taken from the system's own message, so the expected text follows the
// system's language.
const std::string kCaixaDoDispositivo =
    "Cannot create file \"%s\". " + vcl::SysErrorMessageTrimmed(ERROR_INVALID_NAME) + ".";

// Windows goes by the part before the first dot, so an image name that starts with "nul." means
// the NUL device despite its .bmp ending. The case names become part of the test names, where
// gtest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SegurancaDosDados,
                         testing::Values(TCasoDaSeguranca{"LinkToAFileInTheOutputFolder",
                                                          "www.example.com", true, false, nullptr},
                                         TCasoDaSeguranca{"DeviceNameDomain", "nul.com.br", false,
                                                          false, kCaixaDoDispositivo.c_str()},
                                         TCasoDaSeguranca{"DiskFull", "www.example.com", false,
                                                          true, "Stream write error."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Images written from the real window, read back by a real decoder on the host.
TEST_F(TesteDaJanelaPrincipal, BatchImagesGoToTheDecoderCheck) {
    const char* decodeDir = std::getenv("MESAVIA_DECODE_DIR");
    if (decodeDir == nullptr)
        GTEST_SKIP() << "MESAVIA_DECODE_DIR is not set";
    const std::string programFolder = std::string(decodeDir) + "\\";
    CreateDirectoryA(decodeDir, nullptr);
    janela->DefinirPastaDoPrograma(programFolder);
    janela->edDominio->SetText("qr.example.org");
    // Without a port the URL must carry no ":" after the domain either.
    janela->edPorta->SetText("");
    // The sign does not count among the seven digits: -5 is written as "-0000005" in the name but
    // as plain "-5" in the URL.
    janela->speUnidade->SetText("-5");
    // The range crosses from three to four digits, so the padding in the names and the unpadded
    // numbers in the URLs both get exercised.
    janela->speAtIni->SetText("998");
    janela->speAtFim->SetText("1001");
    caixas.confirmationAnswer = TModalResult::mrYes;
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    // Opened as binary so that each line ends in a single "\n", with no carriage return added for
    // the reader on the host.
    std::ofstream manifest(programFolder + "expected.tsv", std::ios::binary);
    for (int n = 998; n <= 1001; ++n) {
        // Relative to the program folder and with a forward slash, as the path is also written to
        // the list that the host reads.
        const std::string file = vcl::Format("QRCodes/qr.example.org_U-0000005A%07d.bmp", n);
        EXPECT_TRUE(Exists(programFolder + file)) << file;
        // Each line pairs an image with the text it must decode to, separated by a tab.
        manifest << file << '\t'
                 << vcl::Format("http://qr.example.org/mesavia.html?und=-5&atd=%d", n) << '\n';
    }
}

// ---------------------------------------------------------------- a run shows it is moving

// A progress display of the window, watched: at each image the pointer that
// the window shows, asked as the system asks it.
class TProgressoObservado final : public TProgressoDoLote {
public:
    // Keeps a reference to the display it wraps, which therefore has to outlive it.
    TProgressoObservado(TProgressoDoLote& shown, HWND over) : mostrado_(shown), sobre_(over) {}

    void Iniciar(std::int64_t total) override { mostrado_.Iniciar(total); }
    void Avancar(std::int64_t done) override {
        // Passed on first, so the pointer is looked at in the state the display leaves it in after
        // the step.
        mostrado_.Avancar(done);
        ocupadoNosPassos.push_back(PonteiroOcupado(sobre_));
    }
    void Encerrar() noexcept override { mostrado_.Encerrar(); }

    static bool PonteiroOcupado(HWND window) {
        // Asks the window to choose its pointer as if the mouse moved over its client area, so the
        // result does not depend on where the real mouse is.
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // LoadCursor gives the same shared handle for a system pointer at each call, so comparing
        // handles is enough.
        return GetCursor() == LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_APPSTARTING));
    }

    // One entry for each call of Avancar, in order; its length is thus the number of steps
    // reported.
    std::vector<bool> ocupadoNosPassos;

private:
    TProgressoDoLote& mostrado_;
    HWND sobre_;
};

// The window's runs watched, shown by its own progress display or by one
// whose taskbar button is recorded and whose clock stands still.
class AndamentoNaJanelaPrincipal : public LoteNaJanelaPrincipal {
protected:
    // Takes the window's own display out and keeps it. The window has none until Observar puts the
    // watcher in, so nothing may run in between.
    AndamentoNaJanelaPrincipal() : proprio_(janela->TrocarProgressoDoLote(nullptr)) {
        Observar(*proprio_);
        caixas.confirmationAnswer = TModalResult::mrYes;
    }
    // Gives the window its own display back, which destroys the watcher while the display it
    // refers to still exists. The window would otherwise keep a watcher whose target has gone.
    ~AndamentoNaJanelaPrincipal() override { janela->TrocarProgressoDoLote(std::move(proprio_)); }

    void Observar(TProgressoDoLote& shown) {
        auto watched = std::make_unique<TProgressoObservado>(shown, JanelaDe("edDominio"));
        // The pointer is taken before ownership moves to the window and is valid until the next
        // exchange. A second call of Observar drops the earlier watcher and what it recorded.
        progresso = watched.get();
        janela->TrocarProgressoDoLote(std::move(watched));
    }

    TProgressoObservado* progresso = nullptr;
    TRecordingTaskbar barraDeTarefas;
    // At a clock fixed at 1000 the 100 ms between two values never pass, so the recorded calls do
    // not depend on the machine's speed. It must stay declared after barraDeTarefas, whose opener
    // it uses.
    TProgressoNaJanela gravado{barraDeTarefas.Opener(), [] { return std::uint64_t{1000}; }};

private:
    std::unique_ptr<TProgressoDoLote> proprio_;
};

TEST_F(AndamentoNaJanelaPrincipal, PointerIsBusyOverTheWindowWhileImagesAreMadeAndNotAfter) {
    DefinirFaixa("1", "3");
    EXPECT_FALSE(TProgressoObservado::PonteiroOcupado(JanelaDe("edDominio")));
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    // Three images, three steps, and the pointer is busy at each of them.
    EXPECT_THAT(progresso->ocupadoNosPassos, ElementsAre(true, true, true));
    EXPECT_FALSE(vcl::BusyPointer());
    EXPECT_FALSE(TProgressoObservado::PonteiroOcupado(JanelaDe("edDominio")));
    EXPECT_EQ(abertas.size(), 1u);
}

// The clearing that the question's Yes starts is the progress's first part:
// the pointer is busy from its first entry, and the taskbar counts its
// entries before the images.
TEST_F(AndamentoNaJanelaPrincipal, ClearingIsTheFirstPartOfTheProgress) {
    Observar(gravado);
    const std::string saida = pastaDoPrograma.Path() + kPastaDeSaida;
    // The folder and its two files exist before the run, so that there is something to clear.
    ASSERT_TRUE(CreateDirectoryA(saida.c_str(), nullptr));
    WriteFileText(saida + "old1.bmp", "old");
    WriteFileText(saida + "old2.bmp", "old");
    DefinirFaixa("1", "2");
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    EXPECT_THAT(progresso->ocupadoNosPassos, ElementsAre(true, true, true, true));
    // The total counts both parts: 2 old files to remove and 2 images to make.
    EXPECT_EQ(barraDeTarefas.calls.front(), "0 of 4, busy");
    EXPECT_FALSE(vcl::BusyPointer());
    EXPECT_THAT(Listing(saida), ElementsAre("www.example.com_U0000001A0000001.bmp",
                                            "www.example.com_U0000001A0000002.bmp"));
}

TEST_F(AndamentoNaJanelaPrincipal, PointerAndTaskbarProgressEndWhenTheRunFails) {
    Observar(gravado);
    DefinirFaixa("1", "3");
    // Windows allows no "*" in a file name, so the first image already fails and no step is
    // completed.
    janela->edDominio->SetText("a*b");
    SendMessageA(janela->btnGerarLote->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(caixas.Of(TMessageBoxKind::DefaultErrorBox).size(), 1u);
    // The button goes from its opening value straight to being removed. The second entry still
    // says busy: the progress is taken off the button before the pointer is released.
    EXPECT_THAT(barraDeTarefas.calls, ElementsAre("0 of 3, busy", "no progress, busy"));
    EXPECT_FALSE(vcl::BusyPointer());
    EXPECT_FALSE(TProgressoObservado::PonteiroOcupado(JanelaDe("edDominio")));
}

} // namespace
