/*
 * Destroys an edit's window through the system, behind the object's back, and checks that the
 * object drops its handle, the handle no longer finds the object, and the text can still be read.
 */
#include "vcl/window/Controls.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/window/Forms.h"
#include "vcl/window/StdCtrls.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(WinControl, WindowTheSystemDestroyedLeavesNoDanglingObject) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    auto& edit = form.CreateComponent<vcl::TEdit>();
    edit.SetParent(&form);
    HWND window = edit.Handle();
    DestroyWindow(window);
    EXPECT_FALSE(edit.HandleAllocated());
    EXPECT_EQ(vcl::TWinControl::FromHandle(window), nullptr);
    EXPECT_EQ(edit.Text(), ""); // the object stays usable without its window
}

} // namespace
