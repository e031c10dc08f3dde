// CInstallDlg: the installation window. Created by the download dialog once the first
// package is on disk, it starts the install worker, shows which package of how many is being
// installed, reports failed installations and, when the worker has finished, hands over to
// the completion window, the restart question or the setup manager's finishing step.
// It also records pending restarts in the registry (SetNeedReboot, SetRebootRequired).
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/Dialog.h"
#include "fw/String.h"

#include <memory>

class CInstallCompletedDlg;
class CRestartConfrimDlg;

class CInstallDlg : public CDialog {
public:
    // pMainDlg: the main dialog, which receives the end-of-run request (may be null).
    explicit CInstallDlg(CWnd* pMainDlg);
    ~CInstallDlg() override;

    void SetInstallList(CArray<CUpdateInfo>* pDownloadList) { m_pDownloadList = pDownloadList; }

    // Write the empty RunOnce values "Dralvex" (an installation waits for a restart) and
    // "DralvexRebootRequired" (the restart was asked for); a failure is only logged.
    static void SetNeedReboot();
    static void SetRebootRequired();

    CWnd* m_pMainDlg;
    CArray<CUpdateInfo>* m_pDownloadList = nullptr;
    std::unique_ptr<CInstallCompletedDlg> m_pCompletedDlg;
    CString m_strFormat;
    int m_nInstallTotal = 0;
    std::unique_ptr<CRestartConfrimDlg> m_pRestartConfirmDlg;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;
    // Starts the install worker.
    virtual void StartInstallThread();

private:
    void OnAllDone();
    void OnItemFailed(int nItem);
    void ShowInstallCount(int nNumber);
    // TRUE when an installed package of the list asked for a restart.
    BOOL IsRestartNeeded() const;
    void HideDialogs() const;
};
