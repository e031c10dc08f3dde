/*
 * Reports one module download to the counting service: it builds the form body from the first
 * serial number, the MAC address and the version, posts it through DownloadFile as a count
 * request, and retries on connection or file failures. The saved answer is then checked by
 * CheckDownloadCountResult.
 */
#include "transfer/HttpDownload.h"

#include "app/support/Log.h"
#include "app/support/VrxCommon.h"
#include "transfer/TransferContext.h"

#include <algorithm>

namespace {

const wchar_t kSource[] = L"HttpDownload";
const wchar_t kCountAnswerFile[] = L"DownloadCount.xml";

}  // namespace

BOOL CHttpDownLoad::SendDownloadCountInfo(const CString& strShortName, const CString& strVersion,
                                          const CString& strModuleUrl) {
    DLV_TRACE_SCOPE(kSource, L"CHttpDownLoad::SendDownloadCountInfo");
    CTransferContext& context = TransferContext();
    CString strPath = context.m_strSavePath + kCountAnswerFile;
    // An answer of an earlier report must never be taken for this one's.
    if (FileExists(strPath)) DeleteExistingFile(strPath);

    // Only the first serial of the list is reported.
    if (context.m_arrSerial10.IsEmpty()) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::SendDownloadCountInfo:get serialNo failed!");
        return FALSE;
    }
    const CString strSerial = context.m_arrSerial10[0].strSerialNo;
    const CString strSN = EncodeIdentifier(strSerial);
    if (strShortName.IsEmpty()) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::SendDownloadCountInfo:get shortName failed!");
        return FALSE;
    }
    CString strMac;
    GetMacAddress(strMac);
    CString strBody;
    // SN2 carries the first five characters of the plain serial, while SN and MAC are sent
    // encoded.
    strBody.Format(L"SN=%s&SN2=%s&OS=Win&SOFT=%s&VL=%s&KIND=Down&MAC=%s&URL=%s&CLTYPE=ZORVDLV1", strSN.GetString(),
                   strSerial.Left(5).GetString(), strShortName.GetString(), FormatCountVersion(strVersion).GetString(),
                   EncodeIdentifier(strMac).GetString(), strModuleUrl.GetString());
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::SendDownloadCountInfo:Send Params is " + strBody);

    auto send = [&] {
        return DownloadFile(DLKIND_COUNT, strPath, context.m_strSavePath, context.m_strUrlStartup, -1, nullptr, nullptr,
                            strBody);
    };
    int nResult = send();
    // Up to m_nDownRetryCount extra attempts, each only after a connection or file failure and a
    // pause of m_nDownRetrySleep milliseconds, with negative values treated as 0.
    for (int i = 0; i < context.m_nDownRetryCount && (nResult == DL_ERR_CONNECT || nResult == DL_ERR_FILE); ++i) {
        // The end of the run cuts the pause short and gives up.
        if (!context.m_downloadWorker.SleepUnlessStopped(static_cast<DWORD>(std::max(context.m_nDownRetrySleep, 0))))
            break;
        nResult = send();
    }
    // The answer is checked even after failed sends; since the old answer file was deleted, a
    // failed send cannot pass on a stale one.
    if (!context.CheckDownloadCountResult(strPath)) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::SendDownloadCountInfo:ParseXml fail.");
        return FALSE;
    }
    return TRUE;
}

// Reads up to three dot-separated numbers, missing ones staying 0; "2.5.13" gives "V2.5L13" and
// "2.5" gives "V2.5L0".
CString CHttpDownLoad::FormatCountVersion(const CString& strVersion) {
    int numbers[3] = {};
    int iStart = 0;
    for (int& nNumber : numbers) {
        // Once the text is used up, iStart passes its length and the remaining numbers stay 0.
        if (iStart > strVersion.GetLength()) break;
        int iDot = strVersion.Find(L'.', iStart);
        if (iDot < 0) iDot = strVersion.GetLength();
        nNumber = _wtoi(strVersion.Mid(iStart, iDot - iStart));
        iStart = iDot + 1;
    }
    CString strText;
    strText.Format(L"V%d.%dL%d", numbers[0], numbers[1], numbers[2]);
    return strText;
}
