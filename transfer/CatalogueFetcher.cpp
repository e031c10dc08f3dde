/*
 * Adapts the transfer engine to the catalogue's IFileFetcher: fetches run DownloadFile as plain
 * file requests, and a shared session keeps a CSharedSession alive for as long as the returned
 * object exists.
 */
#include "transfer/CatalogueFetcher.h"

#include "transfer/HttpDownload.h"
#include "transfer/SharedSession.h"

namespace {

class CFetchSession final : public IFileFetcher::SharedSession {
    CSharedSession m_session;
};

}  // namespace

std::unique_ptr<IFileFetcher::SharedSession> CCatalogueFetcher::ShareSession() {
    return std::make_unique<CFetchSession>();
}

IFileFetcher::Result CCatalogueFetcher::Fetch(const CString& strUrl, const CString& strSaveDir, int nIndex,
                                              HWND hParent, CString& strPath) {
    // File requests carry no window interface and no request body.
    switch (
        CHttpDownLoad::DownloadFile(DLKIND_FILE, strPath, strSaveDir, strUrl, nIndex, hParent, nullptr, CString())) {
        case DL_OK:
            return Result::Saved;
        // Connection, file and refusal results mean the file was not reached; retry, disk and all
        // other codes are plain failures.
        case DL_ERR_CONNECT:
        case DL_ERR_FILE:
        case DL_ERR_REFUSED:
            return Result::NotReached;
        default:
            return Result::Failed;
    }
}

BOOL CCatalogueFetcher::NumberedPath(const CString& strSaveDir, const CString& strFileName, int nIndex,
                                     CString& strPath) const {
    return CHttpDownLoad::RenameDownFile(strSaveDir, strFileName, nIndex, strPath);
}

CCatalogueFetcher& CatalogueFetcher() {
    static CCatalogueFetcher fetcher;
    return fetcher;
}
