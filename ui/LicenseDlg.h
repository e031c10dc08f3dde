// CLicenseDlg: the licence agreements of the packages to be installed, one page per
// licence file (the first is the catalogue's), each downloaded once, shown read-only,
// printable, and accepted page by page before the download dialog takes over.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/Controls.h"
#include "fw/Dialog.h"

class CLicenseDlg : public CDialog {
public:
    // pParent: the main dialog; it receives WM_ONLINEUPDATE_CLOSE and parents the download dialog.
    explicit CLicenseDlg(CWnd* pParent);

    // The main dialog's download list; it outlives this dialog.
    void SetDownloadList(CArray<CUpdateInfo>* pDownloadList);

    // Prepares page nIndex: downloads its licence file first when bDownload is TRUE, then
    // streams the file into the visible control. 0 on success, 4 when the file cannot be
    // read, 10 for a negative index, or the download's DL_ERR_* result.
    int UpdateLicense(BOOL bDownload, int nIndex);
    // Streams strPath into the hidden print copy; TRUE when the file could not be read.
    BOOL ReadRtfToPrintCtrl(const CString& strPath);
    // Prints the rich-edit window hRich on the printer device context hDC; TRUE when printed.
    BOOL PrintRTF(HWND hRich, HDC hDC);
    // Enables or disables the page's controls together; disabling also disables Next.
    void EnableLicenseControls(BOOL bEnable);

    int m_nLicenseIndex = 0;
    CRichEditCtrl m_richLicense;
    CRichEditCtrl m_richPrint;
    CButton m_btnBack;
    CButton m_btnNext;
    CWnd* m_pParent;
    CArray<CUpdateInfo>* m_pDownloadList = nullptr;
    int m_nShownIndex = 0;
    CWnd* m_pMainDlg = nullptr;
    int m_bAutoStart = 0;
    CButton m_btnCancel;
    CButton m_btnAccept;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;

private:
    LRESULT EULAUpdate();
    void RTFSetup();
    void OnButtonNext();
    void OnButtonPrev();
    void OnButtonCancel();
    void DoPrint();
    // Checks "I accept" (bAccept) or "I do not accept"; Next is enabled only after accepting.
    void SetChoice(BOOL bAccept);
    BOOL HasLicense(int nIndex) const;
    // Enables the page once its text is loaded; focus on the decline button.
    void ShowPage();
    // A failure that ends the run: the user is told with message nMessageId, the caller logs
    // the failure at its own line, then EndRun asks the main dialog to close.
    void ShowFailure(UINT nMessageId);
    void EndRun();
    // Hands the accepted download list to the download dialog.
    void OpenDownloadDialog();

    // The first licence dialog of the run hides itself at its first background erase.
    static int s_bFirstErase;
};
