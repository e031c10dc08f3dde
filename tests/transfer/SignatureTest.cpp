// Authenticode signatures under Wine: what WinVerifyTrust answers for an unsigned file, a file
// signed by a certificate no store trusts, and one signed by a test publisher whose root the
// test puts into the machine root store; and what RequireSignature makes of each.
#include "app/support/WindowMessages.h"
#include "fw/FileTrust.h"
#include "tests/common/LogTail.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/transfer/WorkerWindows.h"
#include "transfer/HttpDownload.h"

#include <gtest/gtest.h>

#include <softpub.h>
#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <vector>

namespace {

// The folder MakeSigned.sh filled (ctest's fixture), or empty.
CString SignDir() {
    const wchar_t* pszFolder = _wgetenv(L"DLV_SIGN_DIR");
    return pszFolder ? CString(pszFolder) : CString();
}

// The test root in the machine root store while the object lives.
class CTrustedTestRoot {
public:
    explicit CTrustedTestRoot(const CString& strDerPath) {
        std::ifstream file(std::filesystem::path(strDerPath.GetString()), std::ios::binary);
        const std::vector<char> der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        m_hStore = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
        if (m_hStore && !der.empty())
            CertAddEncodedCertificateToStore(m_hStore, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &m_pCert);
    }
    ~CTrustedTestRoot() {
        if (m_pCert) CertDeleteCertificateFromStore(m_pCert);  // frees the context too
        if (m_hStore) CertCloseStore(m_hStore, 0);
    }
    bool IsAdded() const { return m_pCert != nullptr; }

private:
    HCERTSTORE m_hStore = nullptr;
    PCCERT_CONTEXT m_pCert = nullptr;
};

}  // namespace

TEST(FileTrust, WhatWinVerifyTrustAnswers) {
    const CString strDir = SignDir();
    if (strDir.IsEmpty()) GTEST_SKIP() << "no signed fixtures (DLV_SIGN_DIR)";
    auto report = [](const wchar_t* pszName, const FileTrust& trust) {
        std::wcout << pszName << L": " << trust.StatusText().GetString() << L" signer [" << trust.strSigner.GetString()
                   << L"]" << std::endl;
    };
    const FileTrust unsigned_ = CheckFileTrust(strDir + L"\\Unsigned.exe");
    report(L"unsigned", unsigned_);
    EXPECT_EQ(static_cast<LONG>(TRUST_E_NOSIGNATURE), unsigned_.lStatus);
    EXPECT_STREQ(L"0x800b0100", unsigned_.StatusText());
    EXPECT_STREQ(L"", unsigned_.strSigner);
    // Windows answers CERT_E_UNTRUSTEDROOT for these two; Wine's trust provider does not check
    // the chain and trusts any well-formed signature (measured: 0). Only the signer is asserted.
    const FileTrust stranger = CheckFileTrust(strDir + L"\\Untrusted.exe");
    report(L"untrusted", stranger);
    EXPECT_STREQ(L"Dralvex Stranger", stranger.strSigner);
    const FileTrust before = CheckFileTrust(strDir + L"\\Signed.exe");
    report(L"signed, root not trusted", before);
    EXPECT_STREQ(L"Dralvex Test Publisher", before.strSigner);
    CTrustedTestRoot root(strDir + L"\\root.der");
    ASSERT_TRUE(root.IsAdded());
    const FileTrust after = CheckFileTrust(strDir + L"\\Signed.exe");
    report(L"signed, root trusted", after);
    EXPECT_TRUE(after.IsTrusted());
    EXPECT_STREQ(L"Dralvex Test Publisher", after.strSigner);
    const FileTrust missing = CheckFileTrust(strDir + L"\\Missing.exe");
    report(L"missing", missing);
    EXPECT_FALSE(missing.IsTrusted());
}

// RequireSignature decides what the download worker keeps: with 1 an unsigned package is
// deleted and left out with its own result; a signed one is kept; with 0 both are kept and
// only their signatures are logged.
TEST(SignaturePolicy, RequireSignatureLeavesOutUnsignedPackages) {
    const CString strDir = SignDir();
    if (strDir.IsEmpty()) GTEST_SKIP() << "no signed fixtures (DLV_SIGN_DIR)";
    CTrustedTestRoot root(strDir + L"\\root.der");
    ASSERT_TRUE(root.IsAdded());
    CHttpFixtureServer server;
    ASSERT_TRUE(server.Start());
    HttpRoute count;
    count.m_strBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><return_info>OK</return_info></root>";
    server.SetRoute("POST", "/count", count);
    CTempFolder folder;
    const struct {
        const wchar_t* pszFile;
        int bRequire;
        bool bKept;
        const wchar_t* pszStatus;
    } cases[] = {
        {L"Unsigned", 0, true, L"0x800b0100, signer []"},
        {L"Unsigned", 1, false, L"0x800b0100, signer []"},
        {L"Signed", 0, true, L"0x00000000, signer [Dralvex Test Publisher]"},
        {L"Signed", 1, true, L"0x00000000, signer [Dralvex Test Publisher]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.pszFile).ToUtf8() << " RequireSignature=" << c.bRequire);
        CVelorixUpdaterApp app;
        app.m_strSavePath = CString(folder.Path().c_str()) + L"\\";
        app.m_strUrlStartup = server.Url("/count").c_str();
        app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
        app.m_nDownRetryCount = 0;
        app.m_bRequireSignature = c.bRequire;
        const CString strSource = strDir + L"\\" + c.pszFile + L".exe";
        HttpRoute package;
        package.m_strBodyFile = strSource.GetString();
        server.SetRoute("GET", "/setup.exe", package);
        CArray<CUpdateInfo> list;
        CUpdateInfo item;
        item.m_strID = item.m_strTitle = item.m_strShortName = L"P";
        item.m_strVersion = L"1.0";
        item.m_strModule = server.Url("/setup.exe").c_str();
        item.m_nSize = static_cast<LONGLONG>(std::filesystem::file_size(strSource.GetString()));
        list.Add(item);
        const CLogTail log;
        CWorkerWindows windows(app, list);
        CDownloadDlg* pDlg = &windows.DownloadDlg();
        auto result = std::async(std::launch::async, [pDlg] { return static_cast<int>(CHttpDownLoad::DownloadThread(pDlg)); });
        ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(60)));
        EXPECT_EQ(1, result.get());

        const CString strSaved = app.m_strSavePath + L"setup_01.exe";
        EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::DownloadThread:The signature of [" + strSaved + L"] is " +
                                 c.pszStatus));
        const std::vector<WorkerMessage> results = windows.Messages(WM_DL_RESULT);
        ASSERT_EQ(1u, results.size());
        if (c.bKept) {
            EXPECT_EQ(ITEM_DOWNLOADED, list[0].m_nProcState);
            EXPECT_EQ(DL_OK, results[0].wParam);
            std::filesystem::remove(strSaved.GetString());
        } else {
            EXPECT_EQ(ITEM_DOWNLOAD_FAILED, list[0].m_nProcState);
            EXPECT_EQ(DL_ERR_UNSIGNED, results[0].wParam);
            EXPECT_FALSE(std::filesystem::exists(strSaved.GetString()));
            EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadThread:The file has no trusted signature and "
                                     L"RequireSignature=1: [" + strSaved + L"]"));
        }
    }
}
