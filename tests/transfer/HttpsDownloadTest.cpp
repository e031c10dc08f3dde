// DownloadFile against an HTTPS server whose certificate is self-signed: refused unless the
// settings trust the update server (IgnoreCertErrors=1), and then only for its POSTs.
#include "app/VelorixUpdater.h"
#include "tests/common/LogTail.h"
#include "tests/common/TempFolder.h"
#include "transfer/HttpDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The port of the TLS fixture server that ctest started, or 0 when none runs.
int TlsServerPort() {
    const wchar_t* pszFolder = _wgetenv(L"DLV_TLS_DIR");
    if (!pszFolder) return 0;
    std::ifstream file(std::filesystem::path(pszFolder) / L"port");
    int nPort = 0;
    file >> nPort;
    return nPort;
}

std::string ReadFileBytes(const CString& strPath) {
    std::ifstream file(std::filesystem::path(strPath.str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(DownloadFileTls, SelfSignedCertificateIsRefusedUnlessTheSettingsTrustIt) {
    const int nPort = TlsServerPort();
    if (nPort == 0) GTEST_SKIP() << "no TLS fixture server (DLV_TLS_DIR)";
    CVelorixUpdaterApp app;
    CTempFolder folder;
    const CString strSaveDir = CString(folder.Path()) + L"\\";
    const CString strBase = L"https://127.0.0.1:" + CString(std::to_wstring(nPort));
    const CArray<_ScannerInfo> arrScanners;
    CHttpDownLoad download;

    const struct {
        int bIgnoreCertErrors;
        int nKind;
        int nResult;
    } cases[] = {
        {0, DLKIND_CATALOGUE, DL_ERR_CONNECT},
        {0, DLKIND_FILE, DL_ERR_CONNECT},
        // GETs are verified in any case (also after a trusted POST, see the next test).
        {1, DLKIND_FILE, DL_ERR_CONNECT},
        {1, DLKIND_CATALOGUE, DL_OK},
        {1, DLKIND_COUNT, DL_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "IgnoreCertErrors=" << c.bIgnoreCertErrors << " kind " << c.nKind);
        app.m_bIgnoreCertErrors = c.bIgnoreCertErrors;
        CString strOutPath = L"unchanged";
        const CLogTail log;
        EXPECT_EQ(c.nResult, download.DownloadFile(c.nKind, strOutPath, strSaveDir, strBase + L"/list/list.xml", -1,
                                                   nullptr, &arrScanners, L"SN=1"));
        if (c.nResult == DL_OK) {
            EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?><list/>", ReadFileBytes(strOutPath));
            std::filesystem::remove(strOutPath.str());
        } else {
            EXPECT_STREQ(L"unchanged", strOutPath);
            EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadFile:InternetException...m_dwError:12045"));
            EXPECT_TRUE(
                log.Contains(L"Error:CHttpDownLoad::DownloadFile:InternetException...strCError:The certificate "
                             L"authority is invalid or incorrect"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// IgnoreCertErrors=1 trusts the one request it is set on: the connection that request opened
// without the checks is not kept for later ones, so a GET of the same server right after the
// trusted POSTs (a check library, a package) still meets the certificate check and is refused.
TEST(DownloadFileTls, AnUncheckedPostLeavesNoConnectionForLaterRequests) {
    const int nPort = TlsServerPort();
    if (nPort == 0) GTEST_SKIP() << "no TLS fixture server (DLV_TLS_DIR)";
    CVelorixUpdaterApp app;
    app.m_bIgnoreCertErrors = 1;
    CTempFolder folder;
    const CString strSaveDir = CString(folder.Path()) + L"\\";
    const CString strBase = L"https://127.0.0.1:" + CString(std::to_wstring(nPort));
    const CArray<_ScannerInfo> arrScanners;
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        CString strOutPath;
        ASSERT_EQ(DL_OK, CHttpDownLoad::DownloadFile(DLKIND_CATALOGUE, strOutPath, strSaveDir, strBase + L"/list/list.xml",
                                                     -1, nullptr, &arrScanners, L""));
        ASSERT_EQ(DL_OK, CHttpDownLoad::DownloadFile(DLKIND_COUNT, strOutPath, strSaveDir, strBase + L"/count.aspx", -1,
                                                     nullptr, nullptr, L"SOFT=a"));
        const CLogTail log;
        CString strFile = L"unchanged";
        EXPECT_EQ(DL_ERR_CONNECT, CHttpDownLoad::DownloadFile(DLKIND_FILE, strFile, strSaveDir,
                                                              strBase + L"/packages/setup.exe", -1, nullptr, nullptr, L""));
        EXPECT_STREQ(L"unchanged", strFile);
        EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadFile:InternetException...m_dwError:12045"));
    }
}
