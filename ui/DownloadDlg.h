// CDownloadDlg: the download dialog. It lists the packages of the download list, starts the
// download worker, follows the worker's messages (rows, progress bar, status line, result
// messages), handles Cancel and creates the installation dialog once the first package is on
// disk. The worker threads read its window, its list and its pause and cancel flags.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/Controls.h"
#include "fw/Dialog.h"
#include "fw/String.h"
#include "transfer/DownloadWindow.h"

#include <atomic>

class CDownloadDlg : public CDialog, public IDownloadWindow {
public:
    // pMainDlg: the main dialog, which receives the end-of-run request (may be null).
    explicit CDownloadDlg(CWnd* pMainDlg = nullptr);

    void SetDownloadList(CArray<CUpdateInfo>* pDownloadList);
    CArray<CUpdateInfo>* GetDownloadList() const override { return m_pDownloadList; }
    // TRUE once the dialog was collapsed to a zero-size window (downloads over, error or cancel).
    BOOL IsCollapsed() const;

    // What the workers read (IDownloadWindow).
    HWND ReportWindow() const override { return m_hWnd; }
    bool IsCancelAsked() const override { return m_bCancelAsked != 0; }
    bool IsCanceled() const override { return m_bCanceled != 0; }
    bool IsCancelConfirmed() const override { return m_bCancelConfirmed != 0; }
    bool IsErrorShown() const override { return m_bErrorShown != 0; }

    CListCtrl m_listDownload;
    CProgressCtrl m_progress;
    CWnd m_staticStatus;
    // Set while the cancel question is open; back to 0 only when it is answered No.
    std::atomic<int> m_bCancelAsked{0};
    // Set while a confirmed cancel is being applied.
    std::atomic<int> m_bCanceled{0};
    // Set while the message of a download result is open.
    std::atomic<int> m_bErrorShown{0};
    // Set for good once the user confirmed the cancel: the transfer leaves its pause and the
    // download thread ends.
    std::atomic<int> m_bCancelConfirmed{0};
    CArray<CUpdateInfo>* m_pDownloadList = nullptr;
    CWnd* m_pMainDlg;
    ULONGLONG m_nTotalBytes = 0;
    ULONGLONG m_nCurBytes = 0;
    ULONGLONG m_nDoneBytes = 0;
    ULONGLONG m_nCurSize = 0;
    ULONGLONG m_nTotalDisplay = 0;
    int m_nLastPercent = -1;
    int m_bItemStarted = 0;
    int m_nCurrentItem = -1;  // row drawn with the emphasis font; -1 for none

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;
    // Starts the download worker on this dialog (owned by the application).
    virtual void StartDownloadThread();

private:
    void OnButtonCancel();
    void OnItemStart(int nItem, WPARAM nBytes);
    void OnProgress(int nItem, WPARAM nBytes);
    void OnItemDone(int nItem);
    // nItem: the item a per-package failure (damaged, unsigned) concerns.
    void OnResult(int nCode, int nItem);
    void OnFirstDone();
    void OnInstallError(WPARAM wParam);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* pDraw) const;
    void ApplyLayoutNudges();
    void SetRowText(int nRow, const CString& strTemplate);
    // Sizes of item nItem of the list, read under the list's lock.
    ULONGLONG ItemSize(int nItem) const;
    void Collapse() const;
    void PostCloseToMainDlg() const;

    CString m_strRowWaiting;
    CString m_strRowDownloading;
    CString m_strRowDownloaded;
    CString m_strStatusFormat;
    CString m_strTotalSize;
    int m_nPackages = 0;
    CString m_strStatus;
};
