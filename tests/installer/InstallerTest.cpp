// The installer package in a Wine prefix of its own: tests/installer/installer-test.sh makes the
// prefix and the packages and runs this program there once. The cases follow one product's life
// and run in the order written: installation with the two server addresses, the bridge's keys
// against what its DllRegisterServer writes, the installed bridge running an installer out of
// process, the same version refused, a higher version replacing the installed one, and the
// uninstallation that keeps the user's data.
#include "fw/Bstr.h"
#include "fw/ComPtr.h"
#include "fw/Handle.h"
#include "tests/bridge/BridgeTestSupport.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/RunCommand.h"
#include "transfer/UACBridgeClient.h"

#include <gtest/gtest.h>
#include <msi.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

namespace {

const wchar_t kUpgradeCode[] = L"{DFEAF662-A4A7-4929-9DF0-D72CAD0BBE88}";
const wchar_t kUrlInst[] = L"http://127.0.0.1:18080/AutoUpdateList";
const wchar_t kUrlStartup[] = L"http://127.0.0.1:18080/DownloadCount";
const wchar_t* const kPackageFiles[] = {L"Dralvex.exe", L"DlvUACBridge.dll", L"Wardhook.dll", L"Dralvex.ini"};

std::wstring Env(const wchar_t* pszName) {
    const wchar_t* pszValue = _wgetenv(pszName);
    return pszValue ? pszValue : L"";
}

std::wstring FolderPath(int nFolder) {
    wchar_t szPath[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, nFolder, nullptr, SHGFP_TYPE_CURRENT, szPath))) return L"";
    return szPath;
}

std::wstring InstallDir() { return FolderPath(CSIDL_PROGRAM_FILES) + L"\\Dralvex"; }

bool FileExists(const std::wstring& strPath) { return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs msiexec with the arguments; its exit code, or -1 when it could not be run.
DWORD RunMsiexec(const std::wstring& strArgs) {
    const std::wstring strCmdLine = FolderPath(CSIDL_SYSTEM) + L"\\msiexec.exe " + strArgs;
    // A bound for a hung installer only: an installation here takes seconds.
    return RunCommand(strCmdLine.c_str(), 120000);
}

std::wstring Quoted(const std::wstring& strText) { return L"\"" + strText + L"\""; }

// The products installed under the package's UpgradeCode, each with its version.
std::map<std::wstring, std::wstring> RelatedProducts() {
    std::map<std::wstring, std::wstring> products;
    wchar_t szProduct[39] = {};
    for (DWORD i = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, i, szProduct) == ERROR_SUCCESS; ++i) {
        wchar_t szVersion[64] = {};
        DWORD nChars = 64;
        MsiGetProductInfoW(szProduct, INSTALLPROPERTY_VERSIONSTRING, szVersion, &nChars);
        products[szProduct] = szVersion;
    }
    return products;
}

// The file version of a program's version resource as "a.b.c.d"; empty without one.
std::wstring FileVersion(const std::wstring& strPath) {
    DWORD dwHandle = 0;
    std::vector<BYTE> data(GetFileVersionInfoSizeW(strPath.c_str(), &dwHandle));
    VS_FIXEDFILEINFO* pInfo = nullptr;
    UINT nLength = 0;
    if (data.empty() || !GetFileVersionInfoW(strPath.c_str(), 0, static_cast<DWORD>(data.size()), data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&pInfo), &nLength) || !pInfo) {
        return L"";
    }
    return std::to_wstring(HIWORD(pInfo->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(pInfo->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(pInfo->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(pInfo->dwFileVersionLS));
}

std::wstring IniValue(const wchar_t* pszKey) {
    wchar_t szValue[512] = {};
    GetPrivateProfileStringW(L"WebServer", pszKey, L"", szValue, 512, (InstallDir() + L"\\Dralvex.ini").c_str());
    return szValue;
}

// The Start-menu shortcut: in the common programs folder for a per-machine installation
// (Wine's installer puts it in the installing user's folder instead).
std::wstring ShortcutPath() {
    for (const int nFolder : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
        const std::wstring strPath = FolderPath(nFolder) + L"\\Dralvex.lnk";
        if (FileExists(strPath)) return strPath;
    }
    return L"";
}

std::wstring ShortcutTarget(const std::wstring& strPath) {
    CComPtr<IShellLinkW> pLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(pLink.Receive())))) {
        return L"";
    }
    CComPtr<IPersistFile> pFile;
    if (FAILED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(pFile.Receive()))) ||
        FAILED(pFile->Load(strPath.c_str(), STGM_READ))) {
        return L"";
    }
    wchar_t szTarget[MAX_PATH] = {};
    if (FAILED(pLink->GetPath(szTarget, MAX_PATH, nullptr, 0))) return L"";
    return szTarget;
}

// A registry subtree: every key (also one without values), by its path in lower case (key names
// are case-insensitive, and Wine writes "Typelib" where a package writes "TypeLib"), with its
// values as type and text.
struct RegValue {
    DWORD dwType = 0;
    std::wstring strData;
    bool operator==(const RegValue&) const = default;
};
using RegTree = std::map<std::wstring, std::map<std::wstring, RegValue>>;

void PrintTo(const RegValue& value, std::ostream* pOut) {
    *pOut << "type " << value.dwType << " " << testing::PrintToString(value.strData);
}

// Wine's type-library registration writes paths with the "\\?\" prefix, and the package's
// HELPDIR is the folder property, which ends in a backslash: the same folder either way.
std::wstring SamePath(std::wstring strData) {
    if (strData.rfind(L"\\\\?\\", 0) == 0) strData.erase(0, 4);
    if (strData.size() > 3 && strData.back() == L'\\') strData.pop_back();
    return strData;
}

std::wstring Lower(std::wstring strText) {
    for (wchar_t& ch : strText) ch = towlower(ch);
    return strText;
}

void ReadTree(HKEY hKey, const std::wstring& strPath, RegTree& tree) {
    auto& values = tree[Lower(strPath)];
    wchar_t szName[16384];
    std::vector<BYTE> data(65536);
    for (DWORD i = 0;; ++i) {
        DWORD nName = 16384, nData = static_cast<DWORD>(data.size()), dwType = 0;
        if (RegEnumValueW(hKey, i, szName, &nName, nullptr, &dwType, data.data(), &nData) != ERROR_SUCCESS) break;
        RegValue value;
        value.dwType = dwType;
        if (dwType == REG_DWORD) {
            value.strData = std::to_wstring(*reinterpret_cast<const DWORD*>(data.data()));
        } else {
            value.strData =
                SamePath(std::wstring(reinterpret_cast<const wchar_t*>(data.data()),
                                      wcsnlen(reinterpret_cast<const wchar_t*>(data.data()), nData / sizeof(wchar_t))));
        }
        values[szName] = value;
    }
    std::vector<std::wstring> subKeys;
    for (DWORD i = 0;; ++i) {
        DWORD nName = 16384;
        if (RegEnumKeyExW(hKey, i, szName, &nName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subKeys.push_back(szName);
    }
    for (const std::wstring& strSub : subKeys) {
        HKEY hSubRaw = nullptr;
        if (RegOpenKeyExW(hKey, strSub.c_str(), 0, KEY_READ, &hSubRaw) != ERROR_SUCCESS) continue;
        const CRegKey hSub(hSubRaw);
        ReadTree(hSub.Get(), strPath + L"\\" + strSub, tree);
    }
}

// The subtree at strPath below hRoot; empty when the key is missing.
RegTree ReadSubtree(HKEY hRoot, const std::wstring& strPath) {
    // strPath as the registration's subtrees name it: in lower case.
    RegTree tree;
    HKEY hKeyRaw = nullptr;
    if (RegOpenKeyExW(hRoot, strPath.c_str(), 0, KEY_READ, &hKeyRaw) != ERROR_SUCCESS) return tree;
    const CRegKey hKey(hKeyRaw);
    ReadTree(hKey.Get(), strPath, tree);
    return tree;
}

// The keys that the installed library's DllRegisterServer writes, caught in a scratch key of the
// current user (HKEY_CLASSES_ROOT redirected there for this process while it runs), as the
// subtrees of their own: each child of the shared parents (AppID, CLSID, Interface, TypeLib)
// and every other top-level key, named in lower case. Empty on failure.
std::map<std::wstring, RegTree> SelfRegistration() {
    const wchar_t kScratch[] = L"Software\\DralvexInstallerTest";
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    HKEY hScratchRaw = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hScratchRaw, nullptr) !=
        ERROR_SUCCESS) {
        return {};
    }
    const CRegKey hScratch(hScratchRaw);
    const CModule hLibrary(LoadLibraryW((InstallDir() + L"\\DlvUACBridge.dll").c_str()));
    const auto pRegister =
        hLibrary ? reinterpret_cast<HRESULT(WINAPI*)()>(GetProcAddress(hLibrary.Get(), "DllRegisterServer")) : nullptr;
    if (!pRegister || RegOverridePredefKey(HKEY_CLASSES_ROOT, hScratch.Get()) != ERROR_SUCCESS) return {};
    const HRESULT hr = pRegister();
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    std::map<std::wstring, RegTree> subtrees;
    if (SUCCEEDED(hr)) {
        RegTree written;
        ReadTree(hScratch.Get(), L"", written);
        for (auto& [strKey, values] : written) {
            if (strKey.empty()) continue;
            const std::wstring strPath = strKey.substr(1);
            const size_t nFirst = strPath.find(L'\\');
            const std::wstring strTop = strPath.substr(0, nFirst);
            const bool bShared =
                strTop == L"appid" || strTop == L"clsid" || strTop == L"interface" || strTop == L"typelib";
            if (bShared && nFirst == std::wstring::npos) continue;
            const size_t nSecond = bShared ? strPath.find(L'\\', nFirst + 1) : nFirst;
            subtrees[strPath.substr(0, nSecond)][strPath] = values;
        }
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    return subtrees;
}

class InstallerPackage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        s_strPackage = Env(L"DLV_MSI");
        s_strRebuilt = Env(L"DLV_MSI_REBUILT");
        s_strUpgrade = Env(L"DLV_MSI_UPGRADE");
        s_strUpgradeVersion = Env(L"DLV_UPGRADE_VERSION");
        s_strVersion = Env(L"DLV_VERSION");
    }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override {
        ASSERT_FALSE(s_strPackage.empty() || s_strRebuilt.empty() || s_strUpgrade.empty())
            << "run by tests/installer/installer-test.sh, which names the packages";
    }

    static std::wstring s_strPackage, s_strRebuilt, s_strUpgrade, s_strVersion, s_strUpgradeVersion;
    // The subtrees the package's bridge registration consists of, kept for the uninstallation.
    static std::map<std::wstring, RegTree> s_bridgeKeys;
};

std::wstring InstallerPackage::s_strPackage, InstallerPackage::s_strRebuilt, InstallerPackage::s_strUpgrade,
    InstallerPackage::s_strVersion, InstallerPackage::s_strUpgradeVersion;
std::map<std::wstring, RegTree> InstallerPackage::s_bridgeKeys;

TEST_F(InstallerPackage, InstallsTheProgramWithTheServerAddresses) {
    ASSERT_EQ(
        0u, RunMsiexec(L"/i " + Quoted(s_strPackage) + L" /qn URL_INST=" + kUrlInst + L" URL_STARTUP=" + kUrlStartup));
    for (const wchar_t* pszFile : kPackageFiles) {
        EXPECT_TRUE(FileExists(InstallDir() + L"\\" + pszFile)) << pszFile;
    }
    EXPECT_EQ(kUrlInst, IniValue(L"URL_INST"));
    EXPECT_EQ(kUrlStartup, IniValue(L"URL_STARTUP"));
    // The package's version is the program's.
    EXPECT_EQ(s_strVersion, FileVersion(InstallDir() + L"\\Dralvex.exe"));

    const std::wstring strShortcut = ShortcutPath();
    ASSERT_FALSE(strShortcut.empty());
    EXPECT_EQ(0, _wcsicmp((InstallDir() + L"\\Dralvex.exe").c_str(), ShortcutTarget(strShortcut).c_str()));

    // One product of this version, with its entries in "Add or remove programs".
    const auto products = RelatedProducts();
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(s_strVersion, products.begin()->second);
    const std::wstring strUninstallKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + products.begin()->first;
    const struct {
        const wchar_t* pszValue;
        std::wstring strExpected;
    } entries[] = {
        {L"DisplayName", L"Dralvex"},
        {L"DisplayVersion", s_strVersion},
        {L"Publisher", L"Dralvex"},
        {L"HelpLink", L"https://dralvex.invalid/help"},
    };
    for (const auto& entry : entries) {
        wchar_t szData[512] = {};
        DWORD nBytes = sizeof(szData);
        EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, strUninstallKey.c_str(), entry.pszValue,
                                              RRF_RT_REG_SZ, nullptr, szData, &nBytes))
            << entry.pszValue;
        EXPECT_EQ(entry.strExpected, szData) << entry.pszValue;
    }
    // The product icon, published by the installer from the package's icon table.
    wchar_t szIcon[MAX_PATH] = {};
    DWORD nChars = MAX_PATH;
    ASSERT_EQ(static_cast<UINT>(ERROR_SUCCESS),
              MsiGetProductInfoW(products.begin()->first.c_str(), INSTALLPROPERTY_PRODUCTICON, szIcon, &nChars));
    EXPECT_TRUE(FileExists(szIcon)) << testing::PrintToString(std::wstring(szIcon));
}

TEST_F(InstallerPackage, BridgeKeysAreWhatDllRegisterServerWrites) {
    s_bridgeKeys = SelfRegistration();
    ASSERT_FALSE(s_bridgeKeys.empty());
    // Every key and value the library's registration writes, and nothing else below them.
    for (const auto& [strSubtree, expected] : s_bridgeKeys) {
        const RegTree installed = ReadSubtree(HKEY_CLASSES_ROOT, strSubtree);
        EXPECT_FALSE(installed.empty()) << testing::PrintToString(strSubtree) << " is missing";
        for (const auto& [strKey, values] : expected) {
            const auto it = installed.find(strKey);
            if (it == installed.end()) {
                ADD_FAILURE() << testing::PrintToString(strKey) << " is missing";
                continue;
            }
            EXPECT_EQ(values, it->second) << testing::PrintToString(strKey);
        }
        for (const auto& [strKey, values] : installed) {
            EXPECT_TRUE(expected.count(strKey)) << testing::PrintToString(strKey) << " is not the library's";
        }
    }
    // The registration that the comparison relies on: the class, its AppID and the type library.
    for (const wchar_t* pszKey :
         {L"CLSID\\{F0DFB03D-0479-44F9-A954-367AFB344379}", L"AppID\\{CC03F7E7-69FE-4AC9-AF14-3FBAD5904289}",
          L"TypeLib\\{E209E33F-776A-4872-ACCF-29120C1177E9}", L"Interface\\{D71B405D-B256-40E0-8F92-216913DC5345}",
          L"DlvUACBridge.TheUACBridge", L"DlvUACBridge.TheUACBridge.1", L"AppID\\DlvUACBridge.DLL"}) {
        EXPECT_TRUE(s_bridgeKeys.count(Lower(pszKey))) << testing::PrintToString(std::wstring(pszKey));
    }
}

TEST_F(InstallerPackage, InstalledBridgeRunsAnInstallerOutOfProcess) {
    // Test set-up under Wine: an empty DllSurrogate starts Wine's 32-bit surrogate, which cannot
    // run here; the package's value is put back afterwards.
    ASSERT_TRUE(UseSurrogateOfThisBitness());
    CComPtr<ITheUACBridge> pBridge;
    const HRESULT hrCreate = CreateUACBridge(nullptr, pBridge);
    HRESULT hrInstall = E_FAIL;
    const std::wstring strReport = FolderPath(CSIDL_COMMON_APPDATA) + L"\\installer-report.txt";
    DeleteFileW(strReport.c_str());
    if (SUCCEEDED(hrCreate) && pBridge) {
        const CBstr bstrProgram(ExitWithPath()), bstrCmdLine(ExitWithCmdLine(3010, strReport.c_str()));
        hrInstall = pBridge->InstallApp(bstrProgram.Get(), bstrCmdLine.Get(), VARIANT_TRUE);
    }
    pBridge.Release();
    const ExitWithReport report = ReadExitWithReport(strReport.c_str());
    const std::wstring strParent = ProcessName(report.dwParentId);
    EndSurrogates();
    RegSetKeyValueW(HKEY_CLASSES_ROOT, L"AppID\\{CC03F7E7-69FE-4AC9-AF14-3FBAD5904289}", L"DllSurrogate", REG_SZ, L"",
                    sizeof(wchar_t));
    DeleteFileW(strReport.c_str());

    ASSERT_EQ(S_OK, hrCreate);
    EXPECT_EQ(3010, hrInstall);
    ASSERT_TRUE(report.bRead);
    EXPECT_EQ(L"dllhost.exe", strParent);
}

TEST_F(InstallerPackage, SameVersionIsRefused) {
    // The same package again, and the same version built again (another package of one product).
    for (const std::wstring* pPackage : {&s_strPackage, &s_strRebuilt}) {
        const DWORD dwExitCode = RunMsiexec(L"/i " + Quoted(*pPackage) + L" /qn");
        EXPECT_TRUE(dwExitCode == ERROR_INSTALL_FAILURE || dwExitCode == ERROR_PRODUCT_VERSION)
            << testing::PrintToString(*pPackage) << " exit " << dwExitCode;
    }
    const auto products = RelatedProducts();
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(s_strVersion, products.begin()->second);
    EXPECT_TRUE(FileExists(InstallDir() + L"\\Dralvex.exe"));
    EXPECT_EQ(kUrlInst, IniValue(L"URL_INST"));
}

TEST_F(InstallerPackage, HigherVersionReplacesTheInstalledOne) {
    // No addresses given: the upgrade keeps those of the installed version.
    ASSERT_EQ(0u, RunMsiexec(L"/i " + Quoted(s_strUpgrade) + L" /qn"));
    const auto products = RelatedProducts();
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(s_strUpgradeVersion, products.begin()->second);
    for (const wchar_t* pszFile : kPackageFiles) {
        EXPECT_TRUE(FileExists(InstallDir() + L"\\" + pszFile)) << pszFile;
    }
    EXPECT_EQ(kUrlInst, IniValue(L"URL_INST"));
    EXPECT_EQ(kUrlStartup, IniValue(L"URL_STARTUP"));
    EXPECT_FALSE(ShortcutPath().empty());
    EXPECT_TRUE(KeyExists(L"CLSID\\{F0DFB03D-0479-44F9-A954-367AFB344379}\\InprocServer32"));
    // A lower version than the installed one is refused.
    EXPECT_NE(0u, RunMsiexec(L"/i " + Quoted(s_strPackage) + L" /qn"));
    EXPECT_EQ(s_strUpgradeVersion, RelatedProducts().begin()->second);
}

TEST_F(InstallerPackage, UninstallRemovesThePackageAndKeepsTheUserData) {
    // What the program leaves in use: a downloaded package beside it and its logs.
    const std::wstring strDownload = InstallDir() + L"\\zorvSeriesOLU";
    const std::wstring strWork = FolderPath(CSIDL_COMMON_APPDATA) + L"\\Dralvex";
    CreateDirectoryW(strDownload.c_str(), nullptr);
    CreateDirectoryW(strWork.c_str(), nullptr);
    const std::wstring userFiles[] = {strDownload + L"\\Package.exe", strWork + L"\\Dralvex.log",
                                      strWork + L"\\WndFunc.log"};
    for (const std::wstring& strFile : userFiles) {
        // Shared as the program shares its log: this process has logged and keeps the log open.
        const CHandle hFile(CreateFileW(strFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, 0, nullptr));
        ASSERT_TRUE(hFile) << testing::PrintToString(strFile);
    }

    ASSERT_EQ(0u, RunMsiexec(L"/x " + Quoted(s_strUpgrade) + L" /qn"));
    EXPECT_TRUE(RelatedProducts().empty());
    for (const wchar_t* pszFile : kPackageFiles) {
        EXPECT_FALSE(FileExists(InstallDir() + L"\\" + pszFile)) << pszFile;
    }
    EXPECT_TRUE(ShortcutPath().empty());
    ASSERT_FALSE(s_bridgeKeys.empty()) << "the registration comparison did not run";
    for (const auto& entry : s_bridgeKeys) {
        EXPECT_FALSE(KeyExists(entry.first.c_str())) << testing::PrintToString(entry.first);
    }
    EXPECT_TRUE(KeyExists(L"CLSID"));
    EXPECT_TRUE(KeyExists(L"AppID"));
    HKEY hKeyRaw = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Dralvex", 0, KEY_READ, &hKeyRaw));
    if (hKeyRaw) RegCloseKey(hKeyRaw);
    for (const std::wstring& strFile : userFiles) {
        EXPECT_TRUE(FileExists(strFile)) << testing::PrintToString(strFile);
    }
}

}  // namespace
