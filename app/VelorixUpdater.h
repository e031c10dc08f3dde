// CVelorixUpdaterApp: the application object. It owns everything that lives for the
// whole run (settings, command-line options, working folders, OS description, serial
// lists, fonts, the setup-manager cooperation object) and InitInstance runs the program
// as one sequence: prepare, refuse to run beside conflicting programs, honour a pending
// restart, find serial numbers, ask the update server, show the update dialog.
#pragma once

#include "app/support/VrxCommon.h"
#include "fw/ComInit.h"
#include "fw/String.h"
#include "fw/WinApp.h"
#include "ui/UiContext.h"

#include <optional>

class CGetFileListDlg;
class CGetSerialNoDlg;
class WndFunc;

// Results of NewSoftCheck. Apart from 0, 999 and 9999 each is also the id of the string
// that tells the user about it.
enum {
    NEWSOFT_OK = 0,                  // the install list is ready
    NEWSOFT_STOPPED = 999,           // the user stopped the check
    NEWSOFT_DOWNLOAD_FAILED = 1039,  // the catalogue could not be saved
    NEWSOFT_NO_CONNECTION = 1041,    // no server, or its answer was no catalogue
    NEWSOFT_PARSE_FAILED = 1045,     // the catalogue could not be read
    NEWSOFT_UNKNOWN_SERIAL = 1071,   // the server refused the serial numbers
    NEWSOFT_NOTHING_FOUND = 9999,    // nothing applies to this computer
};

class CVelorixUpdaterApp : public CWinApp, public CUiContext {
public:
    CVelorixUpdaterApp();
    ~CVelorixUpdaterApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    BOOL Initialize();
    void ParseCommandLine(const CString& strCmdLine);
    BOOL CheckMutex();
    // Creates one working folder (the download folder or the work folder) when it is missing.
    BOOL CreateSavePath(const CString& strPath);
    // Reads the integer settings of the settings file m_strIniPath.
    void ReadSettings();
    // Registers the dialog class every template names, once per process.
    static BOOL RegisterDialogClass(HINSTANCE hResModule);
    BOOL PrepareUpdateList();
    // The update check: catalogue request, parse, selection. pProgressThread may be null.
    int NewSoftCheck(CGetFileListDlg* pProgressThread);
    int ShowUpdateDialog();
    void GetOSDetail();

    void SetUrlStartup(const CString& strUrl) { m_strUrlStartup = strUrl; }

    // Asks both workers to stop and waits for them, each within its bound (a worker that does
    // not end is logged). TRUE when neither runs any more; FALSE leaves what they use to the
    // end of the process (m_bWorkersAbandoned).
    BOOL StopWorkers();
    BOOL m_bWorkersAbandoned = FALSE;
    CString m_strUrlInst;
    int m_bDvd = 0;

private:
    // The update check with its progress dialog; the result of NewSoftCheck.
    int RunUpdateCheck();
    BOOL CheckRestartPending();
    // COM of the main thread, from Initialize to ExitInstance.
    std::optional<CComInit> m_comInit;
};

CVelorixUpdaterApp* GetUpdaterApp();
