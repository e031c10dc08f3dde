// Every XML file the program reads, cut short at each kind of place: the read ends (on every
// XmlLite, also one that would wait at the end of the input for ever) and the file takes its
// malformed-file path.
#include "app/VelorixUpdater.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CutPlace {
    const char* pszName;
    const char* pszMarker;  // the file is cut nAfter characters after the marker's start
    size_t nAfter;
};

// The file up to the cut place; fails the test when the marker is missing.
std::string CutAt(const std::string& strFile, const CutPlace& place) {
    const size_t nPos = strFile.find(place.pszMarker);
    EXPECT_NE(std::string::npos, nPos) << place.pszMarker;
    return nPos == std::string::npos ? strFile : strFile.substr(0, nPos + place.nAfter);
}

}  // namespace

TEST(CutXmlFile, ACatalogueCutAnywhereIsAnUnreadableCatalogue) {
    const std::string strFile = Catalogue(Item("A") + "<!-- second package -->\r\n" + Item("B"));
    const CutPlace places[] = {
        {"inside a text node", "<id>B", 5},
        {"inside an attribute value", "<module size=\"1000\" installSize=\"5000\">http://example.test/B", 16},
        {"inside a tag name", "<id>B", 2},
        {"inside a comment", "<!-- second", 8},
        {"after the root's start", "<velorix>", 9},
    };
    for (const CutPlace& place : places) {
        SCOPED_TRACE(place.pszName);
        CTempFolder folder;
        CVelorixUpdaterApp app;
        CLogTail log;
        EXPECT_FALSE(app.CreateNewSoftInfoList(WriteTestFile(folder, L"AutoUpdateList.xml", CutAt(strFile, place))));
        // The root was read: the update check reports the unreadable catalogue (1045).
        EXPECT_EQ(1, app.m_bCatalogueRoot);
        EXPECT_TRUE(log.Contains(L"Error::CVelorixUpdaterApp::CreateNewSoftInfoList:pReader->Read failed,GetLastError code is:"))
            << log.Text().ToUtf8();
    }
}

TEST(CutXmlFile, ACountAnswerCutAnywhereIsNoAcknowledgement) {
    const std::string strFile =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><!-- counted --><return_info code=\"OK\">OK</return_info></root>";
    const CutPlace places[] = {
        {"inside a text node", "\">OK</return_info>", 3},
        {"inside an attribute value", "code=\"OK", 7},
        {"inside a tag name", "<return_info", 5},
        {"inside a comment", "<!-- counted", 7},
        {"after the root's start", "<root>", 6},
    };
    for (const CutPlace& place : places) {
        SCOPED_TRACE(place.pszName);
        CTempFolder folder;
        CVelorixUpdaterApp app;
        CLogTail log;
        EXPECT_FALSE(app.CheckDownloadCountResult(WriteTestFile(folder, L"DownloadCount.xml", CutAt(strFile, place))));
        // A read error, or (Wine, cut inside the text) an empty text before it: refused either way.
        EXPECT_TRUE(log.Contains(L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:pReader->Read failed") ||
                    log.Contains(L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:The return_info from server is not [OK]."))
            << log.Text().ToUtf8();
    }
}

TEST(CutXmlFile, AScannerFileCutAnywhereGivesNoSerialNumber) {
    const std::string strFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QmetaInfo>\r\n  <!-- one scanner -->\r\n"
        "  <scanner index=\"1\">\r\n    <model>zorv fi-7160</model>\r\n    <n_serial>ABCDE12345</n_serial>\r\n"
        "  </scanner>\r\n</QmetaInfo>\r\n";
    const CutPlace places[] = {
        {"inside a text node", "<model>zorv", 11},
        {"inside an attribute value", "index=\"1", 7},
        {"inside a tag name", "<n_serial>", 4},
        {"inside a comment", "<!-- one", 6},
        {"after the root's start", "<QmetaInfo>", 11},
    };
    for (const CutPlace& place : places) {
        SCOPED_TRACE(place.pszName);
        CTempFolder folder;
        CVelorixUpdaterApp app;
        CLogTail log;
        EXPECT_EQ(0, app.GetScannerInfoList(WriteTestFile(folder, L"QmetaInfo.xml", CutAt(strFile, place))));
        EXPECT_TRUE(app.m_arrSerial10.IsEmpty());
        // A read error, or (Wine, cut inside the text) an empty model before it.
        EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterApp::GetScannerInfoList: XML Read Error.") ||
                    log.Contains(L"Error:CVelorixUpdaterApp::GetScannerInfoList: model is BLANK."))
            << log.Text().ToUtf8();
    }
}
