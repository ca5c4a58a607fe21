/*
 * Drives real number fields in a shown form through focus changes, key presses and mouse messages,
 * then compares the window text, the value read from it and the number of refusal beeps. The
 * fixture builds three fields that differ in their bounds, plus an edit box whose only part is to
 * take the focus away. Typing cases run from a table; pasting, arrow keys and the spin buttons
 * have tests of their own. The repeat test depends on real time, since its timer messages arrive
 * only while messages are pumped.
 */
#include "vcl/window/Spin.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/window/Forms.h"
#include "vcl/window/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

// A shown form with number fields of three kinds of bounds (as the main
// window has them) and an edit box that takes the focus when a field is left.
class SpinEditTest : public testing::Test {
protected:
    SpinEditTest() {
        form.SetBounds(0, 0, 300, 200);
        other.SetParent(&form);
        other.SetBounds(150, 16, 80, 21);
        form.Show();
        Pump();
    }

    vcl::TSpinEdit& Field(const std::string& name) {
        if (name == "range")
            return range;
        if (name == "small")
            return small;
        return unbounded;
    }

    // Members are built in this order, and form has to exist before NewField creates the fields in
    // it.
    TTestApplication application;
    vcl::TForm form{nullptr};
    vcl::TSpinEdit& range = NewField(16, 1, 1000000, 1);
    vcl::TSpinEdit& small = NewField(48, 1, 10000, 1000);
    vcl::TSpinEdit& unbounded = NewField(80, 0, 0, 1); // MinValue = MaxValue: no bounds
    vcl::TEdit& other = form.CreateComponent<vcl::TEdit>();

private:
    vcl::TSpinEdit& NewField(int top, std::int32_t minValue, std::int32_t maxValue,
                             std::int32_t value) {
        auto& field = form.CreateComponent<vcl::TSpinEdit>();
        field.SetParent(&form);
        field.SetBounds(16, top, 121, 22);
        // The bounds go in before the value because SetValue clamps to the bounds set at that
        // moment.
        field.SetMinValue(minValue);
        field.SetMaxValue(maxValue);
        field.SetValue(value);
        return field;
    }
};

struct TTypingCase {
    const char* name;
    const char* field;
    const char* typed;
    const char* textAfterLeaving;
    std::int32_t value;
    int beeps; // one for each refused character
};

class SpinEditTypingTest : public SpinEditTest, public testing::WithParamInterface<TTypingCase> {};

TEST_P(SpinEditTypingTest, TypedTextIsFilteredReadAndBoundedOnLeaving) {
    const TTypingCase& row = GetParam();
    HWND field = Field(row.field).Handle();
    int beeps = 0;
    // Replaces the system beep with a counter until the end of the test.
    const vcl::TScopedRefusalBeep beep([&] { ++beeps; });
    SetFocus(field);
    SelectAll(field);
    TypeText(field, row.typed);
    // Moving the focus sends WM_KILLFOCUS to the field, which applies the bounds before the text
    // is checked.
    SetFocus(other.Handle());
    EXPECT_EQ(WindowText(field), row.textAfterLeaving);
    EXPECT_EQ(Field(row.field).Value(), row.value);
    EXPECT_EQ(beeps, row.beeps);
}

// The rows expect a comma as decimal separator: "1.5" loses its full stop and becomes "15", while
// "1,5" is kept but does not read as an integer, so the value is the minimum 1. "+010" reads as
// 10, lies within 1 to 10000 and keeps its text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinEditTypingTest,
    testing::Values(TTypingCase{"ZeroBelowMinimum", "range", "0", "1", 1, 0},
                    TTypingCase{"AboveMaximum", "range", "2000000", "1000000", 1000000, 0},
                    TTypingCase{"FullStopRefused", "range", "1.5", "15", 15, 1},
                    TTypingCase{"CommaTakenButNotANumber", "range", "1,5", "1,5", 1, 0},
                    TTypingCase{"NegativeUnitKept", "unbounded", "-5", "-5", -5, 0},
                    TTypingCase{"EmptyUnitReadsZero", "unbounded", "\b", "", 0, 0},
                    TTypingCase{"LettersRefused", "small", "7x", "7", 7, 1},
                    TTypingCase{"UnitHasNoBounds", "unbounded", "99999999", "99999999", 99999999,
                                0},
                    TTypingCase{"EnterRefused", "range", "3\r", "3", 3, 1},
                    TTypingCase{"SignAndZerosRead", "small", "+010", "+010", 10, 0}),
    [](const testing::TestParamInfo<TTypingCase>& info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, PastedTextIsNotFilteredAndReadsTheMinimum) {
    HWND field = range.Handle();
    ASSERT_TRUE(OpenClipboard(form.Handle()));
    EmptyClipboard();
    // Four bytes hold "abc" and its terminating zero. Once SetClipboardData succeeds the system
    // owns the block, so the test does not free it.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(memory), "abc", 4);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    SetFocus(field);
    SelectAll(field);
    SendMessageA(field, WM_PASTE, 0, 0);
    SetFocus(other.Handle());
    EXPECT_EQ(WindowText(field), "abc");
    EXPECT_EQ(range.Value(), 1);
}

TEST_F(SpinEditTest, ArrowKeysStepWithinTheBounds) {
    HWND field = range.Handle();
    SetFocus(field);
    range.SetText("999999");
    PressKey(VK_UP);
    EXPECT_EQ(WindowText(field), "1000000");
    PressKey(VK_UP);
    EXPECT_EQ(WindowText(field), "1000000");
    range.SetText("2");
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(WindowText(field), "1");
    // A text that does not read steps from the minimum.
    range.SetText("abc");
    // "abc" reads as the minimum 1, and one step up gives 2.
    PressKey(VK_UP);
    EXPECT_EQ(WindowText(field), "2");
}

class SpinButtonTest : public SpinEditTest {
protected:
    HWND Buttons(vcl::TSpinEdit& field) const {
        return FindWindowExA(field.Handle(), nullptr, "MesaviaWindow", nullptr);
    }
    // The field is 22 high; with an edge of 2 pixels at top and bottom its client height is 18, so
    // the halves meet at 9, with 3 in the upper one and 15 in the lower.
    static constexpr int kUpY = 3;
    static constexpr int kDownY = 15;
};

TEST_F(SpinButtonTest, ClickStepsOnReleaseOverTheButtonAndFocusesTheField) {
    vcl::TSpinEdit& field = range;
    HWND buttons = Buttons(field);
    ASSERT_NE(buttons, nullptr);
    field.SetText("5");
    SendMessageA(buttons, WM_LBUTTONDOWN, MK_LBUTTON, Point(7, kUpY));
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(field.Text(), "5"); // not yet: the step comes on release
    SendMessageA(buttons, WM_LBUTTONUP, 0, Point(7, kUpY));
    EXPECT_EQ(field.Text(), "6");
    SendMessageA(buttons, WM_LBUTTONDOWN, MK_LBUTTON, Point(7, kDownY));
    SendMessageA(buttons, WM_LBUTTONUP, 0, Point(7, kDownY));
    EXPECT_EQ(field.Text(), "5");
    // Released away from the button: no step.
    SendMessageA(buttons, WM_LBUTTONDOWN, MK_LBUTTON, Point(7, kUpY));
    // x 40 lies outside the 15-pixel width, so PartAt gives None and the release does not step.
    SendMessageA(buttons, WM_LBUTTONUP, 0, Point(40, kUpY));
    EXPECT_EQ(field.Text(), "5");
}

TEST_F(SpinButtonTest, HeldUpButtonRepeatsAndStopsAtTheMaximum) {
    vcl::TSpinEdit& field = range;
    HWND buttons = Buttons(field);
    field.SetText("999995");
    SendMessageA(buttons, WM_LBUTTONDOWN, MK_LBUTTON, Point(7, kUpY));
    PumpFor(250);
    EXPECT_EQ(field.Text(), "999995"); // the first repeat waits 400 ms
    // Five steps lead from 999995 to the maximum. With the first at 400 ms and the rest 100 ms
    // apart they are due by about 800 ms, well within the 1750 ms pumped; later repeats are
    // clamped.
    PumpFor(1500);
    EXPECT_EQ(field.Text(), "1000000");
    // This release is over the pressed button and steps once more, which the maximum absorbs.
    SendMessageA(buttons, WM_LBUTTONUP, 0, Point(7, kUpY));
    EXPECT_EQ(field.Text(), "1000000");
}

} // namespace
