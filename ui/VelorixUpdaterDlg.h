// CVelorixUpdaterDlg: the main update dialog. It lists the packages of the run with check
// boxes, versions, sizes and details, and its Install button checks rights, the User
// Account Control level and disk space, creates the elevation bridge and opens the licence
// dialog. Under the setup manager it can start the installation without being shown.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/Controls.h"
#include "fw/Dialog.h"
#include "fw/String.h"

#include <memory>

class CLicenseDlg;

class CVelorixUpdaterDlg : public CDialog {
public:
    explicit CVelorixUpdaterDlg(CWnd* pParent = nullptr);
    ~CVelorixUpdaterDlg() override;

    // The install list shown (the application's m_arrNeedInstall); set before DoModal.
    void SetUpdateInfoList(CArray<CUpdateInfo>* pUpdateInfoList);
    // The install start; TRUE when the licence dialog was opened.
    BOOL OnButtonUpdateCore();
    // Rebuilds the download list from the checked items and shows count and total.
    void SetSelectedSize();
    // TRUE when every fixed drive keeps 50 MiB beyond what the checked items need on it.
    BOOL CheckDiskSpaceEnough();
    // TRUE when the process token lists the built-in Administrators group (enabled or not).
    virtual BOOL IsCurUserAdmin();
    // Reads the three User Account Control policy values as decimal texts; FALSE when one
    // cannot be read.
    BOOL CheckUACLevel(CString& strLua, CString& strConsent, CString& strSecure);

    CListCtrl m_listUpdate;
    std::unique_ptr<CLicenseDlg> m_pLicenseDlg;
    CArray<CUpdateInfo>* m_pUpdateInfoList = nullptr;
    CArray<CUpdateInfo> m_arrDownloadList;
    int m_bShowDialog = 1;
    int m_nResult = 0;
    int m_bBridgeCreated = 0;

    // TRUE when the group list holds the built-in Administrators SID, whatever its attributes.
    static BOOL HasAdministratorsGroup(const TOKEN_GROUPS& groups);
    // 1 until the first show request of the run has been swallowed (see OnWindowPosChanging).
    static int s_bFirstShow;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;
    // Creates the elevation bridge into the application's m_pBridge; the creation's HRESULT.
    virtual HRESULT CreateBridge();

private:
    void CreateUpdateTable();
    // TRUE when the toggle of row nIndex is refused.
    BOOL UpdateCheckBox(int nIndex);
    void OnButtonUpdate();
    void OnButtonCancel();
    void OnlineUpdateClose();
    void ElevateCompleted(HRESULT hr);
    // Abandons the install start: under the setup manager the run ends.
    BOOL AbandonInstall();
    // Hands the download list to a new licence dialog and hides this one.
    void OpenLicenseDialog();
    void ShowDetails(int nRow);
    // Puts every row's check mark back to its item's state.
    void SyncCheckMarks();
    LRESULT OnListNotify(const NMHDR& header);
    LRESULT OnListKeyDown(const NMLVKEYDOWN& key);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    // Hit-test flags and row under the cursor position of the current message.
    int HitTestMessagePos(UINT& nFlags) const;
    void ApplyLayoutNudges();
    void MarkAllOutOfDisk();
    BOOL OnWindowPosChanging(WINDOWPOS& pos);
};
