/*
 * Runs the application's start-up sequence and its end. InitInstance parses the command line, then
 * Initialize prepares fonts, folders, settings, COM and the setup-manager cooperation object,
 * after which the mutex and any pending restart are checked. PrepareUpdateList then moves between
 * detection, the update check and manual serial entry before the update dialog is shown.
 * ExitInstance stops the download and install workers within time bounds; when one does not end,
 * the bridge, the dialogs and the cooperation object are left unreleased to the end of the
 * process. Dialogs take their resources from m_hResModule, which is made current before each
 * dialog and freed last.
 */
#include "app/VelorixUpdater.h"

#include "app/support/MessageBox.h"
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/WindowOrder.h"
#include "app/support/VrxCommon.h"
#include "fw/LibrarySearch.h"
#include "fw/ResourceHandle.h"
#include "resources/resource.h"
#include "setupmgr/WndFunc.h"
#include "transfer/CatalogueFetcher.h"
#include "transfer/ReceiveBound.h"
#include "ui/RestartConfrimDlg.h"

#include <commctrl.h>
#include <io.h>
#include <new>
#include <objbase.h>
#include <shlobj.h>

namespace {

const wchar_t kSource[] = L"VelorixUpdater";
// A value of this name under the RunOnce key of HKEY_LOCAL_MACHINE marks a pending restart;
// CheckRestartPending only tests whether it can be read.
const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const wchar_t kRestartValue[] = L"Dralvex";
// How long the end of the run waits for each worker. The download worker may be inside one
// read, which ends at the latest after the receive time-out; the install worker finishes the
// installer it started, which has no time-out of its own.
const DWORD kDownloadWorkerMarginMs = 10000;
// Ten minutes: 10 * 60 * 1000 = 600000 ms.
const DWORD kInstallWorkerBoundMs = 10 * 60 * 1000;

#ifndef MSGFLT_ADD
// Older SDK headers lack the constant; 1 is the action value that adds a message to the filter.
#define MSGFLT_ADD 1
#endif

// Lets the close and foreground requests of other processes through the
// user-interface privilege isolation (absent before Vista).
void AllowCrossProcessMessages() {
    // The function is looked up at run time, so on a system without it the step is skipped and the
    // program still starts.
    const CModule hUser32(LoadLibraryW(L"user32.dll"));
    if (!hUser32) return;
    using PFN_CHANGEFILTER = BOOL(WINAPI*)(UINT, DWORD);
    const auto pfnChangeFilter =
        reinterpret_cast<PFN_CHANGEFILTER>(GetProcAddress(hUser32.Get(), "ChangeWindowMessageFilter"));
    if (!pfnChangeFilter) return;
    // Adds both messages to the process-wide filter, so processes of lower integrity can still
    // send them to this elevated program.
    pfnChangeFilter(WM_ONLINEUPDATE_CLOSE, MSGFLT_ADD);
    pfnChangeFilter(WM_SET_FOREGROUND, MSGFLT_ADD);
}

CString GetFolderPath(int nCsidl) {
    wchar_t szPath[MAX_PATH] = {};
    // SHGFP_TYPE_DEFAULT asks for the folder's default location; on failure the result is empty,
    // and callers append their suffix to it unchanged.
    if (FAILED(SHGetFolderPathW(nullptr, nCsidl, nullptr, SHGFP_TYPE_DEFAULT, szPath))) return CString();
    return CString(szPath);
}

bool IsDirectory(const CString& strPath) {
    const DWORD dwAttributes = GetFileAttributesW(strPath);
    // The explicit INVALID_FILE_ATTRIBUTES test is needed because that value has the directory bit
    // set too; a missing path counts as no directory.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The cast is unchecked: it holds because the program's CWinApp object is a CVelorixUpdaterApp.
CVelorixUpdaterApp* GetUpdaterApp() {
    return static_cast<CVelorixUpdaterApp*>(AfxGetApp());
}

CVelorixUpdaterApp::CVelorixUpdaterApp() {
    m_pFileFetcher = &CatalogueFetcher();
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CVelorixUpdaterApp");
}

CVelorixUpdaterApp::~CVelorixUpdaterApp() = default;

// Any step that returns FALSE ends the run. The mask set below is freed here only when preparation
// fails. The return value is TRUE for any non-zero result that ShowUpdateDialog reports.
BOOL CVelorixUpdaterApp::InitInstance() {
    // Before anything else is loaded: the program runs elevated, so no library may come from
    // the current folder.
    const bool bSearchRestricted = RestrictLibrarySearch();
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::InitInstance");
    if (!bSearchRestricted)
        DLV_LOG(kSource, LOG_LEVEL_TRACE,
                L"Warning:CVelorixUpdaterApp::InitInstance:The library search could not be restricted; the current "
                L"folder is left out of it.");
    // Runs before Initialize, which builds the cooperation object from m_bDvd.
    ParseCommandLine(m_lpCmdLine);
    if (!Initialize()) return FALSE;
    if (!CheckMutex()) return FALSE;
    if (!CheckRestartPending()) return FALSE;
    m_pWndFunc->SetMask();
    // Cleared before the list is prepared: ShowUpdateDialog reads it to decide whether the dialog
    // is shown.
    m_bItemError = 0;
    if (!PrepareUpdateList()) {
        m_pWndFunc->FreeMask();
        return FALSE;
    }
    return ShowUpdateDialog() != 0 ? TRUE : FALSE;
}

void CVelorixUpdaterApp::ParseCommandLine(const CString& strCmdLine) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::ParseCommandLine");
    // The text -DVD anywhere in the command line sets the flag, even inside another word or a
    // quoted path.
    m_bDvd = strCmdLine.Find(L"-DVD") >= 0 ? 1 : 0;

    const int iInstallDir = strCmdLine.Find(L"INSTALLDIR=");
    if (iInstallDir >= 0) {
        // The value is the text between the first two double quotes found after INSTALLDIR=. For
        // example, INSTALLDIR="C:\Apps\Scan" gives C:\Apps\Scan. An unquoted value or a missing
        // closing quote leaves the folder unset.
        const int iQuote1 = strCmdLine.Find(L'"', iInstallDir);
        if (iQuote1 >= 0) {
            const int iStart = iQuote1 + 1;
            const int iQuote2 = strCmdLine.Find(L'"', iStart);
            if (iQuote2 >= 0) m_strInstallDir = strCmdLine.Mid(iStart, iQuote2 - iStart);
        }
    }
    // Empty quotes also lead to this Program Files default.
    if (m_strInstallDir.IsEmpty()) m_strInstallDir = GetFolderPath(CSIDL_PROGRAM_FILES) + L"\\zorvScanner";

    const int iModel = strCmdLine.Find(L"MODEL=");
    if (iModel >= 0) {
        int iEnd = strCmdLine.Find(L' ', iModel);
        if (iEnd < 0) iEnd = strCmdLine.GetLength();
        // The kept value includes the MODEL= prefix and ends at the next space. For example,
        // MODEL=AB12 -DVD gives "MODEL=AB12".
        m_strModelParam = strCmdLine.Mid(iModel, iEnd - iModel);
    }
}

BOOL CVelorixUpdaterApp::Initialize() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::Initialize");
    LoadLibraryW(L"riched20.dll");  // the licence dialog's rich edit control, kept for the run

    const HINSTANCE hResource = LoadResourceModule(0);
    // Falls back to the executable's own resources when no resource module loads; ExitInstance
    // frees the module only when it differs from the instance handle.
    m_hResModule = hResource ? hResource : AfxGetInstanceHandle();
    AfxSetResourceHandle(m_hResModule);

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    GetOSVersionString(m_strOSVersion);
    GetOSDetail();
    DLV_LOG_TRACE(kSource, CString(L"Info :CVelorixUpdaterApp::Initialize:OS Version Summary: ") + m_strOSVersion +
                               L", Detail: " + m_szOSDetail);

    // Version "5.1" is XP: there the message filter is left alone and the XP font face is used.
    const bool bXp = m_strOSVersion == L"5.1";
    if (!bXp) AllowCrossProcessMessages();

    CString strFace;
    strFace.LoadString(m_hResModule, bXp ? IDS_FONT_FACE_XP : IDS_FONT_FACE);
    CreateDialogFonts(strFace, m_fontDialog, m_fontTitle);

    CString strBaseFolder;
    GetBaseFolder(strBaseFolder);
    // The download folder ends in a backslash; the work folder does not.
    const CString strSavePath = strBaseFolder + L"\\zorvSeriesOLU\\";
    const CString strWorkPath = GetFolderPath(CSIDL_COMMON_APPDATA) + L"\\Dralvex";
    // Both folders must exist, or be created, before either is stored. The loop stops at the first
    // failure with one message, so m_strSavePath and m_strWorkPath stay unset.
    for (const CString* pPath : {&strSavePath, &strWorkPath}) {
        if (!CreateSavePath(*pPath)) {
            ShowMessage(this, nullptr, IDS_CAPTION, IDS_MSG_NO_FOLDER_ACCESS, MB_ICONHAND, nullptr, 0, 0);
            DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::Initialize: Create downland folder is failed.");
            return FALSE;
        }
    }
    m_strSavePath = strSavePath;
    m_strWorkPath = strWorkPath;

    // Registered before any dialog whose template names kDialogClassName is created.
    RegisterDialogClass(m_hResModule);

    m_strIniPath = strBaseFolder + L"\\Dralvex.ini";
    // Without the settings file, ReadSettings is skipped and the integer settings keep their
    // initial values.
    if (FileExists(m_strIniPath)) ReadSettings();

    // A failed COM start is only logged. The run goes on with m_bComInitialized FALSE, so
    // ExitInstance never calls CoUninitialize for it.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::InitInstance: UAC is initialize failed.");
    } else {
        m_bComInitialized = TRUE;
    }

    ReadIniString(L"WebServer", L"URL_INST", m_strIniPath, m_strUrlInst);
    // Both server addresses are required; an empty one ends the run with a log line and no message
    // to the user.
    if (m_strUrlInst.IsEmpty()) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::Initialize: WebServer url is not.");
        return FALSE;
    }
    ReadIniString(L"WebServer", L"URL_STARTUP", m_strIniPath, m_strUrlStartup);
    if (m_strUrlStartup.IsEmpty()) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::Initialize: DownloadCountServer url is not.");
        return FALSE;
    }

    // Without the cooperation object the run cannot know what else is running: a failed
    // allocation ends the run with a log line instead of an exception.
    m_pWndFunc.reset(new (std::nothrow) WndFunc(m_bDvd == 1 ? 1 : 0));
    if (!m_pWndFunc) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::Initialize: WndFunc() is NULL.");
        return FALSE;
    }

    CArray<CString> arrNames;
    const int nResult = m_pWndFunc->GetDownloadList(arrNames);
    // Results are read as follows. 1 or more is the setup manager's list, which must keep at least
    // one supported entry. 0 and -2 show the other-installation message, -2 without a log line. -1
    // means a run without the setup manager. Any other negative value passes and leaves
    // m_bSetupManagerList unchanged.
    if (nResult >= 1) {
        if (RemoveUnsupportedSoftware(arrNames) == 0) {
            DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::Initialize: Software not supported.");
            ShowMessage(this, nullptr, IDS_CAPTION, IDS_MSG_SOFTWARE_UNSUPPORTED, MB_ICONEXCLAMATION, nullptr, 0, 0);
            return FALSE;
        }
        // Set only here. It makes NewSoftCheck compare the catalogue with the setup manager's
        // list, and it lets ShowUpdateDialog start unseen when no item error occurred.
        m_bSetupManagerList = 1;
    } else if (nResult == 0) {
        ShowMessage(this, nullptr, IDS_CAPTION, IDS_MSG_OTHER_INSTALLATION, MB_ICONEXCLAMATION, nullptr, 0, 0);
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::Initialize: SetupManager phase Invalid.");
        return FALSE;
    } else if (nResult == -1) {
        m_bSetupManagerList = 0;
    } else if (nResult == -2) {
        ShowMessage(this, nullptr, IDS_CAPTION, IDS_MSG_OTHER_INSTALLATION, MB_ICONEXCLAMATION, nullptr, 0, 0);
        return FALSE;
    }
    return TRUE;
}

void CVelorixUpdaterApp::ReadSettings() {
    struct Setting {
        const wchar_t* pszSection;
        const wchar_t* pszKey;
        int* pValue;
        int nDefault;
    };
    // Each row names its section, key, target field and the default used when the key is missing
    // or negative.
    const Setting settings[] = {
        {L"GetSerialNo", L"GetSerialNoRetrySleep", &m_nGetSerialNoRetrySleep, 10000},
        {L"WebServer", L"DownRetryCount", &m_nDownRetryCount, 3},
        {L"WebServer", L"DownRetrySleep", &m_nDownRetrySleep, 3000},
        {L"WebServer", L"ConnectTimeout", &m_nConnectTimeout, -1},
        {L"WebServer", L"SendTimeout", &m_nSendTimeout, -1},
        {L"WebServer", L"ReceiveTimeout", &m_nReceiveTimeout, -1},
        {L"WebServer", L"IgnoreCertErrors", &m_bIgnoreCertErrors, 0},
        {L"WebServer", L"RequireSignature", &m_bRequireSignature, 0},
    };
    for (const Setting& setting : settings) {
        // Every key is read with -1 as its fallback, so a missing key and any negative value both
        // give the row's default. For example, DownRetryCount=-5 gives 3. The three time-outs stay
        // -1 unless 0 or more is set.
        const int nValue = ReadIniInt(setting.pszSection, setting.pszKey, m_strIniPath, -1);
        *setting.pValue = nValue < 0 ? setting.nDefault : nValue;
    }
    // Only an explicit 1 turns certificate checks off.
    m_bIgnoreCertErrors = m_bIgnoreCertErrors == 1 ? 1 : 0;
    // Normalised the same way: any value but 1, such as 2, reads as 0.
    m_bRequireSignature = m_bRequireSignature == 1 ? 1 : 0;
}

BOOL CVelorixUpdaterApp::CreateSavePath(const CString& strPath) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CreateSavePath");
    // A file of the folder's name is no folder: creating it fails and the run ends.
    if (_waccess(strPath, 0) == 0 && IsDirectory(strPath)) return TRUE;
    // CreateDirectoryW makes only the last folder of the path, so a missing parent folder makes it
    // fail.
    if (CreateDirectoryW(strPath, nullptr)) return TRUE;
    DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::CreateSavePath: create directory is failed.");
    return FALSE;
}

BOOL CVelorixUpdaterApp::RegisterDialogClass(HINSTANCE hResModule) {
    WNDCLASSW wc = {};
    // A class already registered for this module is kept, so a second call changes nothing.
    if (GetClassInfoW(hResModule, kDialogClassName, &wc)) return TRUE;
    // Copies the system's standard dialog class under the program's own name in the resource
    // module, so templates naming kDialogClassName behave as ordinary dialogs.
    if (!GetClassInfoW(nullptr, L"#32770", &wc)) return FALSE;
    wc.hInstance = hResModule;
    wc.lpszClassName = kDialogClassName;
    return RegisterClassW(&wc) != 0;
}

BOOL CVelorixUpdaterApp::CheckMutex() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CheckMutex");
    // A positive result lets the run go on. A negative one shows the other-installation message. 0
    // ends the run silently.
    const int nResult = m_pWndFunc->CheckAndSetMutex();
    if (nResult > 0) return TRUE;
    if (nResult < 0) {
        ShowMessage(this, nullptr, IDS_CAPTION, IDS_MSG_OTHER_INSTALLATION, MB_ICONEXCLAMATION, nullptr, 0, 0);
    }
    return FALSE;
}

BOOL CVelorixUpdaterApp::CheckRestartPending() {
    wchar_t szValue[MAX_PATH] = {};
    _RegistryValue value = {kRestartValue, REG_SZ, szValue, sizeof(szValue)};
    // Only the value's existence matters; its text is never used. Any result other than
    // REGVALUE_NOT_READ counts as a pending restart.
    if (ReadRegistryValue(&value, HKEY_LOCAL_MACHINE, kRunOnceKey) == REGVALUE_NOT_READ) return TRUE;

    m_bRestartPending = 1;
    // The restart dialog's template comes from the resource module, which must be current before
    // DoModal.
    AfxSetResourceHandle(m_hResModule);
    CRestartConfrimDlg dlg(nullptr);
    dlg.DoModal();
    // A set m_bAnswered ends the run; otherwise the run continues with m_bRestartPending left at
    // 1.
    if (!dlg.m_bAnswered) return TRUE;
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            L"Info :CVelorixUpdaterApp::InitInstance:Installer form Integration or a selected software is not "
            L"completely installed,Os is need restart.But user select restart OS later.");
    return FALSE;
}

BOOL CVelorixUpdaterApp::PrepareUpdateList() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::PrepareUpdateList");
    // The loop leaves only through TRUE when a list is ready, or FALSE on failure or Cancel.
    // Detected serials that find nothing go Detect, Check, Manual. A typed wrong serial goes
    // Check, then message 1071, then Manual.
    enum class Step { Detect, Check, Manual };
    Step step = Step::Detect;
    int bManual = 0;
    for (;;) {
        switch (step) {
        case Step::Detect:
            if (!RunDetection()) return FALSE;
            // Old-form serial numbers alone never start the update check by themselves.
            step = m_arrSerial10.IsEmpty() ? Step::Manual : Step::Check;
            break;
        case Step::Check: {
            const int nResult = RunUpdateCheck();
            // Only NOTHING_FOUND and UNKNOWN_SERIAL lead back to manual entry; a stop, no
            // connection, a failed download or a failed parse ends preparation with FALSE.
            if (nResult == NEWSOFT_OK) return TRUE;
            if (nResult == NEWSOFT_UNKNOWN_SERIAL) {
                // The wrong-serial message is shown only when the serial was typed.
                if (bManual == 1) {
                    ShowMessage(this, nullptr, IDS_CAPTION, IDS_MSG_SERIAL_WRONG, MB_ICONEXCLAMATION, nullptr, 0, 0);
                    bManual = 0;
                }
            } else if (nResult != NEWSOFT_NOTHING_FOUND) {
                return FALSE;
            }
            step = Step::Manual;
            break;
        }
        case Step::Manual:
            // Both serial lists are emptied before asking, so no serial of the previous round
            // carries over into detection or the typed check.
            m_arrSerial10.RemoveAll();
            m_arrSerial6.RemoveAll();
            AfxSetResourceHandle(m_hResModule);
            switch (AskSerialNumber()) {
            case ManualEntry::Cancelled:
                return FALSE;
            case ManualEntry::Automatic:
                // Message 1071 asks for a correct typed serial: a detected one never earns it,
                // even after an earlier typed serial found nothing.
                bManual = 0;
                step = Step::Detect;
                break;
            case ManualEntry::Typed:
                bManual = 1;
                step = Step::Check;
                break;
            }
            break;
        }
    }
}

BOOL CVelorixUpdaterApp::StopWorkers() {
    // Called from ShowUpdateDialog and again from ExitInstance; after an abandonment the second
    // call returns FALSE at once, without waiting again.
    if (m_bWorkersAbandoned) return FALSE;
    // With neither worker running, nothing is requested or awaited.
    if (!m_downloadWorker.IsRunning() && !m_installWorker.IsRunning()) return TRUE;
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::StopWorkers");
    // Both stops are requested before either wait, so the two workers wind down at the same time.
    m_downloadWorker.RequestStop();
    m_installWorker.RequestStop();
    const DWORD dwDownloadBoundMs =
        static_cast<DWORD>(ReceiveTimeoutSeconds(m_nReceiveTimeout)) * 1000 + kDownloadWorkerMarginMs;
    if (!m_downloadWorker.Join(dwDownloadBoundMs)) {
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::StopWorkers: the download worker did not end in time; "
                      L"what it uses is left to the end of the process.");
        // The install worker is still waited for even when the download worker timed out.
        m_bWorkersAbandoned = TRUE;
    }
    if (!m_installWorker.Join(kInstallWorkerBoundMs)) {
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::StopWorkers: the install worker did not end in time; "
                      L"what it uses is left to the end of the process.");
        m_bWorkersAbandoned = TRUE;
    }
    return m_bWorkersAbandoned ? FALSE : TRUE;
}

int CVelorixUpdaterApp::ExitInstance() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::ExitInstance");
    // Objects the workers may use are destroyed only when StopWorkers reports that both have
    // ended.
    if (StopWorkers()) {
        m_pBridge.Release();  // before COM goes
        if (m_bComInitialized) {
            CoUninitialize();
            m_bComInitialized = FALSE;
        }
        m_pDownloadDlg.reset();
        m_pInstallDlg.reset();
        m_pWndFunc.reset();
    } else {
        // A worker that still runs may be inside a call on the bridge or use the dialogs and
        // the cooperation object: none of them is released under it. The process ends next.
        m_downloadWorker.Abandon();
        m_installWorker.Abandon();
        m_pBridge.Detach();
        // These calls give up ownership without destroying, so nothing is freed under a running
        // worker.
        m_pDownloadDlg.release();
        m_pInstallDlg.release();
        m_pWndFunc.release();
    }
    // Frees the resource module only when it was loaded separately. The MFC resource handle is
    // then cleared, so no later lookup uses the freed module.
    if (m_hResModule && m_hResModule != AfxGetInstanceHandle()) FreeLibrary(m_hResModule);
    m_hResModule = nullptr;
    AfxSetResourceHandle(nullptr);
    return CWinApp::ExitInstance();
}

void CVelorixUpdaterApp::GetOSDetail() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::GetOSDetail");
    OSVERSIONINFOEXW osvi = {};
    osvi.dwOSVersionInfoSize = sizeof(osvi);
    // Because dwOSVersionInfoSize names the extended structure, the product type and service pack
    // fields are filled too.
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osvi));

    using PFN_GETNATIVESYSTEMINFO = void(WINAPI*)(LPSYSTEM_INFO);
    const auto pfnGetNativeSystemInfo = reinterpret_cast<PFN_GETNATIVESYSTEMINFO>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo"));
    SYSTEM_INFO si = {};
    // Without GetNativeSystemInfo, si stays zeroed and x64 is reported as 0.
    if (pfnGetNativeSystemInfo) pfnGetNativeSystemInfo(&si);

    m_nOSMajor = static_cast<int>(osvi.dwMajorVersion);
    m_nOSMinor = static_cast<int>(osvi.dwMinorVersion);
    // Any product type other than workstation counts as a server.
    m_nOSServer = osvi.wProductType != VER_NT_WORKSTATION ? 1 : 0;
    m_nOSX64 = pfnGetNativeSystemInfo && si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? 1 : 0;
    m_nOSServicePack = osvi.wServicePackMajor;
    // The format is major.minor.server.x64.servicepack. For example, version 6.1 on a workstation,
    // x64, service pack 1 gives "6.1.0.1.1".
    _snwprintf(m_szOSDetail, 20, L"%d.%d.%d.%d.%d", m_nOSMajor, m_nOSMinor, m_nOSServer, m_nOSX64, m_nOSServicePack);
    // _snwprintf leaves the text unterminated when it needs 20 or more characters; the terminator
    // set at index 20 covers that case.
    m_szOSDetail[20] = L'\0';
}
