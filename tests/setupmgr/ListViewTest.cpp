// The setup manager's list view read and written from this process, against the fake setup
// manager in its own process; and the download-item markers.
#include "setupmgr/WndFunc.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"
#include "tests/setupmgr/SetupMgrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One marker case: the list item's text, whether it counts as a download item, and the name left
// once the markers are removed.
struct _MarkerCase {
    const char* pszName;
    const wchar_t* pszText;
    BOOL bDownload;
    const wchar_t* pszCleaned;
};
// Markers are "Auto Download", "Manual Download" and lower-case "download". Only the marker text
// goes, so brackets stay, as in "Sample Tool ()". When a marker is found, every colon and the
// directional marks go and outer blanks are trimmed. For example, "Auto Download: Tool: Extra"
// becomes " Tool Extra" and then "Tool Extra". Without a marker the text is returned unchanged.
const _MarkerCase kMarkerCases[] = {
    {"AutoMarkerAndColon", L"Auto Download: Sample Tool", TRUE, L"Sample Tool"},
    {"LowerCaseMarkerInBrackets", L"Sample Tool (download)", TRUE, L"Sample Tool ()"},
    {"ManualMarker", L"Manual Download: Sample Tool", TRUE, L"Sample Tool"},
    {"RightToLeftMarks", L"\u200F\u200EAuto Download\u200F: \u206FSample Tool\u200E", TRUE, L"Sample Tool"},
    {"CapitalDownloadAloneIsNoMarker", L"Sample Tool Download", FALSE, L"Sample Tool Download"},
    {"NoMarkerKeepsColonsAndBlanks", L" Setup: Tool ", FALSE, L" Setup: Tool "},
    {"FirstMarkerFoundWins", L"Auto Download: Manual Download Tool", TRUE, L"Manual Download Tool"},
    {"EveryColonGoes", L"Auto Download: Tool: Extra", TRUE, L"Tool Extra"},
    {"MarkerOnly", L"Auto Download", TRUE, L""},
};
// Lets gtest print a failing case by its name rather than by the struct's raw bytes.
void PrintTo(const _MarkerCase& c, std::ostream* os) { *os << c.pszName; }

class DownloadMarker : public testing::TestWithParam<_MarkerCase> {};

TEST_P(DownloadMarker, CleansTheName) {
    const _MarkerCase& c = GetParam();
    WndFunc wndFunc(0);
    wchar_t szName[LISTITEM_TEXT_LEN];
    EXPECT_EQ(c.bDownload, wndFunc.IsDownloadsoft(c.pszText, szName));
    EXPECT_STREQ(c.pszCleaned, szName);
}

// The name generator uses pszName, so every case name must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(IsDownloadsoft, DownloadMarker, testing::ValuesIn(kMarkerCases),
                         [](const testing::TestParamInfo<_MarkerCase>& info) { return info.param.pszName; });

// The buffer is one larger than LISTITEM_TEXT_LEN, with a sentinel in the extra slot.
// IsDownloadsoft must fill at most LISTITEM_TEXT_LEN characters, terminator included: that is
// LISTITEM_TEXT_LEN - 1 x's and then the null. An unchanged '#' shows nothing was written past
// that.
TEST(IsDownloadsoft, NameLongerThanTheBufferIsCutSafely) {
    const std::wstring strText = L"Auto Download: " + std::wstring(400, L'x');
    WndFunc wndFunc(0);
    wchar_t szName[LISTITEM_TEXT_LEN + 1];
    szName[LISTITEM_TEXT_LEN] = L'#';
    EXPECT_TRUE(wndFunc.IsDownloadsoft(strText.c_str(), szName));
    EXPECT_EQ(std::wstring(LISTITEM_TEXT_LEN - 1, L'x'), szName);
    EXPECT_EQ(L'#', szName[LISTITEM_TEXT_LEN]);
}

// The fake process takes its items as "/item <image> <text>" triples. Texts, non-ASCII ones
// included, image numbers and item indices must all cross the process boundary unchanged.
TEST(GetListViewItems, ReadsTextsAndImagesOfAnotherProcess) {
    DeleteFuncLog();
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Sample Tool (Auto Download)", L"/item", L"3",
                                           L"Ünïcødé Tool (download)", L"/item", L"2", L"Setup Utility"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    CArray<LVITEMW> arrItems;
    ASSERT_EQ(3, wndFunc.GetListViewItems(arrItems));
    ASSERT_EQ(3, arrItems.GetSize());
    EXPECT_STREQ(L"Sample Tool (Auto Download)", arrItems[0].pszText);
    EXPECT_STREQ(L"Ünïcødé Tool (download)", arrItems[1].pszText);
    EXPECT_STREQ(L"Setup Utility", arrItems[2].pszText);
    EXPECT_EQ(0, arrItems[0].iImage);
    EXPECT_EQ(3, arrItems[1].iImage);
    EXPECT_EQ(2, arrItems[2].iImage);
    EXPECT_EQ(2, arrItems[2].iItem);
    EXPECT_TRUE(HasFuncLogRecord(L"iListItemCount=3"));
    // The last function-log record is the exit record, so the call ran to its end.
    EXPECT_STREQ(L"OUT:GetListViewItems()", ReadFuncLog().back().strText);
}

// Twenty items are offered but only the first 16 are read. Both the return value and the logged
// count are 16, and item 15 is the last one present.
TEST(GetListViewItems, TwentyItemsAreReadAsSixteen) {
    DeleteFuncLog();
    std::vector<std::wstring> texts;
    for (int i = 0; i < 20; ++i) texts.push_back(L"Tool " + std::to_wstring(i) + L" (download)");
    std::vector<std::wstring> options;
    for (const std::wstring& strText : texts) options.insert(options.end(), {L"/item", L"0", strText});
    CFakeSetupManagerProcess setupManager(options);
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    CArray<LVITEMW> arrItems;
    ASSERT_EQ(16, wndFunc.GetListViewItems(arrItems));
    EXPECT_STREQ(L"Tool 15 (download)", arrItems[15].pszText);
    EXPECT_TRUE(HasFuncLogRecord(L"iListItemCount=16"));
}

struct _FailureCase {
    const char* pszName;
    // An empty options vector means no fake process is started, which the NoSetupManager case
    // relies on.
    std::vector<std::wstring> options;  // empty: no setup manager at all
    int iExpected;
    const wchar_t* pszRecord;
};
// Each failure has its own return code and its own last error record: no window, no list view, no
// control 1001, or an empty list.
const _FailureCase kFailureCases[] = {
    {"NoSetupManager", {}, SMERR_NO_WND, L"FindWindowSetupManager() returns NULL."},
    {"NoListView", {L"/nolist"}, SMERR_INVALID_WND, L"FindWindowEx() returns NULL."},
    {"NoControl1001", {L"/no1001", L"/item", L"0", L"A (download)"}, SMERR_INVALID_WND,
     L"GetDlgItem(IDC_STATIC_MAIN_BMP2) returns NULL."},
    {"EmptyList", {L"/title", L"Quillet Setup"}, SMERR_NO_ITEMS, L"LVM_GETITEMCOUNT returns 0."},
};
void PrintTo(const _FailureCase& c, std::ostream* os) { *os << c.pszName; }

class ListViewFailure : public testing::TestWithParam<_FailureCase> {};

// GetDownloadList must pass on GetListViewItems' error code unchanged and record it in its own
// error text. Neither output array gains an entry.
TEST_P(ListViewFailure, ReportsAndRecordsIt) {
    const _FailureCase& c = GetParam();
    DeleteFuncLog();
    std::unique_ptr<CFakeSetupManagerProcess> setupManager;
    if (!c.options.empty()) {
        setupManager = std::make_unique<CFakeSetupManagerProcess>(c.options);
        ASSERT_TRUE(setupManager->IsReady());
    }
    WndFunc wndFunc(0);
    CArray<LVITEMW> arrItems;
    EXPECT_EQ(c.iExpected, wndFunc.GetListViewItems(arrItems));
    EXPECT_TRUE(arrItems.IsEmpty());
    EXPECT_STREQ(c.pszRecord, LastFuncLogError());

    CArray<CString> names;
    EXPECT_EQ(c.iExpected, wndFunc.GetDownloadList(names));
    EXPECT_TRUE(names.IsEmpty());
    CString strRecord;
    strRecord.Format(L"GetListViewItems() returns error. iRet=%d", c.iExpected);
    EXPECT_STREQ(strRecord, LastFuncLogError());
}

INSTANTIATE_TEST_SUITE_P(GetListViewItems, ListViewFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<_FailureCase>& info) { return info.param.pszName; });

// GetDownloadList appends without clearing, so "kept" stays at index 0. It returns the number of
// download items found (3), not the array size (4), and the unmarked "Setup Utility" is skipped.
TEST(GetDownloadList, CleanedNamesOfTheDownloadItemsInListOrder) {
    DeleteFuncLog();
    CFakeSetupManagerProcess setupManager({L"/title", L"Velorix Setup", L"/item", L"0", L"Auto Download: Sample Tool",
                                           L"/item", L"2", L"Setup Utility", L"/item", L"0",
                                           L"Manual Download: Other Tool", L"/item", L"0", L"Third (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    CArray<CString> names;
    names.Add(L"kept");
    ASSERT_EQ(3, wndFunc.GetDownloadList(names));
    ASSERT_EQ(4, names.GetSize());
    EXPECT_STREQ(L"Sample Tool", names[1]);
    EXPECT_STREQ(L"Other Tool", names[2]);
    EXPECT_STREQ(L"Third ()", names[3]);
    EXPECT_TRUE(HasFuncLogRecord(L"Downloadsoft count=3"));
}

TEST(GetDownloadList, ListWithoutDownloadItemsGivesZero) {
    DeleteFuncLog();
    // "Scanner Download Help" has only a capital Download, which is no marker, so the list yields
    // no download item.
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Setup Utility", L"/item", L"0", L"Scanner Download Help"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    CArray<CString> names;
    EXPECT_EQ(0, wndFunc.GetDownloadList(names));
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_TRUE(HasFuncLogRecord(L"Downloadsoft count=0"));
}

class SetListItemStatTest : public testing::Test {
protected:
    // Clears the function log before each test, so LastFuncLogError sees only that test's records.
    void SetUp() override { DeleteFuncLog(); }
};

// Only an item whose text begins with the name matches. Item 0 contains it only in the middle.
// Item 2 also begins with it, but only the first match is changed. The later call with "Tool"
// matches no item, records index -1 and changes no image.
TEST_F(SetListItemStatTest, ChangesOnlyTheItemWhoseTextBeginsWithTheName) {
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Other Sample Tool (download)", L"/item", L"0",
                                           L"Sample Tool (Auto Download)", L"/item", L"0", L"Sample Tool 2 (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLED);
    EXPECT_EQ(0, setupManager.ItemImage(0)) << "matches only in the middle";
    EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(1));
    EXPECT_EQ(0, setupManager.ItemImage(2)) << "only the first item found";
    EXPECT_STREQ(L"", LastFuncLogError());
    EXPECT_STREQ(L"OUT:SetListItemStat()", ReadFuncLog().back().strText);
    EXPECT_FALSE(wndFunc.IsWatching()) << "no download page, no watch";

    wndFunc.SetListItemStat(L"Tool", LISTITEM_IMAGE_FAILED);
    EXPECT_STREQ(L"iTargetIndx = -1.", LastFuncLogError());
    for (int i = 0; i < 3; ++i) EXPECT_NE(LISTITEM_IMAGE_FAILED, setupManager.ItemImage(i));
}

TEST_F(SetListItemStatTest, ListWithoutDownloadMarkersStaysUnchanged) {
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Sample Tool", L"/item", L"0", L"Sample Tool Download"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    // With no marked items the download count is 0, which is recorded, and no image is touched.
    wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLING);
    EXPECT_STREQ(L"iDownloadSoftCount = 0", LastFuncLogError());
    EXPECT_EQ(0, setupManager.ItemImage(0));
    EXPECT_EQ(0, setupManager.ItemImage(1));
}

TEST_F(SetListItemStatTest, NoSetupManager) {
    WndFunc wndFunc(0);
    wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLING);
    // Without a setup manager the error record is the "returns 0." text.
    EXPECT_STREQ(L"GetListViewItems() returns 0.", LastFuncLogError());
}

}  // namespace
