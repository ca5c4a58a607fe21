#include "vcl/window/Forms.h"

#include "tests/support/GuiTestSupport.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(Form, SystemSettingChangeReloadsTheFormatSettingsFromTheLocale) {
    TTestApplication application;
    vcl::TForm form(nullptr);
    vcl::FormatSettings().DecimalSeparator = '#';
    SendMessageA(form.Handle(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(vcl::FormatSettings().DecimalSeparator, vcl::LocaleFormatSettings().DecimalSeparator);
}

} // namespace
