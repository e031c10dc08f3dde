/*
 * Checks a file's Authenticode signature with two WinVerifyTrust calls on the same WINTRUST_DATA:
 * a verify call that leaves state data open, then a close call that frees it. Between the two,
 * SignerOf reads the signer's name from that state. StatusText formats the status as hexadecimal
 * text.
 */
#include "fw/FileTrust.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>

namespace {

// The subject of the signer's certificate from the verification's state.
CString SignerOf(HANDLE hState) {
    CRYPT_PROVIDER_DATA* pData = WTHelperProvDataFromStateData(hState);
    if (!pData) return CString();
    CRYPT_PROVIDER_SGNR* pSigner = WTHelperGetProvSignerFromChain(pData, 0, FALSE, 0);
    if (!pSigner) return CString();
    CRYPT_PROVIDER_CERT* pCert = WTHelperGetProvCertFromChain(pSigner, 0);
    if (!pCert || !pCert->pCert) return CString();
    wchar_t szName[512] = {};
    // The count returned includes the terminating null, so 1 means an empty name, which is treated
    // like no name; longer names are cut to fit the 512 characters.
    if (CertGetNameStringW(pCert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, szName, 512) <= 1) return CString();
    return szName;
}

}  // namespace

CString FileTrust::StatusText() const {
    wchar_t szText[16] = {};
    // The LONG is printed as unsigned, so a negative status still gives 8 hex digits: "0x" plus 8
    // digits plus the null fit in the 16 characters.
    swprintf(szText, 16, L"0x%08lx", static_cast<unsigned long>(lStatus));
    return szText;
}

FileTrust CheckFileTrust(const CString& strPath) {
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = strPath;

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Revocation from what the computer already has: the check must not wait on the network.
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN | WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    FileTrust trust;
    trust.lStatus = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The state can exist even when the status is a failure, so an untrusted file may still report
    // a signer.
    if (data.hWVTStateData) trust.strSigner = SignerOf(data.hWVTStateData);
    // The close call must reuse this data so the state opened by the verify call is freed; its
    // result does not matter.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return trust;
}
