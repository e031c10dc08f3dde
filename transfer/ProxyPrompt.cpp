#include "transfer/ProxyPrompt.h"

#include "app/VelorixUpdater.h"
#include "fw/ResourceHandle.h"
#include "resources/resource.h"
#include "ui/NotifyDlg.h"

DWORD AskProxyCredential(CHttpFile& file, HWND hParentWnd) {
    if (m_hResModule) AfxSetResourceHandle(m_hResModule);
    CNotifyDlg notice;
    if (notice.Create(IDD_PROXY_NOTIFY)) notice.ShowWindow(SW_SHOW);
    const DWORD dwResult = file.ErrorDlg(hParentWnd, ERROR_INTERNET_INCORRECT_PASSWORD,
                                         FLAGS_ERROR_UI_FLAGS_GENERATE_DATA | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS);
    notice.DestroyWindow();
    return dwResult;
}
