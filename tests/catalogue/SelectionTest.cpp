// Selection and order: the operating-system exclusions, the install list with the statuses
// from completeness, exclusion and check library, the setup manager's requests with their
// placeholders, and the order of the install list.
#include "app/VelorixUpdater.h"
#include "resources/resource.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/common/ResourceText.h"
#include "tests/fixtures/checkdll/CheckDllFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets the operating-system description for one test and puts the real one back afterwards.
class OSDetailScope {
public:
    // The fixed-size description is saved and replaced with lstrcpynW at a count of 21. That
    // copies at most 20 characters plus the terminator, so a longer detail is cut to 20
    // characters. The x64 flag is saved before it is overwritten.
    OSDetailScope(const wchar_t* pszDetail, int nX64) : m_nX64(m_nOSX64) {
        lstrcpynW(m_szDetail, m_szOSDetail, 21);
        lstrcpynW(m_szOSDetail, pszDetail, 21);
        m_nOSX64 = nX64;
    }
    // The saved description and flag go back when the scope ends, so each test or loop iteration
    // sees only the values it set.
    ~OSDetailScope() {
        lstrcpynW(m_szOSDetail, m_szDetail, 21);
        m_nOSX64 = m_nX64;
    }

private:
    // The buffer matches the 21 characters copied in both directions.
    wchar_t m_szDetail[21] = {};
    int m_nX64;
};

// A complete catalogue item.
CUpdateInfo CatalogueItem(const wchar_t* pszId, const wchar_t* pszTitle) {
    CUpdateInfo item;
    item.m_strID = pszId;
    item.m_strTitle = pszTitle;
    item.m_strVersion = L"1.0";
    item.m_strDescription = L"catalogue text";
    item.m_tmPubDate = CTime(2026, 1, 1, 0, 0, 0);
    item.m_tmDelDate = CTime(2099, 1, 1, 0, 0, 0);
    item.m_strModule = L"http://127.0.0.1/m.exe";
    item.m_strIss = L"http://127.0.0.1/i.ini";
    item.m_nSize = 10;
    item.m_nInstallSize = 20;
    return item;
}

// Collects titles in array order, so a whole list and its order are compared in one expectation.
std::vector<CString> Titles(const CArray<CUpdateInfo>& arrItems) {
    std::vector<CString> titles;
    for (const CUpdateInfo& item : arrItems) titles.push_back(item.m_strTitle);
    return titles;
}

}  // namespace

// Exclusions are comma-separated pieces, and empty pieces are skipped. "*.*.*.0" matches every
// 32-bit system and "*.*.*.1" every x64 one. Any other piece is a plain substring of the detail.
// For example, "5.1.0.0.3" on 32-bit against "*.*.*.1,5.1" fails the first piece but contains
// "5.1", so it is excluded.
TEST(IsUnsuppotedOS, ExclusionTexts) {
    const struct {
        const wchar_t* pszDetail;
        int nX64;
        const wchar_t* pszExclude;
        BOOL bExcluded;
    } cases[] = {
        {L"6.1.0.0.1", 0, L"*.*.*.0", TRUE},      // every 32-bit system
        {L"6.1.0.1.1", 1, L"*.*.*.0", FALSE},     // no x64 system
        {L"6.1.0.1.1", 1, L"*.*.*.1,5.1", TRUE},  // every x64 system
        {L"5.1.0.0.3", 0, L"*.*.*.1,5.1", TRUE},  // 32-bit systems with 5.1 in their detail
        {L"6.1.0.0.1", 0, L"*.*.*.1,5.1", FALSE},
        {L"6.1.0.1.1", 1, L"6.1", TRUE},
        {L"6.2.0.1.0", 1, L"6.1", FALSE},
        {L"6.1.0.1.1", 1, L"1.1", TRUE},          // a plain substring anywhere in the detail
        {L"10.0.0.1.0", 1, L"5.0,,6.1", FALSE},
        {L"6.1.0.1.1", 1, L"5.0,,6.1", TRUE},     // empty pieces are skipped
        {L"6.1.0.1.1", 1, L",,", FALSE},
        {L"6.1.0.1.1", 1, L"", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.pszDetail).ToUtf8() << " / " << CString(c.pszExclude).ToUtf8());
        // A new scope per case keeps the real description out of every call and restores it after
        // each one.
        const OSDetailScope os(c.pszDetail, c.nX64);
        EXPECT_EQ(c.bExcluded, CVelorixUpdaterApp::IsUnsuppotedOS(c.pszExclude));
    }
}

namespace {

class InstallListTest : public testing::Test {
protected:
    // Every install-list test runs as x64 with detail "6.1.0.1.1". So "6.1", "1.1" and "*.*.*.1"
    // exclude here, while "5.1" alone does not.
    InstallListTest() : m_os(L"6.1.0.1.1", 1) {}
    // A complete item whose check library answers as given.
    CUpdateInfo Probed(const wchar_t* pszId, const wchar_t* pszTitle, const std::string& strAnswers) {
        CUpdateInfo item = CatalogueItem(pszId, pszTitle);
        item.m_strCheckDll = PlaceCheckDll(m_folder.Path().c_str(), L"CheckDllFull", pszId, strAnswers);
        return item;
    }
    // Returns the first install-list item with that ID, or null when none has it.
    const CUpdateInfo* Find(const wchar_t* pszId) const {
        for (const CUpdateInfo& item : m_app.m_arrNeedInstall) {
            if (item.m_strID == pszId) return &item;
        }
        return nullptr;
    }

    OSDetailScope m_os;
    CTempFolder m_folder;
    CVelorixUpdaterApp m_app;
};

}  // namespace

// The cases fix the mapping from check results. 3, 4 and 5 mean already installed, 7 means
// uninstall first, and 8 means the product is running. 128 means unsupported system, and 129 and
// 8388609 give texts naming the item's title. Any other result leaves the item with no status,
// checked and with its catalogue text.
TEST_F(InstallListTest, ProbeResultsGiveStatusAndDescription) {
    const struct {
        int nCheck;
        int nStatus;
        CString strDescription;
    } cases[] = {
        {3, STATUSFLAG_INSTALLED, ResourceText(IDS_DESC_ALREADY_INSTALLED)},
        {4, STATUSFLAG_INSTALLED, ResourceText(IDS_DESC_ALREADY_INSTALLED)},
        {5, STATUSFLAG_INSTALLED, ResourceText(IDS_DESC_ALREADY_INSTALLED)},
        {7, STATUSFLAG_INSTALLED, ResourceText(IDS_DESC_UNINSTALL_FIRST)},
        {8, STATUSFLAG_INSTALLED, ResourceText(IDS_DESC_PRODUCT_RUNNING)},
        {128, STATUSFLAG_UNSUPPORTED, ResourceText(IDS_DESC_OS_UNSUPPORTED)},
        {129, STATUSFLAG_UNSUPPORTED,
         L"The update is not available because Tool 129 is not installed, or an unsupported version of Tool 129 is "
         L"installed."},
        {8388609, STATUSFLAG_UNSUPPORTED,
         L"Tool 8388609 cannot be installed because you do not have the latest Windows Service Pack or .NET Framework "
         L"3.5 SP1."},
        {6, STATUSFLAG_NONE, L"catalogue text"},
        {0, STATUSFLAG_NONE, L"catalogue text"},
        {-1, STATUSFLAG_NONE, L"catalogue text"},
    };
    // The item with result n gets ID "ID<n>", title "Tool <n>" and answers Check=n and
    // Version=0.9.n, so each result and installed version can be matched back to its case.
    for (const auto& c : cases) {
        const CString strCode = std::to_wstring(c.nCheck).c_str();
        m_app.m_arrNewSoftInfo.Add(Probed(L"ID" + strCode, L"Tool " + strCode,
                                          "Check=" + strCode.ToUtf8() + "\r\nVersion=0.9." + strCode.ToUtf8() + "\r\n"));
    }
    const CLogTail log;
    m_app.GetNeedNewInstallList();
    // Every item stays in catalogue order, because the list is compared index by index with the
    // cases.
    ASSERT_EQ(static_cast<int>(std::size(cases)), m_app.m_arrNeedInstall.GetSize());
    EXPECT_EQ(m_app.m_arrNeedInstall.GetSize(), m_app.m_nNeedInstallCount);
    for (int i = 0; i < m_app.m_arrNeedInstall.GetSize(); ++i) {
        const CUpdateInfo& item = m_app.m_arrNeedInstall[i];
        SCOPED_TRACE(item.m_strTitle.ToUtf8());
        EXPECT_EQ(cases[i].nStatus, item.m_nStatus);
        EXPECT_STREQ(cases[i].strDescription, item.m_strDescription);
        EXPECT_EQ(cases[i].nStatus == STATUSFLAG_NONE ? 1 : 0, item.m_bChecked);
        // The installed version is recorded for items that get a status as well as for those that
        // do not.
        EXPECT_STREQ(CString((L"0.9." + std::to_wstring(cases[i].nCheck)).c_str()), item.m_strInstalledVersion);
        EXPECT_EQ(cases[i].nStatus != STATUSFLAG_NONE,
                  log.Contains(L"Error:CVelorixUpdaterApp::GetNeedNewInstallList Comfirm InstalledApp(Installed).current "
                               L"product is:" + item.m_strID));
    }
    EXPECT_EQ(1, m_app.m_bItemError);
}

TEST_F(InstallListTest, CompletenessExclusionAndItemsThatAreNotProbed) {
    CUpdateInfo incomplete = Probed(L"INCOMPLETE", L"Incomplete", "Check=0\r\n");
    // A zero install size makes the item incomplete.
    incomplete.m_nInstallSize = 0;
    CUpdateInfo excluded = Probed(L"EXCLUDED", L"Excluded", "Check=0\r\n");
    // This item is excluded through its "6.1" piece, although "5.1" does not match.
    excluded.m_strExclude = L"5.1,6.1";
    // The item arrives already failed by the extension step, with the connect-retry text, and
    // keeps both through this step.
    CUpdateInfo extensionFailed = Probed(L"EXTFAILED", L"Extension failed", "Check=5\r\n");
    extensionFailed.m_nStatus = STATUSFLAG_ERROR;
    extensionFailed.m_strDescription = ResourceText(IDS_MSG_CONNECT_RETRY);
    extensionFailed.m_bChecked = 0;
    // The copy is excluded on every x64 system. Its expected status shows that exclusion replaces
    // the earlier error and text.
    CUpdateInfo extensionFailedExcluded = extensionFailed;
    extensionFailedExcluded.m_strID = L"EXTFAILEDEXCL";
    extensionFailedExcluded.m_strTitle = L"Extension failed, excluded";
    extensionFailedExcluded.m_strExclude = L"*.*.*.1";
    // An item with no check library ends with the internal-error status, not with a probe result.
    CUpdateInfo noLibrary = CatalogueItem(L"NOLIB", L"No library");
    CUpdateInfo notOffered = Probed(L"NOTOFFERED", L"Not offered", "Check=0\r\n");
    // An item not offered is left out of the install list completely.
    notOffered.m_bOffered = 0;
    // A placeholder has no ID and already has a status. It is copied to the install list
    // unchanged.
    CUpdateInfo placeholder;
    placeholder.m_strTitle = L"Requested";
    placeholder.m_nStatus = STATUSFLAG_DIFFERENCE;
    placeholder.m_strDescription = L"placeholder text";
    placeholder.m_bChecked = 0;
    for (const CUpdateInfo& item : {incomplete, excluded, extensionFailed, extensionFailedExcluded, noLibrary, notOffered,
                                    placeholder}) {
        m_app.m_arrNewSoftInfo.Add(item);
    }
    CUpdateInfo earlier = CatalogueItem(L"EARLIER", L"Already listed");
    earlier.m_nStatus = STATUSFLAG_INSTALLED;
    m_app.m_arrNeedInstall.Add(earlier);  // the install list is added to, not replaced

    const CLogTail log;
    m_app.GetNeedNewInstallList();
    // The earlier entry stays first, and the catalogue items follow in catalogue order without the
    // one not offered.
    EXPECT_EQ((std::vector<CString>{L"Already listed", L"Incomplete", L"Excluded", L"Extension failed",
                                    L"Extension failed, excluded", L"No library", L"Requested"}),
              Titles(m_app.m_arrNeedInstall));
    EXPECT_EQ(7, m_app.m_nNeedInstallCount);
    const struct {
        const wchar_t* pszId;
        int nStatus;
        CString strDescription;
    } expected[] = {
        {L"INCOMPLETE", STATUSFLAG_ERROR, ResourceText(IDS_DESC_INTERNAL_ERROR)},
        {L"EXCLUDED", STATUSFLAG_UNSUPPORTED, ResourceText(IDS_DESC_OS_UNSUPPORTED)},
        {L"EXTFAILED", STATUSFLAG_ERROR, ResourceText(IDS_MSG_CONNECT_RETRY)},
        {L"EXTFAILEDEXCL", STATUSFLAG_UNSUPPORTED, ResourceText(IDS_DESC_OS_UNSUPPORTED)},
        {L"NOLIB", STATUSFLAG_ERROR, ResourceText(IDS_DESC_INTERNAL_ERROR)},
        {L"", STATUSFLAG_DIFFERENCE, L"placeholder text"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(CString(e.pszId).ToUtf8());
        const CUpdateInfo* pItem = Find(e.pszId);
        ASSERT_NE(nullptr, pItem);
        EXPECT_EQ(e.nStatus, pItem->m_nStatus);
        EXPECT_STREQ(e.strDescription, pItem->m_strDescription);
        EXPECT_EQ(0, pItem->m_bChecked);
    }
    // Only items that reach the probe with no status call their library.
    for (const CUpdateInfo& item : m_app.m_arrNewSoftInfo) {
        // Items without a library, the no-library item and the placeholder, have nothing to read
        // back.
        if (!item.m_strCheckDll.IsEmpty()) {
            EXPECT_STREQ(L"", CheckDllCall(item.m_strCheckDll, L"Check", L"Function"));
        }
    }
    // The catalogue keeps what the first pass found.
    EXPECT_EQ(STATUSFLAG_UNSUPPORTED, m_app.m_arrNewSoftInfo[1].m_nStatus);
    // The no-library failure was recorded only on the install-list copy. The catalogue item at
    // index 4 keeps no status.
    EXPECT_EQ(STATUSFLAG_NONE, m_app.m_arrNewSoftInfo[4].m_nStatus);
    EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterApp::GetNeedNewInstallList item Empty.current product is:INCOMPLETE"));
    EXPECT_TRUE(log.Contains(
        L"Error:CVelorixUpdaterApp::GetNeedNewInstallList os is not support.os is:5.1,6.1,current product is:EXCLUDED"));
    EXPECT_TRUE(log.Contains(
        L"Error:CVelorixUpdaterApp::GetNeedNewInstallList Comfirm InstalledApp(Internal Error).current product is:NOLIB"));
    EXPECT_EQ(1, m_app.m_bItemError);
}

// Items sharing a title are treated as variants. Those not excluded here all stay; when every
// variant is excluded, only the last stays, marked unsupported. For example, with excludes "",
// "*.*.*.1", "6.1", only V0 is not excluded and it alone remains.
TEST_F(InstallListTest, SameTitledVariants) {
    const struct {
        const char* pszName;
        std::vector<const wchar_t*> arrExcludes;  // one variant of title "Tool" each
        std::vector<CString> arrIds;              // what stays
        std::vector<int> arrStatuses;
    } cases[] = {
        {"one variant for this system", {L"6.1", L""}, {L"V1"}, {STATUSFLAG_NONE}},
        {"the variant for this system first", {L"", L"*.*.*.1", L"6.1"}, {L"V0"}, {STATUSFLAG_NONE}},
        {"none for this system: the last stays", {L"6.1", L"*.*.*.1", L"1.1"}, {L"V2"}, {STATUSFLAG_UNSUPPORTED}},
        {"two for this system", {L"", L"6.1", L""}, {L"V0", L"V2"}, {STATUSFLAG_NONE, STATUSFLAG_NONE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Both lists are cleared because GetNeedNewInstallList adds to the install list without
        // replacing it.
        m_app.m_arrNewSoftInfo.RemoveAll();
        m_app.m_arrNeedInstall.RemoveAll();
        for (size_t i = 0; i < c.arrExcludes.size(); ++i) {
            const CString strId = L"V" + CString(std::to_wstring(i).c_str());
            CUpdateInfo item = Probed(strId, L"Tool", "Check=0\r\n");
            item.m_strExclude = c.arrExcludes[i];
            m_app.m_arrNewSoftInfo.Add(item);
        }
        m_app.GetNeedNewInstallList();
        ASSERT_EQ(c.arrIds.size(), static_cast<size_t>(m_app.m_arrNeedInstall.GetSize()));
        for (size_t i = 0; i < c.arrIds.size(); ++i) {
            EXPECT_STREQ(c.arrIds[i], m_app.m_arrNeedInstall[static_cast<int>(i)].m_strID);
            EXPECT_EQ(c.arrStatuses[i], m_app.m_arrNeedInstall[static_cast<int>(i)].m_nStatus);
        }
    }
}

namespace {

class RequestListTest : public testing::Test {
protected:
    void SetUp() override {
        // The request form URL uses %INSTDIR%, so with the install folder set below a
        // placeholder's web page expands to "C:\Zorv\form.html".
        m_app.m_strIniPath = WriteTestFile(m_folder, L"Dralvex.ini", "[RequestForm]\r\nRequestFormURL=%INSTDIR%\\form.html\r\n");
        m_app.m_strInstallDir = L"C:\\Zorv";
        // The first scanner's model is the one named in the placeholder text.
        m_app.m_arrSerial10.Add(_ScannerInfo{L"zv-7260", L"ABCDE12345"});
        CUpdateInfo a = CatalogueItem(L"A1", L"Alpha");
        CUpdateInfo b = CatalogueItem(L"B1", L"Beta");
        CUpdateInfo c = CatalogueItem(L"C1", L"Gamma");
        c.m_nStatus = STATUSFLAG_ERROR;
        CUpdateInfo a2 = CatalogueItem(L"A2", L"Alpha");
        // Two items share the title Alpha, and Gamma already carries an error status.
        for (const CUpdateInfo& item : {a, b, c, a2}) m_app.m_arrNewSoftInfo.Add(item);
    }
    CArray<CString> Names(std::initializer_list<const wchar_t*> names) {
        CArray<CString> arrNames;
        for (const wchar_t* pszName : names) arrNames.Add(pszName);
        return arrNames;
    }

    CTempFolder m_folder;
    CVelorixUpdaterApp m_app;
};

}  // namespace

TEST_F(RequestListTest, RequestedItemsAreOfferedAndMissingOnesGetOnePlaceholder) {
    const CLogTail log;
    // The request names an unknown title, an empty name, Gamma and Zeta twice. Both Alphas are
    // offered and checked, and Beta, not requested, is not offered. Gamma is not offered because
    // it has a status. Zeta gets a single placeholder at the end, and Tessaline gets none.
    EXPECT_EQ(1, m_app.MatchDownloadList(Names({L"Tessaline", L"Alpha", L"", L"Gamma", L"Zeta", L"Zeta"})));
    const struct {
        const wchar_t* pszTitle;
        int bOffered;
        int bChecked;
        int nStatus;
    } expected[] = {
        {L"Alpha", 1, 1, STATUSFLAG_NONE},   {L"Beta", 0, 0, STATUSFLAG_NONE},        {L"Gamma", 0, 0, STATUSFLAG_ERROR},
        {L"Alpha", 1, 1, STATUSFLAG_NONE},   {L"Zeta", 1, 0, STATUSFLAG_DIFFERENCE},
    };
    ASSERT_EQ(static_cast<int>(std::size(expected)), m_app.m_arrNewSoftInfo.GetSize());
    for (int i = 0; i < m_app.m_arrNewSoftInfo.GetSize(); ++i) {
        const CUpdateInfo& item = m_app.m_arrNewSoftInfo[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i].pszTitle, item.m_strTitle);
        EXPECT_EQ(expected[i].bOffered, item.m_bOffered);
        EXPECT_EQ(expected[i].bChecked, item.m_bChecked);
        EXPECT_EQ(expected[i].nStatus, item.m_nStatus);
    }
    const CUpdateInfo& placeholder = m_app.m_arrNewSoftInfo[4];
    CString strDescription;
    // The placeholder text is the scanner-model resource formatted with the first scanner's model.
    strDescription.Format(ResourceText(IDS_DESC_SCANNER_MODEL_UNUSABLE), L"zv-7260");
    EXPECT_STREQ(strDescription, placeholder.m_strDescription);
    EXPECT_STREQ(L"C:\\Zorv\\form.html", placeholder.m_strWebPage);
    EXPECT_EQ(1, m_app.m_bItemError);
    // The difference line is logged once, although Zeta was requested twice.
    EXPECT_EQ(1, log.Count(L"Error:CVelorixUpdaterApp::CompareDownloadSoftList: [Zeta] status is STATUSFLAG_DIFFERENCE."));

    // Items not requested never reach the install list; the placeholder does, unchanged.
    m_app.GetNeedNewInstallList();
    // Only offered items and the placeholder reach the list, and the placeholder keeps its status.
    EXPECT_EQ((std::vector<CString>{L"Alpha", L"Alpha", L"Zeta"}), Titles(m_app.m_arrNeedInstall));
    EXPECT_EQ(STATUSFLAG_DIFFERENCE, m_app.m_arrNeedInstall[2].m_nStatus);
}

// With an empty model, the description is the plain scanner-unusable text. With no request form,
// or one whose macro cannot be expanded (this file has no LANGPARA01 section), the web page stays
// empty and a log line names the item.
TEST_F(RequestListTest, PlaceholderTextsAndWebPages) {
    const struct {
        const char* pszName;
        const wchar_t* pszModel;
        const char* pszIni;
        CString strDescription;
        const wchar_t* pszWebPage;
        const wchar_t* pszLog;  // null: none of the web-page texts
    } cases[] = {
        {"typed serial number", L"", "[RequestForm]\r\nRequestFormURL=http://example.test/form\r\n",
         ResourceText(IDS_DESC_SCANNER_UNUSABLE), L"http://example.test/form", nullptr},
        {"no request form", L"zv-7260", "", L"", L"",
         L"Error:CVelorixUpdaterApp::CompareDownloadSoftList WebPage is empty.The ItemID is Zeta"},
        {"request form that cannot be expanded", L"zv-7260", "[RequestForm]\r\nRequestFormURL=%LANGPARA01%\r\n", L"", L"",
         L"Error:CVelorixUpdaterApp::CompareDownloadSoftList WebPage expand failed.The ItemID is Zeta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case rewrites the same settings file, so it sees only its own request form.
        m_app.m_strIniPath = WriteTestFile(m_folder, L"Dralvex.ini", c.pszIni);
        m_app.m_arrSerial10[0].strModel = c.pszModel;
        const CLogTail log;
        const CUpdateInfo placeholder = m_app.RequestedPlaceholder(L"Zeta");
        // An empty expected description means the case does not check the text.
        if (!c.strDescription.IsEmpty()) {
            EXPECT_STREQ(c.strDescription, placeholder.m_strDescription);
        }
        EXPECT_STREQ(c.pszWebPage, placeholder.m_strWebPage);
        if (c.pszLog) {
            EXPECT_TRUE(log.Contains(c.pszLog));
        }
        // Without an expected log line, no line mentioning WebPage may appear at all.
        EXPECT_FALSE(c.pszLog == nullptr && log.Contains(L"WebPage"));
    }
}

TEST_F(RequestListTest, ListsThatOfferNothingOrCannotBeRead) {
    // A request that matches nothing offers nothing and returns 0. Empty names change neither the
    // result nor the catalogue, which keeps its four items with no placeholder added.
    EXPECT_EQ(0, m_app.MatchDownloadList(Names({L"Tessaline"})));
    EXPECT_EQ(0, m_app.MatchDownloadList(Names({L"", L"Tessaline", L""})));
    EXPECT_EQ(4, m_app.m_arrNewSoftInfo.GetSize());
    // No setup-manager list can be read: the run goes on with the catalogue as it is.
    EXPECT_EQ(1, m_app.CompareDownloadSoftList());
    for (const CUpdateInfo& item : m_app.m_arrNewSoftInfo) EXPECT_EQ(1, item.m_bOffered);
    // A requested title that only an item with a status has: nothing offered, no placeholder.
    EXPECT_EQ(1, m_app.MatchDownloadList(Names({L"Gamma"})));
    EXPECT_EQ(4, m_app.m_arrNewSoftInfo.GetSize());
    for (const CUpdateInfo& item : m_app.m_arrNewSoftInfo) EXPECT_EQ(0, item.m_bOffered);
}

// The cases show the order: publication date newest first, with children placed after their parent
// and the later child first. An item whose parent is missing goes last, and a grandchild placed
// before its parent in the input ends last.
TEST(SortNewSoftInfo, Orders) {
    struct Entry {
        const wchar_t* pszTitle;
        int nDay;  // publication day in October 2026
        const wchar_t* pszParent;
    };
    const struct {
        const char* pszName;
        std::vector<Entry> arrInput;
        std::vector<CString> arrOrder;
    } cases[] = {
        {"newest first", {{L"A", 1, L""}, {L"B", 3, L""}, {L"C", 2, L""}}, {L"B", L"C", L"A"}},
        // The exchanges are not stable: of equal dates the later one moved up first.
        {"equal dates", {{L"A", 1, L""}, {L"B", 2, L""}, {L"C", 2, L""}}, {L"C", L"B", L"A"}},
        {"equal dates kept", {{L"B", 2, L""}, {L"C", 2, L""}, {L"A", 1, L""}}, {L"B", L"C", L"A"}},
        {"children after their parent, the later child first",
         {{L"C1", 5, L"P"}, {L"X", 4, L""}, {L"C2", 3, L"P"}, {L"P", 1, L""}},
         {L"X", L"P", L"C2", L"C1"}},
        {"an orphan goes last however new", {{L"O", 9, L"Missing"}, {L"A", 2, L""}, {L"B", 1, L""}}, {L"A", L"B", L"O"}},
        {"a grandchild before its parent ends last",
         {{L"G", 9, L"C"}, {L"C", 8, L"P"}, {L"P", 1, L""}, {L"Q", 2, L""}},
         {L"Q", L"P", L"C", L"G"}},
        {"a grandchild after its parent follows it", {{L"C", 9, L"P"}, {L"G", 8, L"C"}, {L"P", 1, L""}},
         {L"P", L"C", L"G"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case uses a new application, so its install list holds only the case's entries.
        CVelorixUpdaterApp app;
        for (const Entry& entry : c.arrInput) {
            CUpdateInfo item;
            item.m_strTitle = entry.pszTitle;
            // Only the day varies and every entry has the same time, so items on the same day
            // compare equal.
            item.m_tmPubDate = CTime(2026, 10, entry.nDay, 12, 0, 0);
            item.m_strParent = entry.pszParent;
            app.m_arrNeedInstall.Add(item);
        }
        app.SortNewSoftInfo();
        EXPECT_EQ(c.arrOrder, Titles(app.m_arrNeedInstall));
    }
}
