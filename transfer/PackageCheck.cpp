/*
 * Checks a finished package against the catalogue and removes one that fails. CheckPackage
 * compares the file's size on disk first and the digest computed while writing second, and stops
 * at the first mismatch. IsAnnouncedSizeWrong compares a server's announced length with the
 * catalogue size. DiscardPackage deletes the file together with its resume record.
 */
#include "transfer/PackageCheck.h"

#include "app/support/Log.h"
#include "transfer/ResumeRecord.h"
#include "transfer/TransferText.h"

namespace {

const wchar_t kSource[] = L"HttpDownload";

// A negative value keeps its sign: -1, which CheckPackage keeps when the size cannot be read,
// gives "-1 bytes".
CString Bytes(LONGLONG n) {
    return (n < 0 ? CString(L"-") + Decimal(static_cast<ULONGLONG>(-n)) : Decimal(static_cast<ULONGLONG>(n))) +
           L" bytes";
}

}  // namespace

PackageCheck CheckPackage(const CUpdateInfo& item, const CString& strPath, const CString& strDigest) {
    // The size is checked only when the catalogue gives a positive one. A file whose attributes
    // cannot be read keeps -1 and so never matches.
    if (item.m_nSize > 0) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        LONGLONG nFileSize = -1;
        if (GetFileAttributesExW(strPath, GetFileExInfoStandard, &data))
            nFileSize = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (nFileSize != item.m_nSize) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadThread:The downloaded file has " + Bytes(nFileSize) +
                        L", the catalogue gives " + Bytes(item.m_nSize) + L".The ItemID is " + item.m_strID);
            return PackageCheck::WrongSize;
        }
    }
    if (!item.m_strSha256.IsEmpty()) {
        // The comparison is exact, case included. An empty strDigest never equals a non-empty
        // catalogue digest, so a digest that was not computed fails the check and is logged as
        // "not known".
        if (strDigest != item.m_strSha256) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadThread:The SHA-256 of the downloaded file is [" +
                        (strDigest.IsEmpty() ? CString(L"not known") : strDigest) + L"], the catalogue gives [" +
                        item.m_strSha256 + L"].The ItemID is " + item.m_strID);
            return PackageCheck::WrongDigest;
        }
        DLV_LOG(kSource, LOG_LEVEL_TRACE,
                L"Info :CHttpDownLoad::DownloadThread:The SHA-256 of the downloaded file matches the catalogue.The ItemID is " +
                    item.m_strID);
    }
    return PackageCheck::Intact;
}

bool IsAnnouncedSizeWrong(const CUpdateInfo& item, LONGLONG nAnnounced) {
    // A size of zero or less on either side is treated as unknown and is no contradiction; only
    // two positive sizes that differ are.
    if (item.m_nSize <= 0 || nAnnounced <= 0 || nAnnounced == item.m_nSize) return false;
    DLV_LOG(kSource, LOG_LEVEL_ERROR,
            L"Error:CHttpDownLoad::DownloadThread:The server announced " + Bytes(nAnnounced) + L", the catalogue gives " +
                Bytes(item.m_nSize) + L".The ItemID is " + item.m_strID);
    return true;
}

void DiscardPackage(const CString& strPath) {
    if (strPath.IsEmpty()) return;
    // The resume record is removed before the file, even when the delete then fails.
    RemoveResumeRecord(strPath);
    // A file that is already gone counts as deleted and gets the trace line.
    if (!DeleteFileW(strPath) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR,
                L"Error:CHttpDownLoad::DownloadThread:Failed to delete the damaged file " + strPath +
                    L".GetLastError code is:" + LastErrorText());
        return;
    }
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::DownloadThread:The damaged file was deleted: " + strPath);
}
