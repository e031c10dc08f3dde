// The install worker: installs the items of the download list in list order as the download
// worker makes them ready, running each item's setup commands through the elevation bridge.
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "catalogue/SignaturePolicy.h"
#include "setupmgr/WndFunc.h"
#include "transfer/DownloadListLock.h"
#include "transfer/DownloadWindow.h"
#include "transfer/HttpDownload.h"
#include "transfer/TransferContext.h"

namespace {

const wchar_t kSource[] = L"HttpDownload";

// Status images of an item in the setup manager's list.
enum { SETUPMGR_INSTALLING = 1, SETUPMGR_INSTALLED = 2, SETUPMGR_FAILED = 3 };

CString SoftwareText(const wchar_t* pszPrefix, const CUpdateInfo& item, const wchar_t* pszVersionLabel) {
    return CString(pszPrefix) + item.m_strTitle + pszVersionLabel + item.m_strVersion;
}

const CJoinableThread& Worker() {
    return TransferContext().m_installWorker;
}

// Writes the item's state into the setup manager's list. Never called under g_csDownloadList:
// the write is a message to another process, which may be slow to answer or not answer at all.
void ReportToSetupManager(const CUpdateInfo& item, int nStatus) {
    const CTransferContext& context = TransferContext();
    if (context.m_bSetupManagerList == 1 && context.m_pWndFunc)
        context.m_pWndFunc->SetListItemStat(item.m_strTitle, nStatus);
}

// Runs a downloaded self-extracting package by itself, hidden, in the download folder, and
// waits for it: TRUE when it ended with exit code 0.
BOOL RunPackage(const CString& strPackage, const CString& strWorkDir) {
    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(strPackage, nullptr, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        strWorkDir.IsEmpty() ? nullptr : strWorkDir.GetString(), &si, &pi)) {
        return FALSE;
    }
    const CHandle hProcess(pi.hProcess);
    const CHandle hThread(pi.hThread);
    DWORD dwExitCode = 1;
    return WaitForSingleObject(hProcess.Get(), INFINITE) == WAIT_OBJECT_0 &&
           GetExitCodeProcess(hProcess.Get(), &dwExitCode) && dwExitCode == 0;
}

class CInstaller {
public:
    CInstaller(const IDownloadWindow& downloadDlg, const CWnd& installDlg, CArray<CUpdateInfo>& list)
        : m_downloadDlg(downloadDlg), m_installDlg(installDlg), m_list(list) {}

    void Run() {
        DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::InstallThread: install start.");
        for (int i = 0; i < m_list.GetSize(); ++i) {
            CUpdateInfo item = CopyListItem(m_list, i);
            while (item.m_nProcState == ITEM_WAITING) {
                if (!Worker().SleepUnlessStopped(1000)) break;
                item = CopyListItem(m_list, i);
                ++CHttpDownLoad::s_nInstallWaitRounds;
            }
            if (Worker().StopRequested()) {
                LogStopped();
                return;
            }
            switch (item.m_nProcState) {
            case ITEM_DOWNLOADED:
                Install(i, item);
                break;
            case ITEM_INSTALLED:
                DLV_LOG(kSource, LOG_LEVEL_TRACE,
                        SoftwareText(L"Info :CHttpDownLoad::InstallThread: install finish,software is:", item,
                                     L",software version is:"));
                break;
            case ITEM_DOWNLOAD_FAILED:
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        SoftwareText(L"Error:download error install failed,software is:", item, L",software version is:"));
                break;
            case ITEM_INSTALL_FAILED:
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        SoftwareText(L"Error:install error install failed,software is:", item, L",software version is:"));
                break;
            default:
                break;
            }
        }
    }

private:
    static void LogStopped() {
        DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::InstallThread: the run is ending; no further installer is started.");
    }

    // Runs the item's setup commands in order; the first failure ends the item. The end of
    // the run lets the installer that runs finish and starts no other.
    void Install(int i, CUpdateInfo& item) {
        m_installDlg.SendMessage(WM_INST_ITEM_START, 0, i + 1);
        ReportToSetupManager(item, SETUPMGR_INSTALLING);
        const auto pSetupList = item.m_pSetupList;
        if (!pSetupList) return;
        for (int k = 0; k < pSetupList->GetSize(); ++k) {
            if (Worker().StopRequested()) {
                LogStopped();
                return;
            }
            const _SetupInfo& cmd = pSetupList->GetAt(k);
            CString strInstaller = cmd.strSetupCmd;
            if (k == 0) {
                item.m_bNeedReboot = 0;
                if (item.m_nAutoPlay == 0) {
                    if (!SignatureAllows(item.m_strLocalFile, L"CHttpDownLoad::InstallThread") ||
                        !RunPackage(item.m_strLocalFile, TransferContext().m_strSavePath)) {
                        Fail(i, item);
                        return;
                    }
                } else {
                    strInstaller = item.m_strLocalFile;
                }
            }
            // A command that names a file (not a program the system finds by name) is checked first.
            if (GetFileAttributesW(strInstaller) != INVALID_FILE_ATTRIBUTES &&
                !SignatureAllows(strInstaller, L"CHttpDownLoad::InstallThread")) {
                Fail(i, item);
                return;
            }
            // A reference of the worker's own for the call: the bridge stays alive until the
            // installer has returned, whatever the rest of the program does meanwhile.
            const CComPtr<ITheUACBridge> pBridge = TransferContext().m_pBridge;
            const int nResult = CHttpDownLoad::InstallApp(pBridge.Get(), strInstaller, cmd.strSetupParam, true);
            const DWORD dwLastError = GetLastError();
            DLV_LOG(kSource, LOG_LEVEL_TRACE,
                    L"Info :CHttpDownLoad::InstallThread: installer path is [" + strInstaller +
                        L"], install param iss path is [" + cmd.strSetupParam + L"]");
            if (nResult != 0 && nResult != ERROR_SUCCESS_REBOOT_REQUIRED) {
                Fail(i, item);
                return;
            }
            {
                CSingleLock lock(g_csDownloadList);
                item.m_nProcState = ITEM_INSTALLED;
                if (dwLastError == ERROR_SUCCESS_REBOOT_REQUIRED || nResult == ERROR_SUCCESS_REBOOT_REQUIRED ||
                    item.m_nForceReboot != 0) {
                    item.m_bNeedReboot = 1;
                }
                m_list.SetAt(i, item);
            }
            ReportToSetupManager(item, SETUPMGR_INSTALLED);
            DLV_LOG(kSource, LOG_LEVEL_TRACE,
                    SoftwareText(L"Info :CHttpDownLoad::InstallThread: install is success,software is:", item,
                                 L",software version is:"));
        }
    }

    // Reports the failed item to both dialogs (with Cancel of the download dialog disabled
    // meanwhile) and marks it failed.
    void Fail(int i, CUpdateInfo& item) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR,
                SoftwareText(L"Error:CHttpDownLoad::InstallThread: install is failed.Software:", item,
                             L",Software version is:"));
        // At the end of the run the failure is only recorded, not shown.
        if (Worker().WaitOrStop(TransferContext().m_hDownloadInstallEvent.Get(), INFINITE) == WAIT_OBJECT_0) {
            ::SendMessageW(m_downloadDlg.ReportWindow(), WM_INSTALL_ERROR, 1, 0);
            m_installDlg.SendMessage(WM_INST_ITEM_FAILED, 0, i);
            ::SendMessageW(m_downloadDlg.ReportWindow(), WM_INSTALL_ERROR, 0, 0);
        }
        {
            CSingleLock lock(g_csDownloadList);
            item.m_nProcState = ITEM_INSTALL_FAILED;
            m_list.SetAt(i, item);
        }
        ReportToSetupManager(item, SETUPMGR_FAILED);
    }

    const IDownloadWindow& m_downloadDlg;
    const CWnd& m_installDlg;
    CArray<CUpdateInfo>& m_list;
};

}  // namespace

UINT CHttpDownLoad::InstallThread(LPVOID) {
    DLV_TRACE_SCOPE(kSource, L"CHttpDownLoad::InstallThread");
    const CTransferContext& context = TransferContext();
    while (context.m_bInstallStarted != 1) {
        if (!Worker().SleepUnlessStopped(1000)) return 0;
    }
    const IDownloadWindow* pDownloadDlg = context.DownloadWindow();
    const CWnd* pInstallDlg = context.InstallWindow();
    CArray<CUpdateInfo>* pList = pDownloadDlg ? pDownloadDlg->GetDownloadList() : nullptr;
    if (pDownloadDlg && pInstallDlg && pList) CInstaller(*pDownloadDlg, *pInstallDlg, *pList).Run();
    if (pDownloadDlg) {
        while ((pDownloadDlg->IsErrorShown() || pDownloadDlg->IsCanceled()) && Worker().SleepUnlessStopped(1000)) {
        }
    }
    // At the end of the run the closing step (completion window, restart question, the setup
    // manager's last page) is not started any more.
    if (Worker().StopRequested()) return 0;
    if (pInstallDlg) pInstallDlg->SendMessage(WM_INST_ALL_DONE, 0, (pList ? pList->GetSize() : 0) - 1);
    return 1;
}
