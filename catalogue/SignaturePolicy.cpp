/*
 * Decides whether a file may run. The file's trust result and signer are always logged at trace
 * level. A file that IsTrusted rejects is refused, with an error line naming it, only while the
 * shared catalogue context's m_bRequireSignature is nonzero.
 */
#include "catalogue/SignaturePolicy.h"

#include "app/support/Log.h"
#include "catalogue/CatalogueContext.h"
#include "fw/FileTrust.h"

namespace {
const wchar_t kSource[] = L"HttpDownload";
}  // namespace

bool SignatureAllows(const CString& strPath, const wchar_t* pszWho) {
    const FileTrust trust = CheckFileTrust(strPath);
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            CString(L"Info :") + pszWho + L":The signature of [" + strPath + L"] is " + trust.StatusText() +
                L", signer [" + trust.strSigner + L"]");
    if (trust.IsTrusted() || CatalogueContext().m_bRequireSignature == 0) return true;
    DLV_LOG(kSource, LOG_LEVEL_ERROR,
            CString(L"Error:") + pszWho + L":The file has no trusted signature and RequireSignature=1: [" + strPath + L"]");
    return false;
}
