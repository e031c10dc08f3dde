// CInstallCompletedDlg: the completion window, "Software installation ended."; OK, the
// close box and Esc end the run.
#pragma once

#include "fw/Dialog.h"

class CInstallCompletedDlg : public CDialog {
public:
    // pMainDlg: the main dialog, which receives the end-of-run request (may be null).
    explicit CInstallCompletedDlg(CWnd* pMainDlg);

    CWnd* m_pMainDlg;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnButtonCompleted();
};
