// The catalogue parser: what each element fills, the language choice, the module sizes,
// dates, return codes and the completeness check of an item.
#include "app/VelorixUpdater.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a fresh temporary folder and a fresh application object. The catalogue text is
// written to a file there and parsed from its path.
class CatalogueParse : public testing::Test {
protected:
    // Returns CreateNewSoftInfoList's result for the written file, so tests check both the BOOL
    // and the state left in m_app.
    BOOL Parse(const std::string& strContent) {
        return m_app.CreateNewSoftInfoList(WriteTestFile(m_folder, L"AutoUpdateList.xml", strContent));
    }
    // For tests whose catalogue holds a single item: the count is checked as a non-fatal
    // expectation before the first item is returned.
    const CUpdateInfo& Only() {
        EXPECT_EQ(1, m_app.m_arrNewSoftInfo.GetSize());
        // On an empty list a default CUpdateInfo is returned, so the following field checks fail
        // on values instead of indexing an empty array.
        static const CUpdateInfo s_none;
        return m_app.m_arrNewSoftInfo.IsEmpty() ? s_none : m_app.m_arrNewSoftInfo[0];
    }

    CTempFolder m_folder;
    CVelorixUpdaterApp m_app;
};

}  // namespace

TEST_F(CatalogueParse, ItemsFillTheirFieldsInFileOrderAndReplaceTheLastCatalogue) {
    CUpdateInfo stale;
    stale.m_strID = L"stale";
    // A stale entry sits in the list before parsing, and the later count of 2 shows that the parse
    // replaces the list instead of appending.
    m_app.m_arrNewSoftInfo.Add(stale);
    m_app.m_strNGReturnCode = L"NG01-0011";  // left for the caller, who empties it
    CLogTail log;
    // Item B carries a version element with targetMinVersion, while item A keeps the default
    // fields built by Item.
    ASSERT_TRUE(Parse(Catalogue(Item("A1") + Item("B2", "<version targetMinVersion=\"2.0\">3.0</version>"))));
    EXPECT_EQ(1, m_app.m_bCatalogueRoot);
    EXPECT_STREQ(L"http://example.test/eula.rtf", m_app.m_strLicense);
    EXPECT_STREQ(L"4A5B", m_app.m_strAuth);
    EXPECT_STREQ(L"NG01-0011", m_app.m_strNGReturnCode);
    ASSERT_EQ(2, m_app.m_arrNewSoftInfo.GetSize());
    const CUpdateInfo& a = m_app.m_arrNewSoftInfo[0];
    EXPECT_STREQ(L"A1", a.m_strID);
    EXPECT_STREQ(L"Title A1", a.m_strTitle);
    EXPECT_STREQ(L"1.2.3.4", a.m_strVersion);
    EXPECT_STREQ(L"http://example.test/A1.html", a.m_strLink);
    EXPECT_STREQ(L"About A1", a.m_strDescription);
    EXPECT_EQ(CTime(2013, 5, 6, 7, 8, 9), a.m_tmPubDate);
    EXPECT_EQ(CTime(2099, 12, 31, 23, 59, 59), a.m_tmDelDate);
    EXPECT_STREQ(L"http://example.test/A1.ini", a.m_strIss);
    EXPECT_STREQ(L"http://example.test/A1.exe", a.m_strModule);
    EXPECT_EQ(1000, a.m_nSize);
    EXPECT_EQ(5000, a.m_nInstallSize);
    EXPECT_STREQ(L"5.0,5.1", a.m_strExclude);
    EXPECT_STREQ(L"KeyA1", a.m_strInstChkKey);
    EXPECT_STREQ(L"PathA1", a.m_strInstChkPath);
    EXPECT_STREQ(L"", a.m_strTargetMinVersion);
    EXPECT_EQ(1, a.m_bChecked);
    EXPECT_EQ(STATUSFLAG_NONE, a.m_nStatus);
    const CUpdateInfo& b = m_app.m_arrNewSoftInfo[1];
    EXPECT_STREQ(L"B2", b.m_strID);
    // The version expected here, 3.0, is the one inside the extra element passed to Item, not the
    // one Item writes itself.
    EXPECT_STREQ(L"3.0", b.m_strVersion);  // the later version element of the item
    EXPECT_STREQ(L"2.0", b.m_strTargetMinVersion);
    EXPECT_STREQ(L"KeyB2", b.m_strInstChkKey);
    EXPECT_FALSE(CVelorixUpdaterApp::CheckNewInstallItemEmpty(a));
    // A parse that reads the whole file logs the reader's last Read as an Info failure before its
    // End line. The nothing-applies test below shows this line is absent when parsing stops early.
    EXPECT_TRUE(log.Contains(L"Info::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->Read failed,GetLastError code is:"));
    EXPECT_TRUE(log.Contains(L"End  :CVelorixUpdaterApp::CreateNewSoftInfoList"));
}

namespace {

// One row of the return-information table: the catalogue text and what the parse must return,
// keep, log and store.
struct ReturnCase {
    const char* pszName;
    std::string strContent;
    BOOL bResult;
    int nItems;
    const wchar_t* pszLog;        // a line the parse must log
    const wchar_t* pszNGCode;     // m_strNGReturnCode afterwards
    // When false and the parse succeeds, the licence and credential set before the parse must
    // survive unchanged.
    bool bHeaderStored;           // licence and credential taken from the file
};

// Builds a return_info element with the given text and code, followed by a licence and a
// credential line, to be placed anywhere among the items.
std::string Header(const char* pszInfo, const char* pszCode) {
    return std::string("<return_info code=\"") + pszCode + "\">" + pszInfo + "</return_info>\r\n"
           "<license>http://example.test/eula.rtf</license><auth>4A5B</auth>\r\n";
}

}  // namespace

TEST_F(CatalogueParse, ReturnInformationDecidesTheOutcome) {
    const ReturnCase cases[] = {
        {"list follows, header after the items", CatalogueWithoutHeader(Item("A") + Header("OK", "OK01-0001")), TRUE, 1,
         nullptr, L"", true},
        {"nothing applies: items before it are dropped, nothing after it is read",
         CatalogueWithoutHeader(Item("A") + Header("OK", "OK01-0002") + Item("B") + "<oops"), TRUE, 0,
         L"CVelorixUpdaterApp::CreateNewSoftInfoList:List is empty.", L"", false},
        {"OK with an unknown code", CatalogueWithoutHeader(Item("A") + Header("OK", "OK01-0003") + Item("B")), FALSE, 0,
         L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error returnCode is OK01-0003", L"", false},
        {"serial numbers refused: code kept, items before it kept",
         CatalogueWithoutHeader(Item("A") + Header("NG", "NG01-0011") + Item("B")), FALSE, 1,
         L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnCode is NG01-0011", L"NG01-0011", false},
        {"other refusal", CatalogueWithoutHeader(Header("NG", "NG01-0005") + Item("A")), FALSE, 0,
         L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnInfo is NG", L"", false},
        {"code compared exactly", CatalogueWithoutHeader(Header("ok", "OK01-0001") + Item("A")), FALSE, 0,
         L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnInfo is ok", L"", false},
        {"no return information", CatalogueWithoutHeader("<license>http://example.test/eula.rtf</license>" + Item("A")),
         FALSE, 1, L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error strReturnInfo is \r\n", L"", false},
        {"no code", CatalogueWithoutHeader("<return_info>OK</return_info><license>x</license>" + Item("A")), FALSE, 0,
         L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:Xml error returnCode is \r\n", L"", false},
        {"no licence: credential stored, items kept",
         CatalogueWithoutHeader("<return_info code=\"OK01-0001\">OK</return_info><auth>4A5B</auth>" + Item("A") +
                                "<license lang=\"{X}\">http://example.test/other.rtf</license>"),
         FALSE, 1, L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList: License is empty.", L"", false},
    };
    // Licence, credential and NG code are reset before each case, so a value left by the previous
    // case cannot make this one pass.
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_app.m_strLicense = L"previous licence";
        m_app.m_strAuth = L"previous auth";
        m_app.m_strNGReturnCode.Empty();
        CLogTail log;
        EXPECT_EQ(c.bResult, Parse(c.strContent));
        EXPECT_EQ(c.nItems, m_app.m_arrNewSoftInfo.GetSize());
        EXPECT_EQ(1, m_app.m_bCatalogueRoot);
        EXPECT_STREQ(c.pszNGCode, m_app.m_strNGReturnCode);
        // Rows with a null log line check no log text, as in the successful first row.
        if (c.pszLog) {
            EXPECT_TRUE(log.Contains(c.pszLog)) << log.Text().ToUtf8();
        }
        // Only the first row stores the header. The other successful row, the nothing-applies one,
        // must leave the previous values in place, while failing rows do not check them.
        if (c.bHeaderStored) {
            EXPECT_STREQ(L"http://example.test/eula.rtf", m_app.m_strLicense);
            EXPECT_STREQ(L"4A5B", m_app.m_strAuth);
        } else if (c.bResult) {
            EXPECT_STREQ(L"previous licence", m_app.m_strLicense);
            EXPECT_STREQ(L"previous auth", m_app.m_strAuth);
        }
    }
}

TEST_F(CatalogueParse, NothingAppliesLogsTheEmptyList) {
    CLogTail log;
    EXPECT_TRUE(Parse(CatalogueWithoutHeader(Header("OK", "OK01-0002"))));
    // The logged line must also contain the marker " [3] "; the same text with another marker
    // fails this check.
    EXPECT_GE(log.Line(L" CVelorixUpdaterApp::CreateNewSoftInfoList:List is empty.").Find(L" [3] "), 0)
        << log.Text().ToUtf8();
    // The nothing-applies code stops the parse, so the reader's final failing Read is never logged
    // here.
    EXPECT_FALSE(log.Contains(L"Info::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->Read failed"));
}

TEST_F(CatalogueParse, ARefusedFileOrRootFailsAndTellsTheCallerWhetherTheRootWasRead) {
    {
        CLogTail log;
        // A file that does not exist fails before any root is read, with the Win32 file-not-found
        // code 2 in the log.
        EXPECT_FALSE(m_app.CreateNewSoftInfoList(m_folder.File(L"missing.xml").c_str()));
        EXPECT_EQ(0, m_app.m_bCatalogueRoot);
        EXPECT_TRUE(log.Contains(
            L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:[FileStream::OpenFile] failed,GetLastError code is:2\r\n"));
    }
    // The three roots fail for three reasons: an HTML page, a root differing only in letter case,
    // and a prefixed root whose local name differs.
    const std::string wrongRoots[] = {
        "<html><body>Service unavailable</body></html>",
        "<?xml version=\"1.0\"?><Velorix><return_info code=\"OK01-0001\">OK</return_info></Velorix>",
        "<?xml version=\"1.0\"?><x:velorx xmlns:x=\"urn:a\"/>",
    };
    for (const std::string& strContent : wrongRoots) {
        CLogTail log;
        // The flag is set to 1 first, so the 0 afterwards shows that the failing parse itself
        // cleared it.
        m_app.m_bCatalogueRoot = 1;
        EXPECT_FALSE(Parse(strContent));
        EXPECT_EQ(0, m_app.m_bCatalogueRoot);
        EXPECT_TRUE(log.Contains(L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:first node is not <velorix>"));
    }
    // Only local names count.
    EXPECT_TRUE(Parse("<v:velorix xmlns:v=\"urn:v\"><v:return_info code=\"OK01-0001\">OK</v:return_info>"
                      "<v:license>l</v:license></v:velorix>"));
    // A namespace prefix on the root and its children is accepted, because the parser compares
    // local names only.
    EXPECT_EQ(1, m_app.m_bCatalogueRoot);
}

namespace {

struct TextCase {
    const char* pszName;
    std::string strElements;
    const wchar_t* pszTitle;
};

}  // namespace

// In the case names, {L} stands for the matching language and {X} for another one. A matching
// element beats any default whatever its position, the last match wins among matches, and the
// first default wins among defaults.
TEST_F(CatalogueParse, TitleLinkDescriptionAndLicenceFollowTheUsersLanguage) {
    const TextCase cases[] = {
        {"default only", "<title>D</title>", L"D"},
        {"matching language wins over the default", "<title lang=\"{L}\">M</title><title>D</title>", L"M"},
        {"default before the match", "<title>D</title><title lang=\"{L}\">M</title>", L"M"},
        {"first default wins", "<title>D1</title><title>D2</title>", L"D1"},
        {"last match wins", "<title lang=\"{L}\">M1</title><title lang=\"{L}\">M2</title>", L"M2"},
        {"other language ignored", "<title lang=\"{X}\">O</title><title>D</title>", L"D"},
        {"other language only", "<title lang=\"{X}\">O</title>", L""},
        {"unrelated attribute ignored", "<title kind=\"x\">U</title><title>D</title>", L"D"},
        {"match among other attributes", "<title kind=\"x\" lang=\"{L}\">M</title><title>D</title>", L"M"},
        {"language code compared exactly", "<title lang=\" {L}\">O</title><title>D</title>", L"D"},
        {"an empty default takes nothing", "<title></title><title>D</title>", L"D"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each catalogue is a single item with id A plus the case's title elements. An element
        // with an unrelated attribute still counts as a default.
        ASSERT_TRUE(Parse(Catalogue("<item><id>A</id>" + c.strElements + "</item>")));
        EXPECT_STREQ(c.pszTitle, Only().m_strTitle);
    }
    ASSERT_TRUE(CatalogueParse::Parse(CatalogueWithoutHeader(
        "<return_info code=\"OK01-0001\">OK</return_info>"
        "<license>http://d/eula.rtf</license><license lang=\"{L}\">http://m/eula.rtf</license><license>http://d2</license>"
        "<item><link lang=\"{X}\">lo</link><link>ld</link><link lang=\"{L}\">lm</link>"
        "<description>dd</description><description lang=\"{X}\">do</description></item>")));
    // Of three licences, the language match wins over defaults placed both before and after it.
    EXPECT_STREQ(L"http://m/eula.rtf", m_app.m_strLicense);
    EXPECT_STREQ(L"lm", Only().m_strLink);
    // The description has no matching element, so the default is kept even though an
    // other-language one follows it.
    EXPECT_STREQ(L"dd", Only().m_strDescription);
}

namespace {

// Expected module text and sizes for one case. The value -1 means a size attribute that was
// present but not a number.
struct ModuleCase {
    const char* pszName;
    std::string strModules;
    const wchar_t* pszModule;
    LONGLONG nSize, nInstallSize;
};

}  // namespace

// A module with no attributes at all is ignored, while any attribute, even kind, makes it a
// default candidate. Size attributes are read from every module and stay pending, so in "last
// match wins" m2 has no installSize and keeps 6 from m1.
TEST_F(CatalogueParse, ModulesFollowTheirOwnLanguageRuleAndCarryTheirSizes) {
    const ModuleCase cases[] = {
        {"no attributes: ignored", "<module>u</module>", L"", 0, 0},
        {"sizes only: the default", "<module size=\"10\" installSize=\"20\">d</module>", L"d", 10, 20},
        {"first default wins with its sizes",
         "<module size=\"1\" installSize=\"2\">d1</module><module size=\"3\" installSize=\"4\">d2</module>", L"d1", 1, 2},
        {"matching language wins over the default",
         "<module size=\"1\" installSize=\"2\">d</module><module lang=\"{L}\" size=\"5\" installSize=\"6\">m</module>", L"m",
         5, 6},
        {"last match wins",
         "<module lang=\"{L}\" size=\"5\" installSize=\"6\">m1</module><module lang=\"{L}\" size=\"7\">m2</module>", L"m2",
         7, 6},
        {"other language: ignored, but its sizes stay pending for a later default",
         "<module lang=\"{X}\" size=\"8\" installSize=\"9\">o</module><module kind=\"zip\">d</module>", L"d", 8, 9},
        {"sizes that are not numbers", "<module size=\"12a\" installSize=\"\">d</module>", L"d", -1, -1},
        {"signed size is not a number", "<module size=\"-5\" installSize=\"+5\">d</module>", L"d", -1, -1},
        {"large size", "<module size=\"5000000000\" installSize=\"9223372036854775807\">d</module>", L"d", 5000000000LL,
         9223372036854775807LL},
        {"size beyond 64 bits", "<module size=\"9223372036854775808\" installSize=\"1\">d</module>", L"d", -1, 1},
    };
    // Sizes must be unsigned decimal digits within a signed 64-bit value: "12a", "", "-5", "+5"
    // and 9223372036854775808 all give -1.
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(Parse(Catalogue("<item><id>A</id>" + c.strModules + "</item>")));
        EXPECT_STREQ(c.pszModule, Only().m_strModule);
        EXPECT_EQ(c.nSize, Only().m_nSize);
        EXPECT_EQ(c.nInstallSize, Only().m_nInstallSize);
    }
    // Pending sizes end with their item.
    ASSERT_TRUE(Parse(Catalogue("<item><module lang=\"{X}\" size=\"8\" installSize=\"9\">o</module></item>"
                                "<item><module kind=\"zip\">d</module></item>")));
    // The second item's module has no sizes of its own and gets 0, not the 8 and 9 pending in the
    // first item.
    ASSERT_EQ(2, m_app.m_arrNewSoftInfo.GetSize());
    EXPECT_STREQ(L"d", m_app.m_arrNewSoftInfo[1].m_strModule);
    EXPECT_EQ(0, m_app.m_arrNewSoftInfo[1].m_nSize);
    EXPECT_EQ(0, m_app.m_arrNewSoftInfo[1].m_nInstallSize);
}

// A module's sha256: 64 hexadecimal digits in either case, kept in lower case; anything else
// makes the item an error item at once (never an item without a check). A digest belongs to
// its own module element: a later module of another language does not inherit it.
TEST_F(CatalogueParse, AModuleChecksumIsKeptOrMakesTheItemAnErrorItem) {
    // The same 64-digit value in both cases. The upper-case variant must be stored in lower case,
    // as in strExpected.
    const std::string strLower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string strUpper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    const CString strExpected(L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const struct {
        const char* pszName;
        std::string strModules;
        const wchar_t* pszSha256;
        bool bError;
    } cases[] = {
        {"right, lower case", "<module lang=\"{L}\" sha256=\"" + strLower + "\">m</module>", strExpected, false},
        {"right, upper case", "<module lang=\"{L}\" sha256=\"" + strUpper + "\">m</module>", strExpected, false},
        {"absent", "<module lang=\"{L}\">m</module>", L"", false},
        {"63 digits", "<module lang=\"{L}\" sha256=\"" + strLower.substr(1) + "\">m</module>", L"", true},
        {"not hexadecimal", "<module lang=\"{L}\" sha256=\"" + strLower.substr(1) + "x\">m</module>", L"", true},
        {"empty", "<module lang=\"{L}\" sha256=\"\">m</module>", L"", true},
        {"the chosen module's own", "<module lang=\"{L}\" sha256=\"" + strLower + "\">m1</module><module lang=\"{L}\">m2</module>",
         L"", false},
        {"a malformed one of a module not chosen does not count",
         "<module lang=\"{X}\" sha256=\"zz\">o</module><module lang=\"{L}\" sha256=\"" + strUpper + "\">m</module>",
         strExpected, false},
    };
    // In "the chosen module's own", m2 replaces m1 without a digest, so the item ends with none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CLogTail log;
        // Reset before each parse, so a 1 afterwards shows this parse marked an item error.
        m_app.m_bItemError = 0;
        ASSERT_TRUE(Parse(Catalogue(Item("A1", c.strModules))));
        const CUpdateInfo& item = Only();
        EXPECT_STREQ(c.pszSha256, item.m_strSha256);
        EXPECT_EQ(c.bError ? STATUSFLAG_ERROR : STATUSFLAG_NONE, item.m_nStatus);
        // An error item is unchecked, so it is not preselected for installing.
        EXPECT_EQ(c.bError ? 0 : 1, item.m_bChecked);
        EXPECT_EQ(c.bError ? 1 : 0, m_app.m_bItemError);
        EXPECT_EQ(c.bError, log.Contains(L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList:The sha256 of the module is not "
                                         L"64 hexadecimal digits.The ItemID is A1"));
        if (c.bError) {
            EXPECT_STREQ(L"The update list gives this software a checksum that is not valid, so it cannot be installed.",
                         item.m_strDescription);
        }
    }
}

TEST_F(CatalogueParse, VersionsAreTakenOnlyWhenTheyAreVersionTexts) {
    const struct {
        std::string strVersion;
        const wchar_t* pszVersion;
        const wchar_t* pszTargetMin;
    } cases[] = {
        {"<version>1.2.3.4</version>", L"1.2.3.4", L""},
        {"<version>1.2b</version>", L"", L""},
        {"<version>1.2.3.4.5</version>", L"", L""},
        {"<version targetMinVersion=\"2.0.1\">7</version>", L"7", L"2.0.1"},
        {"<version targetMinVersion=\"\">7</version>", L"7", L"-1.-1.-1.-1"},
        {"<version targetMinVersion=\"any\">7</version>", L"7", L"-1.-1.-1.-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strVersion);
        ASSERT_TRUE(Parse(Catalogue("<item><id>A</id>" + c.strVersion + "</item>")));
        EXPECT_STREQ(c.pszVersion, Only().m_strVersion);
        EXPECT_STREQ(c.pszTargetMin, Only().m_strTargetMinVersion);
    }
}

// Dates are "year/month/day hour:minute:second" with surrounding spaces allowed. 2013/2/30 rolls
// over to 2 March because February 2013 has 28 days, while years before 1900, month 13, day 0,
// hour 24, minute 60 and a missing time fail.
TEST_F(CatalogueParse, DatesAreLocalCalendarTimesAndABadOneFailsTheParse) {
    const struct {
        const char* pszDate;
        bool bValid;
        CTime tmExpected;
    } cases[] = {
        {"2013/2/30 0:0:0", true, CTime(2013, 3, 2, 0, 0, 0)},  // normalised by the calendar
        {" 2020/07/01 12:30:45 ", true, CTime(2020, 7, 1, 12, 30, 45)},
        {"1899/12/31 0:0:0", false, CTime()},
        {"2013/13/1 0:0:0", false, CTime()},
        {"2013/1/0 0:0:0", false, CTime()},
        {"2013/1/1 24:0:0", false, CTime()},
        {"2013/1/1 0:60:0", false, CTime()},
        {"2013/1/1", false, CTime()},
        {"tomorrow", false, CTime()},
        {"", true, CTime()},  // no text node: no date
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszDate);
        CLogTail log;
        // Item A, built complete by Item, comes before item B, which holds only an id and the two
        // dates.
        const BOOL bResult = Parse(Catalogue(Item("A") + "<item><id>B</id><gmt_pubDate>2013/1/1 0:0:0</gmt_pubDate>"
                                                         "<gmt_delDate>" + c.pszDate + "</gmt_delDate></item>"));
        EXPECT_EQ(c.bValid, bResult != FALSE);
        if (c.bValid) {
            ASSERT_EQ(2, m_app.m_arrNewSoftInfo.GetSize());
            EXPECT_EQ(c.tmExpected, m_app.m_arrNewSoftInfo[1].m_tmDelDate);
        } else {
            // The failing date drops item B and fails the whole parse, while item A, completed
            // earlier, stays in the list.
            EXPECT_EQ(1, m_app.m_arrNewSoftInfo.GetSize());  // the item completed before
            EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterApp::CreateNewSoftInfoList: Date format is failed.GetLastError code is:"));
        }
    }
}

TEST_F(CatalogueParse, SelfClosingAndStrayElementsActWhereverTheyStand) {
    // A self-closing element stays open: later texts go to it while it ranks first.
    ASSERT_TRUE(Parse(Catalogue("<item><title/><id>A</id>\r\n<version>1.0</version></item>")));
    EXPECT_STREQ(L"A", Only().m_strID);
    // The title's last text is the version's, and the last text of an open element replaces
    // earlier ones, so the line break after the id does not stay in it.
    EXPECT_STREQ(L"1.0", Only().m_strTitle);
    EXPECT_STREQ(L"", Only().m_strVersion);

    // A self-closing return_info takes the next text node, here a line break: not "OK".
    EXPECT_FALSE(Parse(CatalogueWithoutHeader("<return_info code=\"OK01-0001\"/>\r\n<license>l</license>" + Item("A"))));

    // Elements outside an item act on the item whose end comes next; after the last one they change nothing.
    ASSERT_TRUE(Parse(Catalogue("<title>Outside</title><id>X</id><module size=\"4\" installSize=\"4\">mx</module>"
                                "<item><title>Inside</title><module size=\"5\" installSize=\"5\">mi</module></item>"
                                "<title>After</title><id>Y</id>")));
    // The id, title and module given before the item win over the item's own title and module
    // under the first-default rule. Y and After, after the last item, add no second item.
    EXPECT_STREQ(L"X", Only().m_strID);
    EXPECT_STREQ(L"Outside", Only().m_strTitle);
    EXPECT_STREQ(L"mx", Only().m_strModule);
    EXPECT_EQ(4, Only().m_nSize);

    // Unknown elements, comments, processing instructions and CDATA add nothing; nesting is not checked.
    ASSERT_TRUE(Parse(Catalogue("<item><id>A<!-- c --></id><extra><title>T</title></extra><?pi x?>"
                                "<description><![CDATA[cdata]]></description></item>")));
    // The comment leaves the id text as A. The title nested in the unknown element is still taken,
    // and the CDATA text reaches no field, so the description stays empty.
    EXPECT_STREQ(L"A", Only().m_strID);
    EXPECT_STREQ(L"T", Only().m_strTitle);
    EXPECT_STREQ(L"", Only().m_strDescription);

    // Whitespace-only text counts, and the last text of an open element replaces earlier ones.
    ASSERT_TRUE(Parse(Catalogue("<item><id>A<b/>B</id><iss>  </iss></item>")));
    // The self-closing b inside the id opens no new field, so B, the id's last text, replaces A.
    // Two spaces are a text and are kept as the iss.
    EXPECT_STREQ(L"B", Only().m_strID);
    EXPECT_STREQ(L"  ", Only().m_strIss);
}

TEST_F(CatalogueParse, TextsAreReadAsUtf8) {
    // The same catalogue is parsed bare, after the UTF-8 byte-order mark, and after an XML
    // declaration. Each time the UTF-8 bytes and the &amp; entity must come out as the expected
    // UTF-16 text.
    for (const char* pszStart : {"", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>"}) {
        ASSERT_TRUE(Parse(std::string(pszStart) + "<velorix><return_info code=\"OK01-0001\">OK</return_info><license>l</license>"
                          "<item><id>A</id><title>\xE6\x97\xA5\xE6\x9C\xAC &amp; \xC3\xA9</title></item></velorix>"));
        EXPECT_STREQ(L"\u65E5\u672C & \u00E9", Only().m_strTitle);
    }
}

// Fields are checked in the order id, title, version, dates, module, iss, size, installSize, and
// only the first missing one is logged. Cases that break two fields show this, for example an
// empty id with an empty title logs only the id.
TEST(CheckNewInstallItemEmpty, TheFirstMissingFieldIsLogged) {
    CUpdateInfo complete;
    complete.m_strID = L"ID7";
    complete.m_strTitle = L"T";
    complete.m_strVersion = L"1.0";
    complete.m_tmPubDate = CTime(2013, 1, 1, 0, 0, 0);
    complete.m_tmDelDate = CTime(2099, 1, 1, 0, 0, 0);
    complete.m_strModule = L"http://m";
    complete.m_strIss = L"http://i";
    // A module size of 0 counts as complete, while installSize must be above 0: the row setting it
    // to 0 fails the check.
    complete.m_nSize = 0;
    complete.m_nInstallSize = 1;
    EXPECT_FALSE(CVelorixUpdaterApp::CheckNewInstallItemEmpty(complete));

    const struct {
        void (*pfnBreak)(CUpdateInfo&);
        const wchar_t* pszLog;
    } cases[] = {
        {[](CUpdateInfo& i) { i.m_strID.Empty(); i.m_strTitle.Empty(); }, L"CheckNewInstallItemEmpty id is empty.\r\n"},
        {[](CUpdateInfo& i) { i.m_strTitle.Empty(); i.m_nSize = -1; }, L"CheckNewInstallItemEmpty title is empty.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_strVersion.Empty(); }, L"CheckNewInstallItemEmpty version is empty.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_tmPubDate = CTime(); }, L"CheckNewInstallItemEmpty gmt_pubDate is empty.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_tmDelDate = CTime(); }, L"CheckNewInstallItemEmpty gmt_delDate is empty.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_strModule.Empty(); }, L"CheckNewInstallItemEmpty module is empty.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_strIss.Empty(); }, L"CheckNewInstallItemEmpty iss is empty.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_nSize = -1; }, L"CheckNewInstallItemEmpty module size < 0.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_nInstallSize = 0; }, L"CheckNewInstallItemEmpty module installSize < 0.The ItemID is ID7\r\n"},
        {[](CUpdateInfo& i) { i.m_nInstallSize = -1; }, L"CheckNewInstallItemEmpty module installSize < 0.The ItemID is ID7\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.pszLog).ToUtf8());
        CUpdateInfo item = complete;
        c.pfnBreak(item);
        CLogTail log;
        EXPECT_TRUE(CVelorixUpdaterApp::CheckNewInstallItemEmpty(item));
        // Each error line must carry the marker " [1] " after the class-qualified method name.
        EXPECT_GE(log.Line(CString(L"Error:CVelorixUpdaterApp::") + c.pszLog).Find(L" [1] "), 0) << log.Text().ToUtf8();
    }
}

TEST_F(CatalogueParse, TheDemonstrationCatalogueIsComplete) {
    // The catalogue path comes from a build definition converted from multibyte text. All four
    // demonstration items must pass the completeness check, and the credential and licence must be
    // present.
    ASSERT_TRUE(m_app.CreateNewSoftInfoList(CString::FromMultiByte(DLV_DEMO_CATALOGUE, true)));
    ASSERT_EQ(4, m_app.m_arrNewSoftInfo.GetSize());
    for (const CUpdateInfo& info : m_app.m_arrNewSoftInfo) {
        SCOPED_TRACE(info.m_strID.ToUtf8());
        EXPECT_FALSE(CVelorixUpdaterApp::CheckNewInstallItemEmpty(info));
    }
    EXPECT_FALSE(m_app.m_strAuth.IsEmpty());
    EXPECT_EQ(0, m_app.m_strLicense.Find(L"http://127.0.0.1:18080/licence/eula_"));
}
