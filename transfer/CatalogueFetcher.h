// The transfer engine's side of the extension step's file requests: each fetch is one
// CHttpDownLoad::DownloadFile file request, and a shared session is a CSharedSession.
#pragma once

#include "catalogue/FileFetcher.h"

class CCatalogueFetcher final : public IFileFetcher {
public:
    std::unique_ptr<SharedSession> ShareSession() override;
    Result Fetch(const CString& strUrl, const CString& strSaveDir, int nIndex, HWND hParent, CString& strPath) override;
    BOOL NumberedPath(const CString& strSaveDir, const CString& strFileName, int nIndex,
                      CString& strPath) const override;
};

// The one fetcher of the program (it keeps no state).
CCatalogueFetcher& CatalogueFetcher();
