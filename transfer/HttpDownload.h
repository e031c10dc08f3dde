// CHttpDownLoad: the program's exchanges with the update and counting servers over WinINet:
// one synchronous request (file GET, catalogue POST, count-report POST) whose answer is
// saved in the download folder, the numbered save paths of downloaded files, module
// downloads with progress and resumption, and the download-count report.
#pragma once

#include "bridge/DlvUACBridge_h.h"
#include "fw/Array.h"
#include "fw/String.h"
#include "fw/Sha256.h"
#include "scanner/ScannerInfo.h"

#include <windows.h>

#include <atomic>
#include <utility>
#include <vector>

// Results of the transfers.
enum {
    DL_OK = 0,           // status 200, body stored
    DL_ERR_CONNECT = 1,  // not sent, not answered with 200, or an internet failure
    DL_ERR_DISK = 2,     // not enough free disk space
    DL_ERR_FILE = 3,     // the answer could not be stored
    DL_ERR_RETRY = 8,    // interrupted; trying again is worth it
    DL_ERR_REFUSED = 9,  // the server refused access (401, 403), or a proxy did (407) with no prompt to ask
    DL_ERR_DAMAGED = 10,   // the package differs from the catalogue's size or checksum, also when fetched again
    DL_ERR_UNSIGNED = 11,  // the package has no trusted signature and the settings require one
};

// What DownloadFile requests.
enum {
    DLKIND_FILE = 1,       // GET; saved under the URL's file name
    DLKIND_CATALOGUE = 2,  // POST of the scanners' serial numbers; saved as "AutoUpdateList.xml"
    DLKIND_COUNT = 3,      // POST of the caller's report text; saved as "DownloadCount.xml"
};

class IDownloadWindow;

class CHttpDownLoad {
public:
    // Sends one request of kind nKind to strUrl (http or https) and saves a 200 answer's body in
    // strSaveDir (which ends with a path separator). strOutPath receives the saved file's path
    // once the file is named, and is left unchanged by failures before that. nIndex numbers the
    // file (RenameDownFile), -1 for none. hParentWnd owns the proxy credential prompt (may be
    // null). pScanners: the serial numbers posted by a catalogue request; strBody: the text
    // posted by a count report. Returns DL_OK, DL_ERR_CONNECT or DL_ERR_FILE, and DL_ERR_REFUSED for
    // a file request (nKind DLKIND_FILE) that the server refused (401, 403).
    static int DownloadFile(int nKind, CString& strOutPath, const CString& strSaveDir, const CString& strUrl, int nIndex,
                     HWND hParentWnd, const CArray<_ScannerInfo>* pScanners, const CString& strBody);

    // The save path strSaveDir + strFileName, numbered with nIndex + 1 before the extension
    // when nIndex is 0 or more ("setup.exe", 0 gives "setup_01.exe"; "readme", 11 gives
    // "readme_12"). FALSE, with strOutPath unchanged, when the path would be longer than
    // MAX_PATH - 1 characters.
    static BOOL RenameDownFile(const CString& strSaveDir, const CString& strFileName, int nIndex,
                               CString& strOutPath);

    // Downloads the module at strUrl (item nIndex of the dialog's list) into strSaveDir under
    // its numbered name, reporting progress to the download dialog pDlg (not null) and obeying
    // its pause and cancel flags. strOutPath receives the save path once the file is named; nTotalSize the size the
    // server announced. DL_OK also when the cancel flag stopped the transfer. A part that an
    // earlier run left, with its resume record, is continued when the server proves it is
    // the same file (If-Range); otherwise the file starts from the beginning. pDigest, when
    // given, ends up fed with the whole file's bytes (a kept part is read once first).
    static int DownloadBigFile(int nIndex, CString& strOutPath, const CString& strSaveDir, const CString& strUrl,
                               LONGLONG& nTotalSize, IDownloadWindow* pDlg, CSha256* pDigest = nullptr);
    // Continues the partly saved file strPath of item nIndex with a range request until it
    // holds nExpectedSize bytes; pDigest as for DownloadBigFile.
    static int RetryDownBigFile(LONGLONG nExpectedSize, int nIndex, const CString& strPath, const CString& strUrl,
                                IDownloadWindow* pDlg, CSha256* pDigest = nullptr);
    // TRUE when the volume of strDirectory has room for nNeededBytes for the calling user.
    static BOOL CheckDiskSpace(ULONGLONG nNeededBytes, const CString& strDirectory);

    // Tells the counting service that the module strModuleUrl (package strShortName, version
    // strVersion) was downloaded; TRUE when the service acknowledged it.
    static BOOL SendDownloadCountInfo(const CString& strShortName, const CString& strVersion,
                                      const CString& strModuleUrl);
    // The version as the counting service takes it: "1.2.30" gives "V1.2L30"; missing numbers are 0.
    static CString FormatCountVersion(const CString& strVersion);

    // The WinINet time-out options (option, milliseconds) that the settings ask for: each of the
    // connect, send and receive time-outs whose setting (whole seconds) is greater than 0.
    static std::vector<std::pair<DWORD, DWORD>> GetTimeoutOptions(int nConnectTimeout, int nSendTimeout,
                                                                  int nReceiveTimeout);

    // The download worker: downloads every waiting item of the download dialog's list in order,
    // retrying and reporting as the settings say, and marks each item downloaded or failed. 1
    // after the last item, 0 after giving up or after a cancel.
    static UINT DownloadThread(IDownloadWindow* pDlg);
    // The same as a thread procedure (AfxBeginThread, CJoinableThread::Start): pParam must be
    // an IDownloadWindow* (a dialog's own pointer converted to LPVOID would not point at it).
    static UINT DownloadThread(LPVOID pParam);
    // The install worker (pParam unused): waits for m_bInstallStarted, then installs each item
    // of the download dialog's list (the context's DownloadWindow) once it is downloaded, in
    // list order, through the elevation bridge, reporting to the context's InstallWindow. 1
    // after the last item; 0 when the end of the run stopped it (the installer that was
    // running finished first).
    static UINT InstallThread(LPVOID pParam);
    // How many times the install workers of the process have looked again (once a second) at
    // an item still downloading. Tests wait on the count rather than on time.
    static inline std::atomic<int> s_nInstallWaitRounds{0};
    // Runs one installer through the bridge: 0 success, 3010 success with a restart required,
    // anything else failure (also without a bridge, logged).
    static int InstallApp(ITheUACBridge* pBridge, const CString& strInstaller, const CString& strParam, bool bWait);
};
