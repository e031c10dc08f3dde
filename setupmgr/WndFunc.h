// WndFunc: the program's cooperation with the maker's setup manager and other updaters.
// It holds the coexistence mutexes, finds the setup manager's windows, reads and writes the
// setup manager's list view, masks the window waiting for this program, watches the setup
// manager through the hook library, and traces every operation into its own function log
// "WndFunc.log".
#pragma once

#include "fw/Array.h"
#include "fw/CriticalSection.h"
#include "fw/Handle.h"
#include "fw/String.h"
#include "setupmgr/OwnedMutex.h"

#include <windows.h>
#include <commctrl.h>

#include <atomic>

// Levels of a function-log record.
enum : int {
    FUNCLOG_ERROR = -1,
    FUNCLOG_TRACE = 0,
};

// The coexistence mutexes, in the order they are taken.
enum : int {
    MUTEX_ID_DRALVEX,           // this program
    MUTEX_ID_ZSU_UPDATER,       // online updater, professional family
    MUTEX_ID_ZSU_UPDATER_QL,    // online updater, second product line
    MUTEX_ID_KWA_AGENTUPDATER,  // scanner-manager agent updater
    MUTEX_ID_VQU_UPDATER,       // online updater, personal-scanner line
    MUTEX_ID_SETUPMANAGER,      // the setup manager
    MUTEX_COUNT,
};

// Results of CheckMutexSub.
enum : int {
    MUTEX_TAKEN = 1,
    MUTEX_ALREADY_EXISTS = 0,
    MUTEX_CREATE_ERROR = -16,
};

// Results of CheckAndSetMutex: positive lets the run go on, zero ends it silently,
// negative means another installation is in progress.
enum : int {
    CHECKMUTEX_OK = 1,
    CHECKMUTEX_SELF_RUNNING = 0,
    CHECKMUTEX_UPDATER_RUNNING = -1,
    CHECKMUTEX_AGENT_RUNNING = -2,
    CHECKMUTEX_NO_DOWNLOAD_LIST = -3,
    CHECKMUTEX_INVALID_WND = -4,
    CHECKMUTEX_INSTALLING = -5,
    CHECKMUTEX_CREATE_ERROR = -16,
};

// Failures of GetListViewItems.
enum : int {
    SMERR_NO_WND = -1,         // no setup-manager window
    SMERR_INVALID_WND = -2,    // its window lacks the list view or control 1001
    SMERR_NO_ITEMS = -3,       // the list is empty or its item count cannot be obtained
    SMERR_OPEN_PROCESS = -4,   // the setup manager's process cannot be opened
};

// Capacity of a setup-manager list item's text, in characters.
constexpr int LISTITEM_TEXT_LEN = 260;
// The most items read from the setup manager's list.
constexpr int LISTITEM_MAX = 16;

// Image indexes this program writes into the setup manager's list for an item.
enum : int {
    LISTITEM_IMAGE_INSTALLING = 1,
    LISTITEM_IMAGE_INSTALLED = 2,
    LISTITEM_IMAGE_FAILED = 3,
};

// Kinds of SetMaskSub: the window titles searched.
enum : int {
    MASK_SETUPMAN_ZORV,
    MASK_SETUPMAN_QL,
    MASK_SETUPMAN_QUILLET,
    MASK_SETUPMAN_VQ,
    MASK_OLU,
    MASK_OLU_QL,
};

class WndFunc {
public:
    // iModeArg 1: started from the DVD (no watching of the setup manager).
    explicit WndFunc(int iModeArg);
    ~WndFunc();
    WndFunc(const WndFunc&) = delete;
    WndFunc& operator=(const WndFunc&) = delete;

    // Function log. iLevel FUNCLOG_ERROR writes an ERROR record, anything else a TRACE record.
    // A null text writes nothing. Safe to call from several threads.
    void WriteFuncLog(int iLevel, const wchar_t* pszText);
    // Formats with one string argument; with a null argument the format is the text.
    void WriteFuncLogFormat(int iLevel, const wchar_t* pszFormat, const wchar_t* pszArg);
    void WriteFuncLogInt(int iLevel, const wchar_t* pszFormat, int iValue);
    // The function log's path below the common application-data folder; FALSE (and an empty
    // szPath) when it does not fit into MAX_PATH characters.
    static BOOL BuildLogPath(const wchar_t* pszCommonAppData, wchar_t (&szPath)[MAX_PATH]);

    // Takes the coexistence mutexes: a CHECKMUTEX_ result. On success they stay held until
    // ReleaseAllMutex or destruction; on any other result none is held.
    int CheckAndSetMutex();
    // Takes one named mutex: MUTEX_TAKEN (hMutex holds it), MUTEX_ALREADY_EXISTS or MUTEX_CREATE_ERROR.
    int CheckMutexSub(const wchar_t* pszName, COwnedMutex& hMutex);
    void ReleaseAllMutex();

    // The window to mask for a setup-manager or online-update title: the top-most visible
    // window of the process that shows that title; null when none.
    HWND SearchWndParent(const wchar_t* pszTitle);
    HWND FindWindowSetupManager();
    HWND FindWindowDownloadPage();

    // The setup manager's list items (at most LISTITEM_MAX), appended to arrItems: the number
    // read, or an SMERR_ result. Their texts live in the object's text buffer until the next read.
    int GetListViewItems(CArray<LVITEMW>& arrItems);
    // Appends the cleaned names of the setup manager's download items: their number, or an SMERR_ result.
    int GetDownloadList(CArray<CString>& names);
    // TRUE when an item text marks a download item; pszName (LISTITEM_TEXT_LEN) gets its cleaned name.
    BOOL IsDownloadsoft(const wchar_t* pszText, wchar_t* pszName);
    // Sets the image index of the setup manager's item whose text begins with pszName, and starts
    // the watch that puts the states back after the setup manager refreshes its list.
    void SetListItemStat(const wchar_t* pszName, int iImage);
    // Writes one item record (and its text, when it has one) into the setup manager's list view.
    void UpdateListItem(const LVITEMW& item);

    // Disables the first online-update or setup-manager window found, until FreeMask.
    void SetMask();
    // Masks the window of one MASK_ kind: the window masked, or null.
    HWND SetMaskSub(int iKind);
    void FreeMask();
    HWND GetMaskedWindow() const { return m_hMaskedWnd; }
    HWND GetDummyWindow() const { return m_hDummyWnd; }

    // Watches the setup manager's last page: 1 when the user ended it with the restart choice
    // (radio 1011), else 0. Returns at once in mode 1.
    int StartSetupManChecking();
    // TRUE while the watch thread started by SetListItemStat runs.
    BOOL IsWatching();
    // What the watch loops of every WndFunc of the process have done so far: wait steps that
    // ended without their event, and restart choices read on the last page. Tests wait on
    // these counts rather than on time.
    static int WatchWaitSteps() { return s_nWatchWaitSteps; }
    static int RadioReads() { return s_nRadioReads; }

private:
    void InitLog();
    int TakeMutexes();
    int CheckSetupManagerList();
    // The watch thread's work: waits for the download page to close and the list to be
    // refreshed, then writes the cached item states back.
    void WatchListRedraw();
    static DWORD WINAPI ThreadCloseClick(LPVOID pParam);
    // Waits for hEvent in steps of dwStepMs until it is set (TRUE) or the stop flag is set or
    // the wait fails (FALSE).
    BOOL WaitUnlessStopped(HANDLE hEvent, DWORD dwStepMs) const;
    // How a wait of the last-page watch ended.
    enum class LastPageWait { Signalled, SetupManagerGone, Stopped };
    // Waits until one of the dwEvents events is set (its index in dwSignalled), the setup
    // manager's window or its process (hProcess, may be null) is gone, or the stop flag is set.
    LastPageWait WaitOnLastPage(const HANDLE* phEvents, DWORD dwEvents, HWND hSetupManager, HANDLE hProcess,
                                DWORD& dwSignalled) const;

    int iMode = 0;
    CString m_strLogPath;  // empty when the function log is off
    int m_iRecordNo = 0;   // the number the next record gets
    CCriticalSection m_csFuncLog;
    COwnedMutex m_hMutex[MUTEX_COUNT];

    // The item texts as last read; LVITEMW records point into it. The install worker and the
    // watch thread both use it and the cached items: m_csListItems serialises them.
    wchar_t m_szItemText[LISTITEM_MAX][LISTITEM_TEXT_LEN] = {};
    CArray<LVITEMW> m_arrCachedItems;
    int m_iDownloadSoftCount = 0;
    CCriticalSection m_csListItems;

    HWND m_hMaskedWnd = nullptr;
    std::atomic<HWND> m_hDummyWnd{nullptr};  // set and cleared by the dummy thread
    CHandle m_hDummyThread;
    CHandle m_hThreadCloseClick;          // the watch thread
    std::atomic<int> m_bStopWatch{0};     // tells the watch loops to end
    static inline std::atomic<int> s_nWatchWaitSteps{0};
    static inline std::atomic<int> s_nRadioReads{0};
};
