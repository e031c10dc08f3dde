// What the update check's extension step needs of the transfer engine: saving one file from
// the update server, the save path with an item's number in the file name, and one session
// shared by a run of such requests. The transfer engine (transfer/) implements it; the
// application object hands it to the catalogue context at start-up.
#pragma once

#include "fw/String.h"

#include <windows.h>

#include <memory>

class IFileFetcher {
public:
    enum class Result {
        Saved,
        // The connection, the server's refusal (401, 403) or the local file failed: the user
        // may try again later.
        NotReached,
        Failed,  // any other failure
    };

    // While the returned object lives, the calling thread's fetches share one internet
    // session and one connection for each server.
    class SharedSession {
    public:
        virtual ~SharedSession() = default;
    };
    virtual std::unique_ptr<SharedSession> ShareSession() = 0;

    // Saves the file at strUrl into strSaveDir under the URL's file name, numbered with nIndex
    // (-1 for none) as NumberedPath does. strPath receives the file's path once it is named
    // (a failure after that leaves it set). A prompt (the proxy's) is shown over hParent,
    // which may be null.
    virtual Result Fetch(const CString& strUrl, const CString& strSaveDir, int nIndex, HWND hParent,
                         CString& strPath) = 0;

    // The save path strSaveDir + strFileName, numbered with nIndex + 1 before the extension
    // when nIndex is 0 or more ("setup.exe", 0 gives "setup_01.exe"). FALSE, with strPath
    // unchanged, when the path would be too long.
    virtual BOOL NumberedPath(const CString& strSaveDir, const CString& strFileName, int nIndex,
                              CString& strPath) const = 0;

protected:
    ~IFileFetcher() = default;
};
