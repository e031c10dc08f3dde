// The extension step against the fixture server: what each settings file gives an item
// (values, setup commands and where their list ends), each failure's log text and
// description, and the user's answers at the checkpoints.
#include "app/VelorixUpdater.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"
#include "fw/Sha256.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/fixtures/checkdll/CheckDllFixture.h"
#include "tests/common/BoxAnswerer.h"
#include "tests/common/ResourceText.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "ui/GetFileListDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using SetupList = std::vector<std::pair<CString, CString>>;

SetupList SetupOf(const CUpdateInfo& item) {
    SetupList list;
    if (item.m_pSetupList) {
        for (const _SetupInfo& setup : *item.m_pSetupList) list.emplace_back(setup.strSetupCmd, setup.strSetupParam);
    }
    return list;
}

class ExtensionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        m_app.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\";
        m_app.m_strInstallDir = L"C:\\Zorv";
        HttpRoute library;
        library.m_strBody = "MZ";
        m_server.SetRoute("GET", "/chk/check.dll", library);
        m_server.SetRoute("GET", "/chk/check.cfg", library);
    }
    // A catalogue item whose settings file (section = its id) holds strKeys.
    void AddItem(const std::string& strId, const std::string& strKeys) {
        HttpRoute route;
        route.m_strBody = "[" + strId + "]\r\n" + strKeys;
        m_server.SetRoute("GET", "/iss/" + strId + ".ini", route);
        CUpdateInfo item;
        item.m_strID = CString::FromMultiByte(strId.c_str());
        item.m_strTitle = item.m_strID;
        item.m_strDescription = L"catalogue text";
        item.m_strIss = m_server.Url("/iss/" + strId + ".ini").c_str();
        m_app.m_arrNewSoftInfo.Add(item);
    }
    std::string Url(const std::string& strPath) const { return CString(m_server.Url(strPath).c_str()).ToUtf8(); }
    // Complete settings with the given setup keys.
    std::string Settings(const std::string& strSetup) const {
        return "CheckDll=" + Url("/chk/check.dll") + "\r\nShortName=Tool\r\nSilentMode=1\r\nAutoPlay=0\r\n" + strSetup;
    }
    size_t Requests(const std::string& strPath) const {
        size_t nCount = 0;
        for (const HttpRequestRecord& request : m_server.GetRequests()) {
            if (request.m_strPath == strPath) ++nCount;
        }
        return nCount;
    }

    CTempFolder m_folder;
    CHttpFixtureServer m_server;
    CVelorixUpdaterApp m_app;
};

}  // namespace

TEST_F(ExtensionTest, SettingsAndSetupCommands) {
    AddItem("FULL", "CheckDll=" + Url("/chk/check.dll") + "\r\nCheckDllIni=" + Url("/chk/check.cfg") +
                        "\r\nShortName=Zorv Tool\r\nSilentMode=1\r\nAutoPlay=2\r\nForceReboot=1\r\nInstalledName=Zorv "
                        "Tool 4\r\nDspInf=4.x\r\nParent=Zorv Driver\r\n"
                        "SetupCmd01=%DOWNLOAD%setup.exe\r\nSetupParam01=/s /dir=\"%INSTDIR%\"\r\n"
                        "SetupCmd02=%DOWNLOAD%second.exe\r\nSetupParam02=%LANGPARA01%\r\n"
                        "SetupCmd03=%DOWNLOAD%third.exe\r\n"
                        "[LANGPARA01]\r\nDefault=/lang\r\n");
    const CLogTail log;
    EXPECT_EQ(1, m_app.SetExtensionData(nullptr));
    const CUpdateInfo& item = m_app.m_arrNewSoftInfo[0];
    EXPECT_EQ(STATUSFLAG_NONE, item.m_nStatus);
    EXPECT_EQ(1, item.m_bChecked);
    EXPECT_STREQ(L"catalogue text", item.m_strDescription);
    EXPECT_STREQ(m_app.m_strSavePath + L"FULL.ini", item.m_strCustomIniFile);
    // The check library and its settings are numbered with the item's place in the catalogue.
    EXPECT_STREQ(m_app.m_strSavePath + L"check_01.dll", item.m_strCheckDll);
    EXPECT_EQ(1u, Requests("/chk/check.cfg"));
    EXPECT_TRUE(FileExists(m_app.m_strSavePath + L"check_01.cfg"));
    EXPECT_STREQ(L"Zorv Tool", item.m_strShortName);
    EXPECT_EQ(1, item.m_nSilentMode);
    EXPECT_EQ(2, item.m_nAutoPlay);
    EXPECT_EQ(1, item.m_nForceReboot);
    EXPECT_STREQ(L"Zorv Tool 4", item.m_strInstalledName);
    EXPECT_STREQ(L"4.x", item.m_strDspInf);
    EXPECT_STREQ(L"Zorv Driver", item.m_strParent);
    EXPECT_EQ((SetupList{{m_app.m_strSavePath + L"setup.exe", L"/s /dir=\"C:\\Zorv\""},
                         {m_app.m_strSavePath + L"second.exe", L"/lang"}}),
              SetupOf(item));
    EXPECT_EQ(0, m_app.m_bItemError);
    EXPECT_FALSE(log.Contains(L"Error:"));
    EXPECT_TRUE(log.Contains(L"End  :CVelorixUpdaterApp::SetExtensionData"));
}

TEST_F(ExtensionTest, WhereTheSetupListEnds) {
    const struct {
        const char* pszName;
        std::string strSetup;
        SetupList list;
    } cases[] = {
        {"commands 1-3, parameters 1-2",
         "SetupCmd01=a\r\nSetupParam01=1\r\nSetupCmd02=b\r\nSetupParam02=2\r\nSetupCmd03=c\r\n", {{L"a", L"1"}, {L"b", L"2"}}},
        {"a gap ends the list", "SetupCmd01=a\r\nSetupParam01=1\r\nSetupCmd03=c\r\nSetupParam03=3\r\n", {{L"a", L"1"}}},
        {"at most eight",
         "SetupCmd01=1\r\nSetupParam01=1\r\nSetupCmd02=2\r\nSetupParam02=2\r\nSetupCmd03=3\r\nSetupParam03=3\r\n"
         "SetupCmd04=4\r\nSetupParam04=4\r\nSetupCmd05=5\r\nSetupParam05=5\r\nSetupCmd06=6\r\nSetupParam06=6\r\n"
         "SetupCmd07=7\r\nSetupParam07=7\r\nSetupCmd08=8\r\nSetupParam08=8\r\nSetupCmd09=9\r\nSetupParam09=9\r\n",
         {{L"1", L"1"}, {L"2", L"2"}, {L"3", L"3"}, {L"4", L"4"}, {L"5", L"5"}, {L"6", L"6"}, {L"7", L"7"}, {L"8", L"8"}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) AddItem("S" + std::to_string(i), Settings(cases[i].strSetup));
    m_app.SetExtensionData(nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pszName);
        EXPECT_EQ(STATUSFLAG_NONE, m_app.m_arrNewSoftInfo[static_cast<int>(i)].m_nStatus);
        EXPECT_EQ(cases[i].list, SetupOf(m_app.m_arrNewSoftInfo[static_cast<int>(i)]));
    }
}

TEST_F(ExtensionTest, FailuresMarkTheItem) {
    const std::string strDll = "CheckDll=" + Url("/chk/check.dll") + "\r\n";
    const std::string strValues = "ShortName=Tool\r\nSilentMode=1\r\nAutoPlay=0\r\n";
    const std::string strSetup = "SetupCmd01=a\r\nSetupParam01=b\r\n";
    const struct {
        const char* pszId;
        std::string strKeys;
        const wchar_t* pszLog;  // after "Error:CVelorixUpdaterApp::SetExtensionData "
        UINT nDescription;
    } cases[] = {
        {"NOSETTINGS", "", L"CustomIniFile download failed.", IDS_MSG_CONNECT_RETRY},  // no route: 404
        {"NOCHECKDLL", strValues + strSetup, L"CheckDll is empty.", IDS_DESC_INTERNAL_ERROR},
        {"CHECKDLL404", "CheckDll=" + Url("/chk/missing.dll") + "\r\n" + strValues + strSetup,
         L"CheckDll download failed.", IDS_MSG_CONNECT_RETRY},
        {"CHECKDLLINI404", strDll + "CheckDllIni=" + Url("/chk/missing.cfg") + "\r\n" + strValues + strSetup,
         L"CheckDll download failed.", IDS_MSG_CONNECT_RETRY},
        {"NOSHORTNAME", strDll + "SilentMode=1\r\nAutoPlay=0\r\n" + strSetup, L"ShortName is empty.",
         IDS_DESC_INTERNAL_ERROR},
        {"NOSILENT", strDll + "ShortName=T\r\nAutoPlay=0\r\n" + strSetup, L"SilentMode is empty.",
         IDS_DESC_INTERNAL_ERROR},
        {"NEGATIVEAUTOPLAY", strDll + "ShortName=T\r\nSilentMode=0\r\nAutoPlay=-1\r\n" + strSetup,
         L"AutoPlay is empty.", IDS_DESC_INTERNAL_ERROR},
        {"TEXTFORCEREBOOT", strDll + strValues + "ForceReboot=-2\r\n" + strSetup, L"ForceReboot is empty.",
         IDS_DESC_INTERNAL_ERROR},
        {"NOSETUPCMD", strDll + strValues + "SetupParam01=b\r\n", L"SetupCmd is empty.", IDS_DESC_INTERNAL_ERROR},
        {"NOSETUPPARAM", strDll + strValues + "SetupCmd01=a\r\nSetupCmd02=c\r\nSetupParam02=d\r\n",
         L"SetupParam is empty.", IDS_DESC_INTERNAL_ERROR},
        {"CMDEXPAND", strDll + strValues + "SetupCmd01=%LANGPARA01%\r\nSetupParam01=b\r\n", L"SetupCmd expand failed.",
         IDS_DESC_INTERNAL_ERROR},
        {"PARAMEXPAND", strDll + strValues + strSetup + "SetupCmd02=c\r\nSetupParam02=%LANGPARA02%\r\n",
         L"SetupParam expand failed.", IDS_DESC_INTERNAL_ERROR},
    };
    for (const auto& c : cases) {
        if (c.strKeys.empty()) {
            CUpdateInfo item;
            item.m_strID = CString::FromMultiByte(c.pszId);
            item.m_strIss = m_server.Url(std::string("/iss/") + c.pszId + ".ini").c_str();
            m_app.m_arrNewSoftInfo.Add(item);
        } else {
            AddItem(c.pszId, c.strKeys);
        }
    }
    AddItem("FORCEREBOOTABSENT", strDll + strValues + strSetup);
    const CLogTail log;
    EXPECT_EQ(1, m_app.SetExtensionData(nullptr));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.pszId);
        const CUpdateInfo& item = m_app.m_arrNewSoftInfo[static_cast<int>(i)];
        EXPECT_EQ(STATUSFLAG_ERROR, item.m_nStatus);
        EXPECT_EQ(0, item.m_bChecked);
        EXPECT_STREQ(ResourceText(c.nDescription), item.m_strDescription);
        EXPECT_FALSE(item.m_pSetupList);
        EXPECT_EQ(1, log.Count(L"Error:CVelorixUpdaterApp::SetExtensionData " + CString(c.pszLog) + L"The ItemID is " +
                               item.m_strID + L"\r"));
    }
    const CUpdateInfo& last = m_app.m_arrNewSoftInfo[static_cast<int>(std::size(cases))];
    EXPECT_EQ(STATUSFLAG_NONE, last.m_nStatus);
    EXPECT_EQ(0, last.m_nForceReboot);
    EXPECT_EQ(1, m_app.m_bItemError);
}

// Items that share a check library or its settings file cause one request for it, and each
// item still gets a copy under its own numbered name; a library of another URL with the same
// file name is its item's own.
TEST_F(ExtensionTest, EachFileIsFetchedOncePerCheck) {
    HttpRoute other;
    other.m_strBody = "MZ other";
    m_server.SetRoute("GET", "/other/check.dll", other);
    const std::string strIni = "CheckDllIni=" + Url("/chk/check.cfg") + "\r\n";
    const std::string strSetup = "SetupCmd01=a\r\nSetupParam01=b\r\n";
    AddItem("FIRST", strIni + Settings(strSetup));
    AddItem("SECOND", strIni + Settings(strSetup));
    AddItem("OTHER", "CheckDll=" + Url("/other/check.dll") + "\r\nShortName=Tool\r\nSilentMode=1\r\nAutoPlay=0\r\n" +
                         strSetup);
    AddItem("THIRD", Settings(strSetup));
    m_app.SetExtensionData(nullptr);

    EXPECT_EQ(1u, Requests("/chk/check.cfg"));
    EXPECT_EQ(1u, Requests("/chk/check.dll"));
    EXPECT_EQ(1u, Requests("/other/check.dll"));
    EXPECT_EQ(1u, Requests("/iss/FIRST.ini"));
    EXPECT_EQ(1u, Requests("/iss/SECOND.ini"));
    const struct {
        const wchar_t* pszName;
        bool bOther;
    } expected[] = {{L"check_01.dll", false}, {L"check_02.dll", false}, {L"check_03.dll", true}, {L"check_04.dll", false}};
    ASSERT_EQ(static_cast<int>(std::size(expected)), m_app.m_arrNewSoftInfo.GetSize());
    for (int i = 0; i < m_app.m_arrNewSoftInfo.GetSize(); ++i) {
        const CUpdateInfo& item = m_app.m_arrNewSoftInfo[i];
        SCOPED_TRACE(item.m_strID.ToUtf8());
        EXPECT_EQ(STATUSFLAG_NONE, item.m_nStatus);
        EXPECT_STREQ(m_app.m_strSavePath + expected[i].pszName, item.m_strCheckDll);
        std::string strSaved(16, '\0');
        FILE* pFile = _wfopen(item.m_strCheckDll, L"rb");
        ASSERT_TRUE(pFile);
        strSaved.resize(fread(strSaved.data(), 1, strSaved.size(), pFile));
        fclose(pFile);
        EXPECT_EQ(0u, strSaved.find("MZ")) << "saved: " << strSaved;
        EXPECT_EQ(expected[i].bOther, strSaved.find("other") != std::string::npos) << "saved: " << strSaved;
    }
}

TEST_F(ExtensionTest, PlaceholdersAreLeftAlone) {
    CUpdateInfo placeholder;
    placeholder.m_strTitle = L"Requested";
    placeholder.m_nStatus = STATUSFLAG_DIFFERENCE;
    placeholder.m_strIss = m_server.Url("/iss/requested.ini").c_str();
    m_app.m_arrNewSoftInfo.Add(placeholder);
    m_app.SetExtensionData(nullptr);
    EXPECT_EQ(0u, m_server.GetRequestCount());
    EXPECT_EQ(STATUSFLAG_DIFFERENCE, m_app.m_arrNewSoftInfo[0].m_nStatus);
}

TEST_F(ExtensionTest, CheckpointAnswers) {
    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "Yes" : "No");
        m_app.m_arrNewSoftInfo.RemoveAll();
        for (const char* pszId : {"ONE", "TWO", "THREE"}) AddItem(pszId, Settings("SetupCmd01=a\r\nSetupParam01=b\r\n"));
        // The user presses Cancel (once) while the second item's settings file is on its way.
        CGetFileListDlg progress;
        bool bPressed = false;
        HttpRoute slow;
        slow.m_strBody = "[TWO]\r\n" + Settings("SetupCmd01=a\r\nSetupParam01=b\r\n");
        slow.m_beforeAnswer = [&progress, &bPressed] {
            if (!bPressed) progress.m_bCancel = 1;
            bPressed = true;
        };
        m_server.SetRoute("GET", "/iss/TWO.ini", slow);
        const size_t nThreeBefore = Requests("/iss/THREE.ini");
        CBoxAnswerer answerer({nAnswer});
        EXPECT_EQ(1, m_app.SetExtensionData(&progress));
        EXPECT_TRUE(bPressed);
        EXPECT_EQ(1u, answerer.Answered());
        EXPECT_EQ(STATUSFLAG_NONE, m_app.m_arrNewSoftInfo[0].m_nStatus);
        EXPECT_TRUE(m_app.m_arrNewSoftInfo[0].m_pSetupList);
        if (nAnswer == IDNO) {
            EXPECT_EQ(0, progress.m_bCancel);
            for (const CUpdateInfo& item : m_app.m_arrNewSoftInfo) EXPECT_TRUE(item.m_pSetupList);
        } else {
            EXPECT_EQ(1, progress.m_bCancel);
            EXPECT_STREQ(L"", m_app.m_arrNewSoftInfo[1].m_strCustomIniFile);  // untouched
            EXPECT_FALSE(m_app.m_arrNewSoftInfo[1].m_pSetupList);
            EXPECT_STREQ(L"", m_app.m_arrNewSoftInfo[2].m_strCustomIniFile);
            EXPECT_EQ(nThreeBefore, Requests("/iss/THREE.ini"));
        }
    }
}

// CheckDllSha256 beside CheckDll: a library that does not match is deleted and its item is an
// error item; a value that is not a SHA-256 fails the item before anything is downloaded.
TEST_F(ExtensionTest, TheCheckLibraryMatchesItsChecksum) {
    CSha256 digest;
    digest.Update("MZ", 2);
    const std::string strRight = digest.FinishText().ToUtf8();
    std::string strUpper = strRight;
    for (char& c : strUpper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const std::string strWrong = std::string(64, 'a');
    const struct {
        const char* pszId;
        std::string strValue;  // empty: no key
        bool bAccepted;
        UINT nDescription;
        size_t nLibraryGets;
        const wchar_t* pszLog;
    } cases[] = {
        {"RIGHT", strRight, true, 0, 1, L"Info :CVelorixUpdaterApp::SetExtensionData The SHA-256 of CheckDll matches.The ItemID is RIGHT"},
        {"UPPER", strUpper, true, 0, 1, L"The SHA-256 of CheckDll matches.The ItemID is UPPER"},
        {"ABSENT", "", true, 0, 1, nullptr},
        {"WRONG", strWrong, false, IDS_DESC_CHECKDLL_REJECTED, 1,
         L"Error:CVelorixUpdaterApp::SetExtensionData The SHA-256 of CheckDll is ["},
        {"MALFORMED", strRight.substr(2), false, IDS_DESC_BAD_CHECKSUM, 0,
         L"Error:CVelorixUpdaterApp::SetExtensionData CheckDllSha256 is not 64 hexadecimal digits.The ItemID is MALFORMED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszId);
        m_app.m_arrNewSoftInfo.RemoveAll();
        m_app.m_bItemError = 0;
        const std::string strPath = std::string("/chk/") + c.pszId + ".dll";
        HttpRoute library;
        library.m_strBody = "MZ";
        m_server.SetRoute("GET", strPath, library);
        const std::string strKey = c.strValue.empty() ? "" : "CheckDllSha256=" + c.strValue + "\r\n";
        AddItem(c.pszId, "CheckDll=" + Url(strPath) + "\r\n" + strKey +
                             "ShortName=Tool\r\nSilentMode=1\r\nAutoPlay=0\r\nSetupCmd01=a\r\nSetupParam01=b\r\n");
        const CLogTail log;
        m_app.SetExtensionData(nullptr);
        const CUpdateInfo& item = m_app.m_arrNewSoftInfo[0];
        const CString strSaved = m_app.m_strSavePath + CString::FromMultiByte(c.pszId) + L"_01.dll";
        EXPECT_EQ(c.nLibraryGets, Requests(strPath));
        if (c.bAccepted) {
            EXPECT_EQ(STATUSFLAG_NONE, item.m_nStatus);
            EXPECT_STREQ(strSaved, item.m_strCheckDll);
            EXPECT_EQ(0, m_app.m_bItemError);
        } else {
            EXPECT_EQ(STATUSFLAG_ERROR, item.m_nStatus);
            EXPECT_EQ(0, item.m_bChecked);
            EXPECT_STREQ(ResourceText(c.nDescription), item.m_strDescription);
            EXPECT_FALSE(FileExists(strSaved));  // never left to be loaded
            EXPECT_EQ(1, m_app.m_bItemError);
        }
        if (c.pszLog) EXPECT_TRUE(log.Contains(c.pszLog));
    }
}

// Two items whose check libraries (and their settings) have the same file name: each is saved
// under a name of its own, so each item is probed with its own library and answers.
TEST_F(ExtensionTest, CheckLibrariesOfTheSameNameStaySeparate) {
    const CString strVariant = CheckDllVariantPath(L"CheckDllFull");
    for (const char* pszId : {"ONE", "TWO"}) {
        const std::string strId = pszId;
        HttpRoute library;
        library.m_strBodyFile = strVariant.GetString();
        m_server.SetRoute("GET", "/" + strId + "/check.dll", library);
        HttpRoute answers;
        answers.m_strBody = CheckDllAnswers(strId == "ONE" ? "Version=1.1.1\r\n" : "Version=2.2.2\r\n");
        m_server.SetRoute("GET", "/" + strId + "/check.ini", answers);
        AddItem(strId, "CheckDll=" + Url("/" + strId + "/check.dll") + "\r\nCheckDllIni=" + Url("/" + strId + "/check.ini") +
                           "\r\nShortName=Tool\r\nSilentMode=1\r\nAutoPlay=0\r\nSetupCmd01=a\r\nSetupParam01=b\r\n");
    }
    m_app.SetExtensionData(nullptr);
    ASSERT_EQ(2, m_app.m_arrNewSoftInfo.GetSize());
    EXPECT_STREQ(m_app.m_strSavePath + L"check_01.dll", m_app.m_arrNewSoftInfo[0].m_strCheckDll);
    EXPECT_STREQ(m_app.m_strSavePath + L"check_02.dll", m_app.m_arrNewSoftInfo[1].m_strCheckDll);
    const wchar_t* versions[] = {L"1.1.1", L"2.2.2"};
    for (int i = 0; i < 2; ++i) {
        CUpdateInfo item = m_app.m_arrNewSoftInfo[i];
        item.m_strVersion = L"3.0";
        int nResult = -1;
        ASSERT_TRUE(m_app.ComfirmInstalledApp(item, nResult));
        EXPECT_STREQ(versions[i], item.m_strInstalledVersion);
    }
}
