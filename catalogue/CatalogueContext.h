// What the catalogue subsystem reads and keeps for one run: the settings and paths it needs,
// the catalogue's items and what the server said with them, and the steps of the update
// check's selection (parse, extension settings, installed-version probes, order).
#pragma once

#include "catalogue/UpdateInfo.h"
#include "scanner/ScannerContext.h"
#include "fw/Array.h"
#include "fw/CurrentInstance.h"
#include "fw/String.h"

#include <memory>

class ICheckProgress;
class IFileFetcher;
class WndFunc;

class CCatalogueContext : public CScannerContext {
public:
    CCatalogueContext();
    ~CCatalogueContext() override;

    // Selection of what applies to this computer (extension settings, installed versions, order).
    // In setup-manager mode: restricts the catalogue to the setup manager's download list;
    // zero when none of its requests is left to offer.
    int CompareDownloadSoftList();
    // The same for a given list of requested titles: "Tessaline" and empty titles are dropped,
    // each title the catalogue lacks gets a placeholder item. Zero when no title remains.
    int MatchDownloadList(CArray<CString> arrNames);
    // The placeholder for a requested title the catalogue does not offer.
    CUpdateInfo RequestedPlaceholder(const CString& strTitle);
    // Fetches every item's extension settings and check library; always nonzero. A Yes to
    // the stop question leaves the progress window's Cancel request set.
    int SetExtensionData(ICheckProgress* pProgressThread);
    // Expands the macros of strText in place, LANGPARA values from strIniFile; FALSE
    // (strText unchanged) when a macro cannot be resolved.
    BOOL ExpandMacros(const CString& strIniFile, CString& strText);
    // Asks the item's check library about it: TRUE when its check ran (nResult holds the
    // code; m_strInstalledVersion the installed version it reported), FALSE when the probe
    // could not be run.
    BOOL ComfirmInstalledApp(CUpdateInfo& item, int& nResult);
    // Nonzero when the exclusion text excludes this operating system (m_szOSDetail, m_nOSX64).
    static BOOL IsUnsuppotedOS(const CString& strExclude);
    // Appends the offered items to m_arrNeedInstall with their statuses.
    void GetNeedNewInstallList();
    // Orders m_arrNeedInstall: newest first, children after their parents.
    void SortNewSoftInfo();
    // Drops the software the program cannot install from the list; the number of names left.
    static int RemoveUnsupportedSoftware(CArray<CString>& arrNames);
    // Reads the saved catalogue file into m_arrNewSoftInfo and stores its licence URL,
    // credential and return codes; nonzero on success. On failure the items completed
    // before it stay in the list.
    BOOL CreateNewSoftInfoList(const CString& strPath);
    // Nonzero when the item lacks a field every package must have; logs the first one.
    static BOOL CheckNewInstallItemEmpty(const CUpdateInfo& info);

    // Settings and paths.
    CString m_strSavePath;  // the download folder
    CString m_strIniPath;   // the settings file
    CString m_strInstallDir;
    // [WebServer] RequireSignature=1: a package, installer or check library without a trusted
    // Authenticode signature is not run (0, the default: its signature is only logged).
    int m_bRequireSignature = 0;

    // The setup-manager cooperation object (created at start-up).
    std::unique_ptr<WndFunc> m_pWndFunc;
    // How SetExtensionData saves files (handed in by the application object; while it is
    // null no file can be had and every item fails).
    IFileFetcher* m_pFileFetcher = nullptr;

    // What the catalogue said, and what the run offers.
    CArray<CUpdateInfo> m_arrNewSoftInfo;
    CArray<CUpdateInfo> m_arrNeedInstall;
    CString m_strAuth;
    CString m_strLicense;
    CString m_strNGReturnCode;
    int m_nNeedInstallCount = 0;
    int m_bCatalogueRoot = 0;
    int m_bItemError = 0;

private:
    CCurrentInstance<CCatalogueContext> m_current;
};

// The run's catalogue context (the application object, or the last context a test built).
CCatalogueContext& CatalogueContext();
