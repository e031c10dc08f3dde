/*
 * Shows the system's proxy credential prompt for a request while the application's notice window
 * is open, closes that notice afterwards, and returns the prompt's answer.
 */
#include "transfer/ProxyPrompt.h"

#include "transfer/TransferContext.h"

DWORD AskProxyCredential(CHttpFile& file, HWND hParentWnd) {
    const std::unique_ptr<CDialog> pNotice = TransferContext().OpenProxyNotice();
    const DWORD dwResult = file.ErrorDlg(hParentWnd, ERROR_INTERNET_INCORRECT_PASSWORD,
                                         FLAGS_ERROR_UI_FLAGS_GENERATE_DATA | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS);
    if (pNotice) pNotice->DestroyWindow();
    return dwResult;
}
