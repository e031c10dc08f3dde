// The extension step through its file fetcher, with a catalogue context of its own and no
// server: one shared session spans the whole step, and how a fetch failed chooses the item's
// description (a context that was handed no fetcher fails its items, requesting nothing).
#include "app/support/VrxCommon.h"
#include "catalogue/CatalogueContext.h"
#include "catalogue/FileFetcher.h"
#include "resources/resource.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/common/ResourceText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Saves the files it was given, by URL, into the save folder; any other URL fails with
// m_missing. It counts sessions and the fetches made while none was alive.
class CFakeFetcher final : public IFileFetcher {
public:
    // Each construction counts one more session and one more live session. Destruction lowers only
    // the live count, so once every session has ended m_nLive is back to 0 while m_nSessions keeps
    // the total opened.
    class CSession final : public SharedSession {
    public:
        explicit CSession(CFakeFetcher& fetcher) : m_fetcher(fetcher) {
            ++m_fetcher.m_nSessions;
            ++m_fetcher.m_nLive;
        }
        ~CSession() override { --m_fetcher.m_nLive; }

    private:
        CFakeFetcher& m_fetcher;
    };

    // Every call opens a new counted session. The caller owns it through the unique_ptr, and the
    // session stays live until that pointer is destroyed.
    std::unique_ptr<SharedSession> ShareSession() override { return std::make_unique<CSession>(*this); }

    // Every call is counted, and it is counted again as outside a session when no session is live
    // at that moment. A URL absent from m_files returns m_missing without writing anything. A
    // known URL is saved under the text after its last '/', numbered by nIndex, and a failed flush
    // is reported as NotReached.
    Result Fetch(const CString& strUrl, const CString& strSaveDir, int nIndex, HWND, CString& strPath) override {
        ++m_nFetches;
        if (m_nLive == 0) ++m_nOutsideSession;
        const auto it = m_files.find(strUrl.GetString());
        if (it == m_files.end()) return m_missing;
        if (!NumberedPath(strSaveDir, strUrl.Mid(strUrl.ReverseFind(L'/') + 1), nIndex, strPath)) return Result::Failed;
        std::ofstream file(std::filesystem::path(strPath.GetString()), std::ios::binary);
        file << it->second;
        if (!file.flush()) return Result::NotReached;
        return Result::Saved;
    }

    // A negative index keeps the plain name. Any other index inserts "_" and index+1 as two digits
    // before the last dot. For example, "check.dll" with index 1 becomes "<save dir>check_02.dll",
    // the path the first test expects for its second item.
    BOOL NumberedPath(const CString& strSaveDir, const CString& strFileName, int nIndex,
                      CString& strPath) const override {
        if (nIndex < 0) {
            strPath = strSaveDir + strFileName;
            return TRUE;
        }
        const int iDot = strFileName.ReverseFind(L'.');
        CString strNumber;
        strNumber.Format(L"_%02d", nIndex + 1);
        strPath = strSaveDir + strFileName.Left(iDot) + strNumber + strFileName.Mid(iDot);
        return TRUE;
    }

    // Keyed by the exact URL text; the value is the raw bytes written to the saved file.
    std::map<std::wstring, std::string> m_files;
    // The result Fetch returns for any URL not in m_files; the failure test sets it per case to
    // choose the kind of failure.
    Result m_missing = Result::NotReached;
    int m_nSessions = 0;
    int m_nLive = 0;
    // m_nFetches counts every Fetch; m_nOutsideSession counts only those made while m_nLive was 0.
    int m_nFetches = 0;
    int m_nOutsideSession = 0;
};

const wchar_t kCheckDll[] = L"http://fixture.invalid/chk/check.dll";

class ExtensionFetcher : public testing::Test {
protected:
    // The save path gets a trailing backslash because NumberedPath joins folder and file name with
    // no separator of its own.
    void SetUp() override { m_context.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\"; }
    // An item whose settings file the fetcher can give when strSettings is not null.
    void AddItem(const wchar_t* pszId, const char* pszSettings) {
        // The settings URL is always set, but it is registered with the fetcher only when
        // pszSettings is given. A null pszSettings therefore makes that fetch return m_missing.
        CUpdateInfo item;
        item.m_strID = pszId;
        item.m_strDescription = L"catalogue text";
        item.m_strIss = CString(L"http://fixture.invalid/iss/") + pszId + L".ini";
        if (pszSettings) {
            m_fetcher.m_files[item.m_strIss.GetString()] =
                "[" + CString(pszId).ToUtf8() + "]\r\n" + pszSettings +
                "\r\nShortName=Tool\r\nSilentMode=1\r\nAutoPlay=0\r\nSetupCmd01=a\r\nSetupParam01=b\r\n";
        }
        m_context.m_arrNewSoftInfo.Add(item);
    }

    CTempFolder m_folder;
    CFakeFetcher m_fetcher;
    CCatalogueContext m_context;
};

}  // namespace

// Two items name the same check library. The three expected fetches are the two settings files
// plus that library.
TEST_F(ExtensionFetcher, OneSharedSessionSpansTheStep) {
    m_fetcher.m_files[kCheckDll] = "MZ";
    const std::string strSettings = "CheckDll=" + CString(kCheckDll).ToUtf8();
    AddItem(L"FIRST", strSettings.c_str());
    AddItem(L"SECOND", strSettings.c_str());
    // The fetcher is handed to the context only after both items were added.
    m_context.m_pFileFetcher = &m_fetcher;
    EXPECT_EQ(1, m_context.SetExtensionData(nullptr));
    // Exactly one session was opened, and it had ended by the time SetExtensionData returned.
    EXPECT_EQ(1, m_fetcher.m_nSessions);
    EXPECT_EQ(0, m_fetcher.m_nLive);
    EXPECT_EQ(0, m_fetcher.m_nOutsideSession);
    EXPECT_EQ(3, m_fetcher.m_nFetches);  // the shared library once
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(STATUSFLAG_NONE, m_context.m_arrNewSoftInfo[i].m_nStatus);
    }
    EXPECT_STREQ(m_context.m_strSavePath + L"check_02.dll", m_context.m_arrNewSoftInfo[1].m_strCheckDll);
    EXPECT_TRUE(FileExists(m_context.m_strSavePath + L"check_02.dll"));
}

// In each case the item's settings file is unknown, so its fetch fails with the case's result, or
// never happens when no fetcher is set.
TEST_F(ExtensionFetcher, HowAFetchFailedChoosesTheDescription) {
    const struct {
        const char* pszCase;
        bool bFetcher;
        IFileFetcher::Result missing;
        UINT nDescription;
    } cases[] = {
        {"not reached", true, IFileFetcher::Result::NotReached, IDS_MSG_CONNECT_RETRY},
        {"other failure", true, IFileFetcher::Result::Failed, IDS_DESC_INTERNAL_ERROR},
        {"no fetcher", false, IFileFetcher::Result::Saved, IDS_DESC_INTERNAL_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The fixture is shared by all cases, so the items, the error flag and the fetch count are
        // reset at the start of each case.
        m_context.m_arrNewSoftInfo.RemoveAll();
        m_context.m_bItemError = 0;
        m_fetcher.m_nFetches = 0;
        m_fetcher.m_missing = c.missing;
        m_context.m_pFileFetcher = c.bFetcher ? &m_fetcher : nullptr;
        AddItem(L"UNREACHABLE", nullptr);
        const CLogTail log;
        // The step still returns 1 when its only item failed; the failure shows on the item and in
        // m_bItemError.
        EXPECT_EQ(1, m_context.SetExtensionData(nullptr));
        const CUpdateInfo& item = m_context.m_arrNewSoftInfo[0];
        EXPECT_EQ(STATUSFLAG_ERROR, item.m_nStatus);
        EXPECT_EQ(0, item.m_bChecked);
        EXPECT_STREQ(ResourceText(c.nDescription), item.m_strDescription);
        EXPECT_EQ(1, m_context.m_bItemError);
        // With no fetcher, nothing is requested at all.
        EXPECT_EQ(c.bFetcher ? 1 : 0, m_fetcher.m_nFetches);
        EXPECT_EQ(1,
                  log.Count(L"Error:CVelorixUpdaterApp::SetExtensionData CustomIniFile download failed.The ItemID is "
                            L"UNREACHABLE\r"));
    }
}
