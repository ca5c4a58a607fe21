/*
 * Runs the progress object against a fake taskbar that COM itself hands out, so the real creation
 * path is tested without the shell's button. A class object registered under the taskbar's class
 * id answers the creation call, the fake records what is then called on it, and the test compares
 * that record with the case's list. COM must be initialised before the class is registered, and
 * the class must be registered before the progress object is built.
 */
#include "vcl/window/TaskbarProgress.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <shobjidl.h>

namespace {

// A taskbar that records the calls made on it ("HrInit", "1 of 3", "no
// progress"), each for the window expected, and counts the references it
// hands out.
class TFakeTaskbar final : public ITaskbarList3 {
public:
    TFakeTaskbar(HWND window, HRESULT initialised) : window_(window), initialised_(initialised) {}

    std::vector<std::string> calls;
    // Starts at 0, not 1, because the test's own hold on the fake is not counted; 0 at the end
    // therefore means that all references came back.
    LONG references = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != IID_ITaskbarList && iid != IID_ITaskbarList2 &&
            iid != IID_ITaskbarList3) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<ITaskbarList3*>(this);
        // The reference that COM's rules give to the caller, who must release it.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    // Only counts and never deletes: the fake is a local variable of the test.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    HRESULT STDMETHODCALLTYPE HrInit() override {
        // Recorded even when the answer is a failure, so a refused start still leaves "HrInit" in
        // the list.
        calls.push_back("HrInit");
        return initialised_;
    }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG done,
                                               ULONGLONG total) override {
        return Record(window, std::to_string(done) + " of " + std::to_string(total));
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG flags) override {
        return Record(window, flags == TBPF_NOPROGRESS ? "no progress" : "another state");
    }

    // Nothing else is to be called.
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return Unexpected("AddTab"); }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return Unexpected("DeleteTab"); }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return Unexpected("ActivateTab"); }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return Unexpected("SetActiveAlt"); }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override {
        return Unexpected("MarkFullscreenWindow");
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return Unexpected("RegisterTab"); }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return Unexpected("UnregisterTab"); }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return Unexpected("SetTabOrder"); }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override {
        return Unexpected("SetTabActive");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return Unexpected("ThumbBarAddButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return Unexpected("ThumbBarUpdateButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override {
        return Unexpected("ThumbBarSetImageList");
    }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override {
        return Unexpected("SetOverlayIcon");
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override {
        return Unexpected("SetThumbnailTooltip");
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override {
        return Unexpected("SetThumbnailClip");
    }

private:
    HRESULT Record(HWND window, std::string call) {
        // A wrong window changes the recorded text, so the comparison with the expected list fails
        // and shows which call it was.
        calls.push_back(window == window_ ? call : call + " for another window");
        return S_OK;
    }
    HRESULT Unexpected(const char* call) {
        // The record is what fails the test, since the code under test may ignore the returned
        // error.
        calls.push_back(call);
        return E_NOTIMPL;
    }

    HWND window_;
    HRESULT initialised_;
};

// The taskbar class of this process while it lives: it hands out the fake
// taskbar, or answers `created` when that is a failure.
class TTaskbarClass final : public IClassFactory {
public:
    // A constructor has no result to return, so the outcome is kept for Registered(), which the
    // test asserts before going on. The class is registered even for the case without a taskbar;
    // otherwise COM could find the system's own class and create a real taskbar object.
    TTaskbarClass(TFakeTaskbar& taskbar, HRESULT created) : taskbar_(taskbar), created_(created) {
        registered_ = CoRegisterClassObject(CLSID_TaskbarList, this, CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie_);
    }
    ~TTaskbarClass() {
        // The cookie is valid only after a successful registration.
        if (SUCCEEDED(registered_))
            CoRevokeClassObject(cookie_);
    }
    TTaskbarClass(const TTaskbarClass&) = delete;
    TTaskbarClass& operator=(const TTaskbarClass&) = delete;

    HRESULT Registered() const { return registered_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK; // lives as long as the test: no count kept
    }
    // Fixed answers that never reach zero, as the object's life is that of the local variable and
    // not of its references.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** object) override {
        if (FAILED(created_)) {
            *object = nullptr;
            return created_;
        }
        // Going through QueryInterface both checks the interface asked for and counts the
        // reference handed out.
        return taskbar_.QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    TFakeTaskbar& taskbar_;
    HRESULT created_;
    HRESULT registered_ = E_FAIL;
    DWORD cookie_ = 0;
};

struct TTaskbarCase {
    const char* name;
    HRESULT created;     // the taskbar class's answer
    HRESULT initialised; // HrInit's answer
    std::vector<std::string> calls;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside the struct;
// failures then show the case's name instead of its bytes.
void PrintTo(const TTaskbarCase& c, std::ostream* out) {
    *out << c.name;
}

class TaskbarProgressTest : public testing::TestWithParam<TTaskbarCase> {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(com_)); }
    void TearDown() override {
        // TearDown runs even when SetUp's assertion failed, and only a successful CoInitialize may
        // be balanced. S_FALSE, for COM already initialised, counts as success and needs balancing
        // too.
        if (SUCCEEDED(com_))
            CoUninitialize();
    }

    HRESULT com_ = CoInitialize(nullptr);
};

// Each value reaches the window's button and the progress is removed at the
// end; where the shell has no taskbar, or it does not start, nothing is
// shown and nothing fails. Every reference taken is given back.
TEST_P(TaskbarProgressTest, ShowsTheRunOnTheButtonOrNothingWithoutATaskbar) {
    const TTaskbarCase& c = GetParam();
    const HWND window = GetDesktopWindow();
    // Declared before the class object that refers to it, and so destroyed after it. Both are gone
    // before TearDown closes COM.
    TFakeTaskbar taskbar(window, c.initialised);
    const TTaskbarClass taskbarClass(taskbar, c.created);
    ASSERT_EQ(taskbarClass.Registered(), S_OK);
    {
        // The inner block ends the object's life before the checks, because "no progress" and the
        // last release come from its destructor.
        vcl::TTaskbarProgress progress(window);
        progress.SetValue(1, 3);
        progress.SetValue(3, 3);
    }
    EXPECT_EQ(taskbar.calls, c.calls);
    EXPECT_EQ(taskbar.references, 0);
}

// With HrInit refused, the interface is dropped at once, so neither values nor "no progress"
// follow. Without a taskbar, not even HrInit is reached, and that case's second result goes
// unused. The names become parts of test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Taskbar, TaskbarProgressTest,
    testing::Values(
        TTaskbarCase{"Started", S_OK, S_OK, {"HrInit", "1 of 3", "3 of 3", "no progress"}},
        TTaskbarCase{"RefusesToStart", S_OK, E_FAIL, {"HrInit"}},
        TTaskbarCase{"NoTaskbar", REGDB_E_CLASSNOTREG, S_OK, {}}),
    [](const testing::TestParamInfo<TTaskbarCase>& info) { return std::string(info.param.name); });

} // namespace
