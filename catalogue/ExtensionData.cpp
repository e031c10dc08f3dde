// The extension step of the update check: every catalogue item's extension settings file,
// its installation-check library (and that library's own settings file), the settings and
// the setup commands with their macros expanded. An item whose settings cannot be had is
// marked as an error; the user's Cancel is honoured before each download and the reading.
#include "catalogue/StopQuestion.h"
#include "app/support/Log.h"
#include "catalogue/CatalogueContext.h"
#include "catalogue/CheckProgress.h"
#include "catalogue/FileFetcher.h"
#include "fw/Sha256.h"
#include "fw/WinApp.h"
#include "resources/resource.h"

#include <map>
#include <string>

namespace {

const wchar_t kSource[] = L"VelorixUpdater";
const wchar_t kPrefix[] = L"Error:CVelorixUpdaterApp::SetExtensionData ";
constexpr int kMaxSetupCommands = 8;

// A file this extension step has saved: where, and the item number its name carries (-1 for
// none).
struct FetchedFile {
    CString strPath;
    int nIndex = -1;
};

// The files this extension step has saved, by URL: items often share a check library or a
// settings file, and one request for each is enough.
using FetchedFiles = std::map<std::wstring, FetchedFile>;

// strFileName without the item number that IFileFetcher::NumberedPath put into it.
CString UnnumberedName(const CString& strFileName, int nIndex) {
    if (nIndex < 0) return strFileName;
    CString strSuffix;
    strSuffix.Format(L"_%02d", nIndex + 1);
    const int iDot = strFileName.ReverseFind(L'.');
    const CString strStem = iDot >= 0 ? strFileName.Left(iDot) : strFileName;
    const CString strExtension = iDot >= 0 ? strFileName.Mid(iDot) : CString();
    if (strStem.GetLength() < strSuffix.GetLength() || strStem.Right(strSuffix.GetLength()) != strSuffix)
        return strFileName;
    return strStem.Left(strStem.GetLength() - strSuffix.GetLength()) + strExtension;
}

// How the work on one item ended.
enum class ItemOutcome { Done, Failed, Stopped };

// The extension settings of one item, read into a copy of it.
class CExtensionReader {
public:
    CExtensionReader(CCatalogueContext& app, ICheckProgress* pProgress, CUpdateInfo& item, int nNumber,
                     FetchedFiles& fetched)
        : m_app(app), m_pProgress(pProgress), m_item(item), m_nNumber(nNumber), m_fetched(fetched) {}

    ItemOutcome Read() {
        if (Stop()) return ItemOutcome::Stopped;
        if (!Download(m_item.m_strIss, m_item.m_strCustomIniFile, L"CustomIniFile download failed."))
            return ItemOutcome::Failed;

        if (Stop()) return ItemOutcome::Stopped;
        const CString strCheckDll = Text(L"CheckDll");
        if (strCheckDll.IsEmpty()) return Fail(L"CheckDll is empty.");
        if (!ReadCheckDllSha256()) return ItemOutcome::Failed;
        if (!Download(strCheckDll, m_item.m_strCheckDll, L"CheckDll download failed.", m_nNumber)) return ItemOutcome::Failed;
        if (!CheckDllMatches()) return ItemOutcome::Failed;

        if (Stop()) return ItemOutcome::Stopped;
        const CString strCheckDllIni = Text(L"CheckDllIni");
        CString strCheckDllIniPath;
        if (!strCheckDllIni.IsEmpty() && !Download(strCheckDllIni, strCheckDllIniPath, L"CheckDll download failed.", m_nNumber))
            return ItemOutcome::Failed;

        if (Stop()) return ItemOutcome::Stopped;
        if (!ReadValues()) return ItemOutcome::Failed;
        auto pSetupList = std::make_shared<CArray<_SetupInfo>>();
        if (!ReadSetupList(*pSetupList)) return ItemOutcome::Failed;
        m_item.m_pSetupList = pSetupList;
        return ItemOutcome::Done;
    }

    // The description of the failure: the connection message when a download failed for
    // the connection or the local file, else the internal-error message.
    UINT FailureDescription() const {
        if (m_nRejection != 0) return m_nRejection;
        return m_bConnectionFailure ? IDS_MSG_CONNECT_RETRY : IDS_DESC_INTERNAL_ERROR;
    }

private:
    BOOL Stop() { return AskStopUpdateCheck(AfxGetApp(), m_pProgress); }

    ItemOutcome Fail(const wchar_t* pszWhat) {
        DLV_LOG_ERROR(kSource, kPrefix + CString(pszWhat) + L"The ItemID is " + m_item.m_strID);
        return ItemOutcome::Failed;
    }

    // CheckDllSha256: absent, or 64 hexadecimal digits; anything else fails the item.
    BOOL ReadCheckDllSha256() {
        const CString strText = Text(L"CheckDllSha256");
        if (strText.IsEmpty()) return TRUE;
        if (CSha256::ParseText(strText, m_item.m_strCheckDllSha256)) return TRUE;
        m_nRejection = IDS_DESC_BAD_CHECKSUM;
        Fail(L"CheckDllSha256 is not 64 hexadecimal digits.");
        return FALSE;
    }

    // The downloaded check library is the one the settings name, when they give its SHA-256;
    // one that is not is deleted, never loaded.
    BOOL CheckDllMatches() {
        if (m_item.m_strCheckDllSha256.IsEmpty()) return TRUE;
        const CString strDigest = CSha256::OfFile(m_item.m_strCheckDll);
        if (strDigest == m_item.m_strCheckDllSha256) {
            DLV_LOG_TRACE(kSource,
                          L"Info :CVelorixUpdaterApp::SetExtensionData The SHA-256 of CheckDll matches.The ItemID is " +
                              m_item.m_strID);
            return TRUE;
        }
        DLV_LOG_ERROR(kSource, kPrefix + CString(L"The SHA-256 of CheckDll is [") + strDigest +
                                   L"], the settings give [" + m_item.m_strCheckDllSha256 + L"].The ItemID is " +
                                   m_item.m_strID);
        DeleteFileW(m_item.m_strCheckDll);
        m_item.m_strCheckDll.Empty();
        m_nRejection = IDS_DESC_CHECKDLL_REJECTED;
        return FALSE;
    }

    // Saved under a name numbered with the item's place in the catalogue: two items whose check
    // libraries have the same file name must not overwrite each other before they are probed.
    // A URL this step has already saved is not requested again: the saved file is used, or
    // copied to this item's own numbered name.
    BOOL Download(const CString& strUrl, CString& strLocalPath, const wchar_t* pszFailure, int nNumber = -1) {
        const std::wstring url(strUrl.GetString());
        if (const auto it = m_fetched.find(url); it != m_fetched.end() && FileExists(it->second.strPath)) {
            if (ReuseFetched(it->second, nNumber, strLocalPath)) return TRUE;
        }
        const HWND hParent = m_pProgress ? m_pProgress->Window() : nullptr;
        const IFileFetcher::Result result =
            m_app.m_pFileFetcher
                ? m_app.m_pFileFetcher->Fetch(strUrl, m_app.m_strSavePath, nNumber, hParent, strLocalPath)
                : IFileFetcher::Result::Failed;
        if (result == IFileFetcher::Result::Saved) {
            // A file of another URL saved under the same name is gone now.
            std::erase_if(m_fetched,
                          [&](const auto& entry) { return entry.second.strPath.CompareNoCase(strLocalPath) == 0; });
            m_fetched[url] = FetchedFile{strLocalPath, nNumber};
            return TRUE;
        }
        m_bConnectionFailure = result == IFileFetcher::Result::NotReached;
        Fail(pszFailure);
        return FALSE;
    }

    BOOL ReuseFetched(const FetchedFile& fetched, int nNumber, CString& strLocalPath) {
        if (nNumber == fetched.nIndex) {
            strLocalPath = fetched.strPath;
            return TRUE;
        }
        const int iSlash = fetched.strPath.ReverseFind(L'\\');
        const CString strName = UnnumberedName(fetched.strPath.Mid(iSlash + 1), fetched.nIndex);
        CString strPath;
        if (!m_app.m_pFileFetcher->NumberedPath(fetched.strPath.Left(iSlash + 1), strName, nNumber, strPath))
            return FALSE;
        if (!CopyFileW(fetched.strPath, strPath, FALSE)) return FALSE;
        strLocalPath = strPath;
        return TRUE;
    }

    CString Text(const wchar_t* pszKey) const {
        CString strValue;
        ReadIniString(m_item.m_strID, pszKey, m_item.m_strCustomIniFile, strValue);
        return strValue;
    }

    BOOL ReadValues() {
        m_item.m_strShortName = Text(L"ShortName");
        if (m_item.m_strShortName.IsEmpty()) {
            Fail(L"ShortName is empty.");
            return FALSE;
        }
        const struct {
            const wchar_t* pszKey;
            int nDefault;
            int& nValue;
        } numbers[] = {
            {L"SilentMode", -1, m_item.m_nSilentMode},
            {L"AutoPlay", -1, m_item.m_nAutoPlay},
            {L"ForceReboot", 0, m_item.m_nForceReboot},
        };
        for (const auto& number : numbers) {
            number.nValue = ReadIniInt(m_item.m_strID, number.pszKey, m_item.m_strCustomIniFile, number.nDefault);
            if (number.nValue < 0) {
                Fail(CString(number.pszKey) + L" is empty.");
                return FALSE;
            }
        }
        m_item.m_strInstalledName = Text(L"InstalledName");
        m_item.m_strDspInf = Text(L"DspInf");
        m_item.m_strParent = Text(L"Parent");
        return TRUE;
    }

    // SetupCmd01..08 with SetupParam01..08: the first pair must be complete; the list ends
    // at the first later command, or parameter, that is missing.
    BOOL ReadSetupList(CArray<_SetupInfo>& arrSetup) {
        for (int n = 1; n <= kMaxSetupCommands; ++n) {
            _SetupInfo setup;
            if (!ReadSetupText(L"SetupCmd", n, setup.strSetupCmd)) return FALSE;
            if (setup.strSetupCmd.IsEmpty()) break;
            if (!ReadSetupText(L"SetupParam", n, setup.strSetupParam)) return FALSE;
            if (setup.strSetupParam.IsEmpty()) break;
            arrSetup.Add(setup);
        }
        return TRUE;
    }

    // Key pszName + n, expanded. FALSE for a failure (the first key missing, or an expansion
    // failing); an empty strValue for a later key that is missing.
    BOOL ReadSetupText(const wchar_t* pszName, int n, CString& strValue) {
        CString strKey;
        strKey.Format(L"%s%02d", pszName, n);
        strValue = Text(strKey);
        if (strValue.IsEmpty()) {
            if (n == 1) Fail(CString(pszName) + L" is empty.");
            return n != 1;
        }
        if (!m_app.ExpandMacros(m_item.m_strCustomIniFile, strValue)) {
            Fail(CString(pszName) + L" expand failed.");
            return FALSE;
        }
        return TRUE;
    }

    CCatalogueContext& m_app;
    ICheckProgress* m_pProgress;
    CUpdateInfo& m_item;
    int m_nNumber;
    FetchedFiles& m_fetched;
    bool m_bConnectionFailure = false;
    UINT m_nRejection = 0;  // the description of a check library refused for its checksum
};

}  // namespace

int CCatalogueContext::SetExtensionData(ICheckProgress* pProgressThread) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::SetExtensionData");
    // One session for all the step's requests.
    const std::unique_ptr<IFileFetcher::SharedSession> pSession =
        m_pFileFetcher ? m_pFileFetcher->ShareSession() : nullptr;
    FetchedFiles fetched;
    for (int i = 0; i < m_arrNewSoftInfo.GetSize(); ++i) {
        CUpdateInfo item = m_arrNewSoftInfo[i];
        if (item.m_nStatus == STATUSFLAG_DIFFERENCE) continue;
        CExtensionReader reader(*this, pProgressThread, item, i, fetched);
        const ItemOutcome outcome = reader.Read();
        if (outcome == ItemOutcome::Stopped) break;
        if (outcome == ItemOutcome::Failed) {
            item.m_nStatus = STATUSFLAG_ERROR;
            item.m_bChecked = 0;
            item.m_strDescription.LoadString(reader.FailureDescription());
            item.m_pSetupList.reset();
            m_bItemError = 1;
        }
        m_arrNewSoftInfo[i] = item;
    }
    return 1;
}
