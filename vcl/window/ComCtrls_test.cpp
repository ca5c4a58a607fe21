#include "vcl/window/ComCtrls.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/window/Forms.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace {

// Values set before the window exists reach it when it is made, and later
// ones go straight to it.
TEST(ProgressBar, IsTheSystemsBarAndShowsTheRangeAndPositionSet) {
    TTestApplication application;
    vcl::TForm form(nullptr, vcl::TTextEncoding::Utf8);
    form.SetBounds(0, 0, 300, 100);
    auto& bar = form.CreateComponent<vcl::TProgressBar>();
    bar.SetMax(2000);
    bar.SetPosition(500);
    bar.SetParent(&form);
    bar.SetBounds(8, 8, 200, 17);
    form.Show();
    Pump();
    char className[64] = {};
    GetClassNameA(bar.Handle(), className, sizeof className);
    EXPECT_STREQ(className, PROGRESS_CLASSA);
    EXPECT_EQ(SendMessageA(bar.Handle(), PBM_GETRANGE, FALSE, 0), 2000);
    EXPECT_EQ(bar.Position(), 500);
    bar.SetPosition(1500);
    EXPECT_EQ(SendMessageA(bar.Handle(), PBM_GETPOS, 0, 0), 1500);
    bar.SetMax(1000);
    EXPECT_EQ(SendMessageA(bar.Handle(), PBM_GETRANGE, FALSE, 0), 1000);
    EXPECT_EQ(bar.Position(), 1000); // the system's bar keeps it within the range
}

} // namespace
