// Runs one installer through the elevation bridge and reads its result.
#include "app/support/Log.h"
#include "fw/Bstr.h"
#include "transfer/HttpDownload.h"

namespace {
const wchar_t kSource[] = L"HttpDownload";
}  // namespace

int CHttpDownLoad::InstallApp(ITheUACBridge* pBridge, const CString& strInstaller, const CString& strParam,
                              bool bWait) {
    if (!pBridge) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::InstallApp: the elevation bridge was not created.");
        return static_cast<int>(E_POINTER);
    }
    const CBstr bstrInstaller(strInstaller);
    const CBstr bstrParam(strParam);
    // The bridge answers with the installer's own result as a success code (0 or 3010) and
    // with 1 for a failed installer; a failed call gives a negative code.
    return static_cast<int>(pBridge->InstallApp(bstrInstaller.Get(), bstrParam.Get(), bWait ? VARIANT_TRUE : VARIANT_FALSE));
}
