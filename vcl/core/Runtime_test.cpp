/*
 * Checks the order in which RunProgram starts and stops units, its exit code, and the wording of
 * the error box. The fixture's units append to one shared log, so a single comparison proves both
 * which steps ran and in what order. The text tests go through ShownText, which makes a lone unit
 * fail and returns what the recorder caught; AddressIn then cuts out the address, which varies
 * between builds.
 */
#include "vcl/core/Runtime.h"

#include "tests/support/TRecordingMessageBoxes.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <windows.h>

namespace {

using ::testing::ElementsAre;

// Units that write what they do into one log.
class RunProgramTest : public ::testing::Test {
protected:
    // The steps capture the fixture by pointer and the name by value, so they outlive the name
    // argument but not the test.
    vcl::TUnitSteps Unit(const std::string& name) {
        return {name, [this, name] { log_.push_back(name + " start"); },
                [this, name] { log_.push_back(name + " stop"); }};
    }
    // Logs its start before raising, which lets a test tell a step that was entered from one that
    // was never reached.
    vcl::TUnitSteps FailingUnit(const std::string& name) {
        return {name,
                [this, name] {
                    log_.push_back(name + " start");
                    throw vcl::EFCreateError(
                        "Cannot create file \"C:\\windows\\system32\\zint.dll\". Access denied");
                },
                [this, name] { log_.push_back(name + " stop"); }};
    }
    std::function<void()> Body() {
        return [this] { log_.push_back("body"); };
    }

    std::vector<std::string> log_;
    TRecordingMessageBoxes recorder_;
};

TEST_F(RunProgramTest, StartsInOrderRunsTheBodyAndStopsInReverse) {
    // NoSteps has two empty functions. Calling an empty std::function throws
    // std::bad_function_call, so a missing check in RunProgram would show up here as exit code 1
    // instead of 0.
    const int exitCode = vcl::RunProgram(
        {Unit("System"), {"NoSteps", {}, {}}, Unit("Forms"), Unit("uZintInterface")}, Body());

    EXPECT_EQ(exitCode, 0);
    EXPECT_THAT(log_, ElementsAre("System start", "Forms start", "uZintInterface start", "body",
                                  "uZintInterface stop", "Forms stop", "System stop"));
    EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(RunProgramTest, FailingStartStepStopsTheStartedUnitsFailingOneFirst) {
    const int exitCode = vcl::RunProgram(
        {Unit("System"), Unit("Forms"), FailingUnit("uZintInterface"), Unit("funcoes2")}, Body());

    EXPECT_EQ(exitCode, 1);
    // Neither funcoes2 nor the body appears: the units after the failing one are not started, and
    // so not stopped either.
    EXPECT_THAT(log_, ElementsAre("System start", "Forms start", "uZintInterface start",
                                  "uZintInterface stop", "Forms stop", "System stop"));
    ASSERT_EQ(recorder_.boxes.size(), 1u);
    const vcl::TMessageBox& box = recorder_.boxes[0];
    EXPECT_EQ(box.kind, vcl::TMessageBoxKind::StartupErrorBox);
    EXPECT_EQ(box.caption, "Application Error");
    EXPECT_EQ(box.icon, vcl::TMsgDlgType::mtError);
    EXPECT_THAT(box.buttons, ElementsAre(vcl::TMsgDlgBtn::mbOK));
}

TEST_F(RunProgramTest, FailingBodyStopsEveryUnitAndGivesOne) {
    // By the time the body raises, both units are started, so both stop steps are expected after
    // "body".
    const int exitCode = vcl::RunProgram({Unit("System"), Unit("Forms")}, [this] {
        log_.push_back("body");
        throw vcl::EInvalidOperation("Canvas does not allow drawing");
    });

    EXPECT_EQ(exitCode, 1);
    EXPECT_THAT(log_,
                ElementsAre("System start", "Forms start", "body", "Forms stop", "System stop"));
    ASSERT_EQ(recorder_.boxes.size(), 1u);
}

// The size of the running program's image, from its PE header.
std::uintptr_t ImageSize() {
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The DOS header at the load address holds in e_lfanew the offset of the NT headers.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->OptionalHeader.SizeOfImage;
}

std::string ShownText(const std::function<void()>& failingStart) {
    TRecordingMessageBoxes recorder;
    // The unit has no stop step, and the body reports a test failure if it is reached.
    EXPECT_EQ(vcl::RunProgram({{"failing", failingStart, {}}}, [] { FAIL() << "the body ran"; }),
              1);
    // Without a box the result is empty, so the caller's comparison fails rather than reading past
    // an empty vector.
    return recorder.boxes.empty() ? std::string() : recorder.boxes[0].text;
}

// "at XXXXXXXX." between the module name and the message.
std::string AddressIn(const std::string& text) {
    // Skips the four characters of " at " and takes the eight digits after them: " at 0001A2B0."
    // gives "0001A2B0". A text that ends early gives fewer than eight, which the caller checks.
    const std::size_t at = text.find(" at ");
    return at == std::string::npos ? std::string() : text.substr(at + 4, 8);
}

TEST(StartupErrorBoxText, NamesClassModuleAddressAndMessage) {
    const vcl::EFCreateError error(
        "Cannot create file \"C:\\windows\\system32\\zint.dll\". Access denied");
    // Throwing the named object copies it, and the copy keeps the address recorded when the
    // original was constructed. The expected address can therefore be read from the local object.
    const std::string text = ShownText([&] { throw error; });

    const auto relative = reinterpret_cast<std::uintptr_t>(error.ExceptAddress()) -
                          reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
    EXPECT_GT(relative, 0u);
    // The difference is unsigned, so an address below the load address wraps to a huge value and
    // fails this check as well.
    EXPECT_LT(relative, ImageSize());
    EXPECT_EQ(
        text,
        vcl::Format("Exception EFCreateError in module runtime_tests.exe at %08X.\r\n"
                    "Cannot create file \"C:\\windows\\system32\\zint.dll\". Access denied.\r\n",
                    static_cast<unsigned>(relative)));
}

// One way to fail and the text it must lead to; the name also becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct TMessageCase {
    const char* name;
    std::function<void()> raise;
    const char* expectedAfterAddress; // the text after "at XXXXXXXX"
};

class StartupErrorBoxMessage : public ::testing::TestWithParam<TMessageCase> {};

TEST_P(StartupErrorBoxMessage, GetsItsFullStopAndClassName) {
    const std::string text = ShownText(GetParam().raise);
    const std::string address = AddressIn(text);

    ASSERT_EQ(address.size(), 8u) << text;
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    const std::size_t at = text.find(" at ");
    // Twelve is the four characters of " at " plus the eight digits, which leaves the full stop,
    // the line break and the message.
    EXPECT_EQ(text.substr(at + 12), GetParam().expectedAfterAddress);
    // rfind from position 0 can only match at the start, so this is a "begins with" test.
    EXPECT_EQ(text.rfind("Exception ", 0), 0u);
}

// Following the class name directly with this text stops a longer class name from passing as a
// match.
const std::string kModulePrefix = " in module runtime_tests.exe";

INSTANTIATE_TEST_SUITE_P(
    Messages, StartupErrorBoxMessage,
    ::testing::Values(TMessageCase{"WithoutFullStop",
                                   [] { throw vcl::EWriteError("Stream write error"); },
                                   ".\r\nStream write error.\r\n"},
                      TMessageCase{"WithFullStop",
                                   [] { throw vcl::EResNotFound("Resource ZINT_DLL not found."); },
                                   ".\r\nResource ZINT_DLL not found.\r\n"},
                      TMessageCase{"EndingInOtherPunctuation",
                                   [] { throw vcl::Exception("Done!"); }, ".\r\nDone!.\r\n"},
                      TMessageCase{"Empty", [] { throw vcl::EConvertError(""); }, ".\r\n.\r\n"},
                      TMessageCase{"StandardException",
                                   [] { throw std::runtime_error("out of range"); },
                                   ".\r\nout of range.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupErrorBoxText, NamesTheClassOfEachFailure) {
    EXPECT_EQ(ShownText([] {
                  throw vcl::EWriteError("x");
              }).rfind("Exception EWriteError" + kModulePrefix, 0),
              0u);
    EXPECT_EQ(ShownText([] {
                  throw vcl::EResNotFound("x");
              }).rfind("Exception EResNotFound" + kModulePrefix, 0),
              0u);
    EXPECT_EQ(ShownText([] {
                  throw std::runtime_error("x");
              }).rfind("Exception std::runtime_error" + kModulePrefix, 0),
              0u);
}

} // namespace
