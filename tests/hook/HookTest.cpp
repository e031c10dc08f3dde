// Wardhook's hook procedures, installed on the test's own thread: a message sent to one of
// the thread's windows passes through them as it would in the setup manager's process.
#include "hook/Wardhook.h"
#include "tests/common/ProgramRun.h"

#include "fw/Handle.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

// Names of the events the hook library signals, in the order of the enum below, which indexes both
// this array and m_hEvents.
const wchar_t* const kEventNames[] = {WARDHOOK_EVENT_SHOW_FINISHBTN, WARDHOOK_EVENT_SEL_RADIO,
                                      WARDHOOK_EVENT_CLICK_ENDBTN,   WARDHOOK_EVENT_CLICK_BACKBTN,
                                      WARDHOOK_EVENT_WNDCLOSE,       WARDHOOK_EVENT_REDRAW};
enum { EV_SHOW, EV_RADIO, EV_END, EV_BACK, EV_CLOSE, EV_REDRAW, EV_COUNT };

// The messages an earlier hook of the thread saw: every Wardhook hook must pass them on.
int g_nChainedMessages = 0;
// Kept so that ChainHook can hand each message on to the next hook of the chain.
HHOOK g_hChainHook = nullptr;
// Counts only WM_APP, and only for codes that may be processed, so the thread's other messages do
// not disturb the count.
LRESULT CALLBACK ChainHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode >= 0 && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_APP) ++g_nChainedMessages;
    return CallNextHookEx(g_hChainHook, nCode, wParam, lParam);
}

// Loads the hook library for each test, opens its named events and makes a visible top-level
// parent for the child windows a test needs.
class WardhookTest : public testing::Test {
protected:
    void SetUp() override {
        m_hLibrary.Reset(LoadLibraryW(TestBinDir() + L"\\Wardhook.dll"));
        ASSERT_TRUE(m_hLibrary);
        // The events are auto-reset, so IsSet consumes a signal: a second IsSet returns false
        // unless the library signalled again, which is what the once-per-load checks rely on.
        for (int i = 0; i < EV_COUNT; ++i) m_hEvents[i].Reset(CreateEventW(nullptr, FALSE, FALSE, kEventNames[i]));
        m_hParent = CreateWindowExW(0, L"STATIC", L"last page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                    nullptr, nullptr);
        ASSERT_TRUE(m_hParent);
    }
    // The hook is released before the parent is destroyed, so the parent's destruction sends no
    // further messages through the library's procedure.
    void TearDown() override {
        m_hHook.Reset();
        if (IsWindow(m_hParent)) DestroyWindow(m_hParent);
    }

    // For a child window the menu argument carries the control id, the same id that Command puts
    // in WM_COMMAND.
    HWND Child(const wchar_t* pszClass, int iId, bool bVisible) {
        return CreateWindowExW(0, pszClass, L"", WS_CHILD | (bVisible ? WS_VISIBLE : 0), 0, 0, 50, 20, m_hParent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(iId)), nullptr, nullptr);
    }
    // A WH_CALLWNDPROC hook on this thread only, so it sees each message sent to the test's
    // windows before their window procedure runs.
    void Install(const char* pszHook) {
        m_hHook.Reset(SetWindowsHookExW(WH_CALLWNDPROC, reinterpret_cast<HOOKPROC>(Proc(pszHook)), m_hLibrary.Get(),
                                        GetCurrentThreadId()));
        ASSERT_TRUE(m_hHook);
    }
    FARPROC Proc(const char* pszName) const { return GetProcAddress(m_hLibrary.Get(), pszName); }
    void InformReboot(HWND hButton) {
        reinterpret_cast<PFN_INFORM_REBOOTCHECK>(Proc("Inform_RebootCheck"))(hButton, m_hHook.Get());
    }
    // Sent, not posted: the hook runs inside SendMessageW, so the events can be checked as soon as
    // the call returns.
    void Command(int iId) { SendMessageW(m_hParent, WM_COMMAND, MAKEWPARAM(iId, BN_CLICKED), 0); }
    bool IsSet(int iEvent) { return WaitForSingleObject(m_hEvents[iEvent].Get(), 0) == WAIT_OBJECT_0; }
    // LVM_SETITEMW on item 0 with only the image flag: one list update that passes through the
    // installed hook.
    void SetItem(HWND hList) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        SendMessageW(hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }

    CModule m_hLibrary;
    CHandle m_hEvents[EV_COUNT];
    CHook m_hHook;
    HWND m_hParent = nullptr;
};

TEST_F(WardhookTest, ExportsTheSixFunctionsByTheirPlainNames) {
    for (const char* pszName : {"Hook_RebootCheck", "Inform_RebootCheck", "Hook_WndCloseCheck", "Inform_WndCloseCheck",
                                "Hook_RedrawCheck", "Inform_RedrawCheck"}) {
        EXPECT_TRUE(Proc(pszName)) << pszName;
    }
}

// The button is already visible and enabled when Inform is called, yet nothing is signalled until
// the next message, here one sent to an unrelated hidden window.
TEST_F(WardhookTest, ButtonAlreadyShownIsReportedWithTheFirstMessageOfAnyWindow) {
    const HWND hButton = Child(L"BUTTON", SETUPMAN_ID_NEXTBUTTON, true);
    const HWND hOther = Child(L"STATIC", 1, false);
    Install("Hook_RebootCheck");
    InformReboot(hButton);
    EXPECT_FALSE(IsSet(EV_SHOW));
    SendMessageW(hOther, WM_NULL, 0, 0);
    EXPECT_TRUE(IsSet(EV_SHOW));
    SendMessageW(hOther, WM_NULL, 0, 0);
    EXPECT_FALSE(IsSet(EV_SHOW)) << "reported once per load";
}

// Radio and Next commands sent while the button is hidden are dropped, not held back until it
// shows.
TEST_F(WardhookTest, ClicksCountOnlyOnceTheButtonShows) {
    const HWND hButton = Child(L"BUTTON", SETUPMAN_ID_NEXTBUTTON, false);
    Install("Hook_RebootCheck");
    InformReboot(hButton);
    Command(SETUPMAN_ID_RADIO_LATER);
    Command(SETUPMAN_ID_NEXTBUTTON);
    EXPECT_FALSE(IsSet(EV_SHOW));
    EXPECT_FALSE(IsSet(EV_RADIO));
    EXPECT_FALSE(IsSet(EV_END));

    EnableWindow(hButton, FALSE);  // disabled buttons do not count either
    ShowWindow(hButton, SW_SHOW);
    SendMessageW(hButton, WM_NULL, 0, 0);
    EXPECT_FALSE(IsSet(EV_SHOW));
    EnableWindow(hButton, TRUE);
    SendMessageW(hButton, WM_NULL, 0, 0);
    EXPECT_TRUE(IsSet(EV_SHOW));
}

// Once Next ends the watch, neither Next, a radio choice nor Back signals anything more.
TEST_F(WardhookTest, RadioEachTimeThenEndOnceThenNothing) {
    const HWND hButton = Child(L"BUTTON", SETUPMAN_ID_NEXTBUTTON, true);
    Install("Hook_RebootCheck");
    InformReboot(hButton);
    SendMessageW(hButton, WM_NULL, 0, 0);
    ASSERT_TRUE(IsSet(EV_SHOW));

    Command(SETUPMAN_ID_RADIO_RESTART);
    EXPECT_TRUE(IsSet(EV_RADIO));
    Command(SETUPMAN_ID_RADIO_RESTART);
    EXPECT_TRUE(IsSet(EV_RADIO)) << "the second selection is reported too";
    Command(SETUPMAN_ID_RADIO_LATER);
    EXPECT_TRUE(IsSet(EV_RADIO));
    Command(SETUPMAN_ID_NEXTBUTTON);
    EXPECT_TRUE(IsSet(EV_END));

    Command(SETUPMAN_ID_NEXTBUTTON);
    Command(SETUPMAN_ID_RADIO_RESTART);
    Command(SETUPMAN_ID_BACKBUTTON);
    EXPECT_FALSE(IsSet(EV_END));
    EXPECT_FALSE(IsSet(EV_RADIO));
    EXPECT_FALSE(IsSet(EV_BACK));
}

TEST_F(WardhookTest, BackEndsTheWatchToo) {
    const HWND hButton = Child(L"BUTTON", SETUPMAN_ID_NEXTBUTTON, true);
    Install("Hook_RebootCheck");
    InformReboot(hButton);
    Command(1);  // an unrelated command: shows the button, reports nothing else
    EXPECT_TRUE(IsSet(EV_SHOW));
    EXPECT_FALSE(IsSet(EV_RADIO) || IsSet(EV_END) || IsSet(EV_BACK));
    Command(SETUPMAN_ID_BACKBUTTON);
    EXPECT_TRUE(IsSet(EV_BACK));
    Command(SETUPMAN_ID_NEXTBUTTON);
    EXPECT_FALSE(IsSet(EV_END));
}

// Only the destruction of the window given to Inform_WndCloseCheck counts; another button with the
// same parent does not.
TEST_F(WardhookTest, CloseOfTheWatchedWindowOnly) {
    const HWND hWatched = Child(L"BUTTON", 1083, true);
    const HWND hOther = Child(L"BUTTON", 1, true);
    Install("Hook_WndCloseCheck");
    reinterpret_cast<PFN_INFORM_WNDCLOSECHECK>(Proc("Inform_WndCloseCheck"))(hWatched, m_hHook.Get());
    DestroyWindow(hOther);
    EXPECT_FALSE(IsSet(EV_CLOSE));
    DestroyWindow(hWatched);
    EXPECT_TRUE(IsSet(EV_CLOSE));
}

// The refresh of the list after the watched window closed: updates before the close do not
// count, nor those of another list view.
struct _RedrawCase {
    const char* pszName;
    // Updates after the close that are needed for the signal; with zero, one update after the
    // close must still arrive, as the last two cases show.
    int iExpected;
    int nBeforeClose;
    int nOtherList;
    int nAfterClose;
    bool bSignalled;
};
// Traced: UpdatesBeforeTheCloseNotCounted sends three updates before the close and one after, so
// with two expected the count stands at one and nothing is signalled.
const _RedrawCase kRedrawCases[] = {
    {"ExpectedReached", 2, 0, 0, 2, true},
    {"OneShort", 2, 0, 0, 1, false},
    {"UpdatesBeforeTheCloseNotCounted", 2, 3, 0, 1, false},
    {"OtherListNotCounted", 2, 0, 3, 1, false},
    {"ZeroExpectedFirstUpdate", 0, 0, 0, 1, true},
    {"ZeroExpectedNoUpdate", 0, 2, 0, 0, false},
};
void PrintTo(const _RedrawCase& c, std::ostream* os) { *os << c.pszName; }

class WardhookRedraw : public WardhookTest, public testing::WithParamInterface<_RedrawCase> {};

TEST_P(WardhookRedraw, CountsTheRefreshAfterTheClose) {
    const _RedrawCase& c = GetParam();
    const HWND hWatched = Child(L"BUTTON", 1083, true);
    const HWND hList = Child(WC_LISTVIEWW, 1000, true);
    const HWND hOtherList = Child(WC_LISTVIEWW, 1001, true);
    // The close hook is held here and released when the test body ends, before TearDown releases
    // the redraw hook.
    CHook hCloseHook(SetWindowsHookExW(WH_CALLWNDPROC, reinterpret_cast<HOOKPROC>(Proc("Hook_WndCloseCheck")),
                                       m_hLibrary.Get(), GetCurrentThreadId()));
    Install("Hook_RedrawCheck");
    reinterpret_cast<PFN_INFORM_WNDCLOSECHECK>(Proc("Inform_WndCloseCheck"))(hWatched, hCloseHook.Get());
    reinterpret_cast<PFN_INFORM_REDRAWCHECK>(Proc("Inform_RedrawCheck"))(hList, m_hHook.Get(), c.iExpected);

    for (int i = 0; i < c.nBeforeClose; ++i) SetItem(hList);
    DestroyWindow(hWatched);
    for (int i = 0; i < c.nOtherList; ++i) SetItem(hOtherList);
    // Each update is preceded by a check, so a signal that comes one update early fails at that
    // update instead of being hidden by the final check.
    for (int i = 0; i < c.nAfterClose; ++i) {
        EXPECT_FALSE(IsSet(EV_REDRAW)) << "before update " << i + 1;
        SetItem(hList);
    }
    EXPECT_EQ(c.bSignalled, IsSet(EV_REDRAW));
    if (c.bSignalled) {
        SetItem(hList);
        EXPECT_FALSE(IsSet(EV_REDRAW)) << "reported once per load";
    }
}

INSTANTIATE_TEST_SUITE_P(Wardhook, WardhookRedraw, testing::ValuesIn(kRedrawCases),
                         [](const testing::TestParamInfo<_RedrawCase>& info) { return info.param.pszName; });

class WardhookChain : public WardhookTest, public testing::WithParamInterface<const char*> {};

// ChainHook is installed before the Wardhook procedure, and a newer hook is called first, so
// ChainHook sees WM_APP only if the Wardhook procedure calls the next hook.
TEST_P(WardhookChain, PassesEveryMessageOn) {
    g_hChainHook = SetWindowsHookExW(WH_CALLWNDPROC, ChainHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_hChainHook);
    Install(GetParam());
    // Reset after both installs, since the counter is global and earlier instances leave their
    // counts in it.
    g_nChainedMessages = 0;
    for (int i = 0; i < 3; ++i) SendMessageW(m_hParent, WM_APP, 0, 0);
    EXPECT_EQ(3, g_nChainedMessages);
    m_hHook.Reset();
    UnhookWindowsHookEx(g_hChainHook);
}

INSTANTIATE_TEST_SUITE_P(Wardhook, WardhookChain,
                         testing::Values("Hook_RebootCheck", "Hook_WndCloseCheck", "Hook_RedrawCheck"));

// Both shared libraries of the program run with the rights of the process that loads them.
TEST(SharedLibraryManifest, AsksForTheCallersRights) {
    for (const wchar_t* pszName : {L"Wardhook.dll", L"DlvUACBridge.dll"}) {
        SCOPED_TRACE(CString(pszName).ToUtf8());
        // Loaded as a data file, so only its resources are mapped and none of the library's code
        // runs.
        const CModule hLibrary(LoadLibraryExW(TestBinDir() + L"\\" + pszName, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(hLibrary);
        // Resource id 2 is where a library's own manifest is kept.
        const HRSRC hManifest = FindResourceW(hLibrary.Get(), MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24));  // RT_MANIFEST
        ASSERT_TRUE(hManifest);
        const std::string strManifest(static_cast<const char*>(LockResource(LoadResource(hLibrary.Get(), hManifest))),
                                      SizeofResource(hLibrary.Get(), hManifest));
        // An exact substring search: a different attribute order or different spacing in the
        // manifest fails the test.
        EXPECT_NE(std::string::npos, strManifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"))
            << strManifest;
    }
}

}  // namespace
