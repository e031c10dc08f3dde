/*
 * Formats the texts that transfers log and send.
 */
#include "transfer/TransferText.h"

#include "app/support/VrxCommon.h"

#include <windows.h>

CString LastErrorText() {
    CString strText;
    NumberToText(strText);
    return strText;
}

CString Decimal(ULONGLONG nValue) {
    return CString(std::to_wstring(nValue));
}

std::string ToAnsi(const CString& str) {
    // The first call only measures the converted length; a failed or empty conversion leaves the
    // result empty.
    const int nBytes = WideCharToMultiByte(CP_THREAD_ACP, 0, str, str.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string strAnsi(static_cast<size_t>(nBytes > 0 ? nBytes : 0), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, str, str.GetLength(), strAnsi.data(), nBytes, nullptr, nullptr);
    return strAnsi;
}
