// The whole update check against the fixture server: catalogue, extension settings files,
// check libraries and their answers, giving an install list whose titles, statuses,
// descriptions and order are known in advance.
#include "app/VelorixUpdater.h"
#include "resources/resource.h"
#include "tests/common/ResourceText.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/checkdll/CheckDllFixture.h"
#include "tests/fixtures/http/HttpFixtureServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Package {
    const char* pszId;
    const char* pszTitle;
    const char* pszDate;
    const char* pszExclude;
    const char* pszExtension;  // keys of its settings file besides the check library and setup; null: none served
    const char* pszAnswers;    // what its check library answers
};

const Package kPackages[] = {
    {"DRV", "Zorv Driver", "2026/10/1 9:0:0", "", "", "Check=0\r\nVersion=4.0.0.1\r\n"},
    {"CAP", "Zorv Capture", "2026/9/15 9:0:0", "", "", "Check=5\r\nVersion=3.5.0\r\n"},
    {"PLG", "Zorv Capture Plugin", "2026/11/1 9:0:0", "", "Parent=Zorv Capture\r\n", "Check=6\r\n"},
    {"FW", "Scanner Firmware", "2026/9/1 9:0:0", "*.*.*.0,*.*.*.1", "", "Check=0\r\n"},
    {"MAN", "User's Guide", "2026/8/1 9:0:0", "", nullptr, "Check=0\r\n"},
};

// Builds one catalogue <item>, with every URL rooted at the fixture server's base URL in UTF-8.
// The settings file points at /iss/<id>.ini, and the module points at /packages/<id>.exe.
std::string CatalogueItem(const Package& package, const std::wstring& strBase) {
    const std::string strServer = CString(strBase.c_str()).ToUtf8();
    return std::string("<item><id>") + package.pszId + "</id><title>" + package.pszTitle + "</title>" +
           "<version>1.0</version><link>" + strServer + "/info.html</link><description>About " + package.pszId +
           "</description><gmt_pubDate>" + package.pszDate + "</gmt_pubDate><gmt_delDate>2099/12/31 0:0:0</gmt_delDate>" +
           "<iss>" + strServer + "/iss/" + package.pszId + ".ini</iss><module size=\"10\" installSize=\"20\">" +
           strServer + "/packages/" + package.pszId + ".exe</module><exclude>" + package.pszExclude +
           "</exclude><instchkkey>k</instchkkey><instchkpath>c.dll</instchkpath></item>";
}

}  // namespace

TEST(InstallList, AnUpdateCheckGivesTheExpectedList) {
    CHttpFixtureServer server;
    ASSERT_TRUE(server.Start());
    const std::wstring strBase = server.Url("");
    const std::string strBaseUtf8 = CString(strBase.c_str()).ToUtf8();
    std::string strItems;
    for (const Package& package : kPackages) {
        strItems += CatalogueItem(package, strBase);
        const std::string strId = package.pszId;
        HttpRoute library;
        // Every package is served the same CheckDllFull library; only its answers file differs by
        // id.
        library.m_strBodyFile = CheckDllVariantPath(L"CheckDllFull").GetString();
        server.SetRoute("GET", "/chk/" + strId + "Check.dll", library);
        HttpRoute answers;
        answers.m_strBody = CheckDllAnswers(package.pszAnswers);
        server.SetRoute("GET", "/chk/" + strId + "Check.ini", answers);
        // A null extension registers no /iss route, so that package's settings file cannot be
        // fetched; the test expects MAN to end as an error.
        if (!package.pszExtension) continue;
        HttpRoute extension;
        extension.m_strBody = "[" + strId + "]\r\nCheckDll=" + strBaseUtf8 + "/chk/" + strId + "Check.dll\r\nCheckDllIni=" +
                              strBaseUtf8 + "/chk/" + strId + "Check.ini\r\nShortName=" + strId +
                              "\r\nSilentMode=1\r\nAutoPlay=0\r\nSetupCmd01=%DOWNLOAD%" + strId +
                              ".exe\r\nSetupParam01=/s\r\n" + package.pszExtension;
        server.SetRoute("GET", "/iss/" + strId + ".ini", extension);
    }
    HttpRoute catalogue;
    // Items are appended in kPackages order, after the return_info, license and auth elements.
    catalogue.m_strBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?><velorix><return_info code=\"OK01-0001\">OK"
                          "</return_info><license>" + strBaseUtf8 + "/eula.rtf</license><auth>00</auth>" + strItems +
                          "</velorix>";
    // The catalogue is answered on POST /list, the URL given to the app as m_strUrlInst.
    server.SetRoute("POST", "/list", catalogue);

    const CTempFolder folder;
    CVelorixUpdaterApp app;
    // The trailing backslash lets the save path be joined directly with "DRV.exe" below.
    app.m_strSavePath = CString(folder.Path().c_str()) + L"\\";
    app.m_strUrlInst = strBase.c_str() + CString(L"/list");
    app.m_arrSerial10.Add(_ScannerInfo{L"zv-7260", L"ABCDE12345"});
    // The whole check is expected to succeed even though one item ends with an error status.
    ASSERT_EQ(NEWSOFT_OK, app.NewSoftCheck(nullptr));

    const struct {
        const wchar_t* pszTitle;
        int nStatus;
        CString strDescription;
        int bChecked;
        const wchar_t* pszInstalledVersion;
    } expected[] = {
        {L"Zorv Driver", STATUSFLAG_NONE, L"About DRV", 1, L"4.0.0.1"},
        {L"Zorv Capture", STATUSFLAG_INSTALLED, ResourceText(IDS_DESC_ALREADY_INSTALLED), 0, L"3.5.0"},
        {L"Zorv Capture Plugin", STATUSFLAG_NONE, L"About PLG", 1, L""},
        {L"Scanner Firmware", STATUSFLAG_UNSUPPORTED, ResourceText(IDS_DESC_OS_UNSUPPORTED), 0, L""},
        {L"User's Guide", STATUSFLAG_ERROR, ResourceText(IDS_MSG_CONNECT_RETRY), 0, L""},
    };
    // The list keeps all five packages, including those not to be installed, in catalogue order
    // rather than date order: PLG, the latest, stays third.
    ASSERT_EQ(static_cast<int>(std::size(expected)), app.m_arrNeedInstall.GetSize());
    // The stored count must match the array size.
    EXPECT_EQ(app.m_arrNeedInstall.GetSize(), app.m_nNeedInstallCount);
    for (int i = 0; i < app.m_arrNeedInstall.GetSize(); ++i) {
        const CUpdateInfo& item = app.m_arrNeedInstall[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i].pszTitle, item.m_strTitle);
        EXPECT_EQ(expected[i].nStatus, item.m_nStatus);
        EXPECT_STREQ(expected[i].strDescription, item.m_strDescription);
        EXPECT_EQ(expected[i].bChecked, item.m_bChecked);
        EXPECT_STREQ(expected[i].pszInstalledVersion, item.m_strInstalledVersion);
    }
    // Only the driver's setup list is checked: one command built from its SetupCmd01.
    const CUpdateInfo& driver = app.m_arrNeedInstall[0];
    ASSERT_TRUE(driver.m_pSetupList);
    ASSERT_EQ(1, driver.m_pSetupList->GetSize());
    EXPECT_STREQ(app.m_strSavePath + L"DRV.exe", (*driver.m_pSetupList)[0].strSetupCmd);
    // The flag is expected set, alongside the MAN item's error status.
    EXPECT_EQ(1, app.m_bItemError);
}
