// ShowQVRlagIniFile's message box for real: a watcher thread finds the box the
// call opened, reads its caption, text and buttons, presses OK, and the call
// returns 1. Needs a display; under Wine the test script provides one (Xvfb).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Session;
using qvrtest::TempDir;

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Why no box can be shown here, or an empty text when one can.
std::string NoDisplayReason() {
    if (RunningUnderWine()) {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || *display == 0) return "no X display for Wine (DISPLAY is not set; run under xvfb-run)";
    }
    if (GetDesktopWindow() == nullptr || GetSystemMetrics(SM_CXSCREEN) == 0) return "no desktop to show a box on";
    return "";
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    std::vector<wchar_t> text(GetWindowTextLengthW(window) + 1, 0);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// What the watcher saw of the box.
struct Seen {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    bool foundByCaption = false;  // FindWindowW(L"#32770", caption) gave the same window
    bool owned = false;           // the box has an owner window
    std::vector<int> buttons;     // control IDs of the visible buttons
    bool iconShown = false;
};

struct Search {
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    auto *search = reinterpret_cast<Search *>(param);
    if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectButtons(HWND child, LPARAM param) {
    auto *seen = reinterpret_cast<Seen *>(param);
    if (IsWindowVisible(child)) {
        const std::wstring cls = ClassOf(child);
        if (cls == L"Button") seen->buttons.push_back(GetDlgCtrlID(child));
        // The icon is a static control with SS_ICON (the text is one without);
        // a box without an icon may still have the control, holding none.
        if (cls == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageW(child, STM_GETICON, 0, 0) != 0)
            seen->iconShown = true;
    }
    return TRUE;
}

// Waits for a box of thread `thread`, records it and presses OK. Gives up after
// a minute (then closes whatever box that thread may have, so the call ends).
Seen WatchAndPressOk(DWORD thread) {
    Seen seen;
    Search search{nullptr};
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (search.found == nullptr && std::chrono::steady_clock::now() < until) {
        EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (search.found == nullptr) return seen;
    HWND box = search.found;
    seen.found = true;
    seen.caption = TextOf(box);
    wchar_t text[2048] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 2048);  // the box's text control
    seen.text = text;
    if (!seen.caption.empty()) seen.foundByCaption = FindWindowW(L"#32770", seen.caption.c_str()) == box;
    seen.owned = GetWindow(box, GW_OWNER) != nullptr;
    EnumChildWindows(box, CollectButtons, reinterpret_cast<LPARAM>(&seen));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return seen;
}

// Calls ShowQVRlagIniFile on this thread or on a new one, with a watcher.
struct Shown {
    int32_t result = -1;
    Seen seen;
};

Shown ShowAndPress(bool onOtherThread) {
    Shown shown;
    if (!onOtherThread) {
        const DWORD me = GetCurrentThreadId();
        std::thread watcher([&] { shown.seen = WatchAndPressOk(me); });
        shown.result = ShowQVRlagIniFile();
        watcher.join();
    } else {
        std::atomic<DWORD> caller{0};
        std::thread call([&] {
            caller = GetCurrentThreadId();
            shown.result = ShowQVRlagIniFile();
        });
        while (caller == 0) std::this_thread::yield();
        shown.seen = WatchAndPressOk(caller);
        call.join();
    }
    return shown;
}

class ShowBox : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string reason = NoDisplayReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
};

TEST_F(ShowBox, ShowsTheOverridePathOrAnEmptyBoxAndReturnsOne) {
    TempDir dir;
    Session session;
    ASSERT_NE(session.handle(), QVRLANGW_INVALID_HANDLE);
    const std::string ini = dir.Path("box settings.ini");
    qvrtest::WriteFile(ini, qvrtest::ini::ExampleIni());
    const std::wstring path = qvrtest::Wide(ini);

    enum Setup { kNothing, kOverride, kRejected };
    struct Case {
        const char *what;
        Setup setup;
        bool onOtherThread;
        bool showsPath;
    };
    // The first case runs before this process set anything; the last leaves
    // the rejected path in the block with the override off.
    const Case cases[] = {
        {"before any switch", kNothing, false, false},
        {"override set", kOverride, false, true},
        {"override set, called on a second thread", kOverride, true, true},
        {"after a rejected switch", kRejected, false, false},
    };
    for (const Case &c : cases) {
        if (c.setup == kOverride) {
            ASSERT_EQ(session.UseIni(ini), 1) << c.what;
        }
        if (c.setup == kRejected) {
            ASSERT_EQ(session.UseIni(dir.Path("absent.ini")), 0) << c.what;
        }
        const Shown shown = ShowAndPress(c.onOtherThread);
        EXPECT_EQ(shown.result, 1) << c.what;
        ASSERT_TRUE(shown.seen.found) << c.what << ": no box appeared";
        const std::wstring expected = c.showsPath ? path : L"";
        EXPECT_TRUE(shown.seen.caption == expected) << c.what << ": caption " << qvrtest::ToUtf8(shown.seen.caption);
        EXPECT_TRUE(shown.seen.text == expected) << c.what << ": text " << qvrtest::ToUtf8(shown.seen.text);
        if (c.showsPath) {
            EXPECT_TRUE(shown.seen.foundByCaption) << c.what;
        }
        EXPECT_FALSE(shown.seen.owned) << c.what << ": the box has an owner";
        EXPECT_EQ(shown.seen.buttons, std::vector<int>{IDOK}) << c.what << ": one OK button";
        EXPECT_FALSE(shown.seen.iconShown) << c.what << ": the box shows an icon";
    }
}

}  // namespace
