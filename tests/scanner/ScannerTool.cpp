/*
 * Installs, configures and removes the fake scanner-information tool. The constructor creates the
 * tool folders under the Windows folder and copies in the executable built with the tests. It also
 * deletes the settings, call record and scanner file that earlier runs left. SetRun writes each
 * run's behaviour into an INI file beside the tool, and Calls reads back the lines the tool
 * records, one per run. Release and the destructor set a named manual-reset event that runs set
 * with bHold wait on. The destructor then deletes every written file and removes the folders,
 * innermost first.
 */
#include "tests/scanner/ScannerTool.h"

#include "tests/common/ProgramRun.h"

#include <shlobj.h>

#include <filesystem>
#include <fstream>

namespace {

CString WindowsFolder() {
    wchar_t szPath[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, SHGFP_TYPE_DEFAULT, szPath);
    return szPath;
}

// The folders from the Windows folder down to the tool's own, outermost first.
std::vector<CString> ToolFolders() {
    const CString strTwain = WindowsFolder() + L"\\twain_32";
    return {strTwain, strTwain + L"\\qvscan32", strTwain + L"\\qvscan32\\SOP"};
}

CString ToolFile(const wchar_t* pszName) {
    return ToolFolders().back() + L"\\" + pszName;
}

const wchar_t kHoldEvent[] = L"DlvTest_QmetaInfo_Hold";

const wchar_t* const kToolFiles[] = {L"QmetaInfo.exe", L"QmetaInfo.ini", L"QmetaInfo.calls"};

}  // namespace

CString CScannerTool::ToolPath() {
    return ToolFile(L"QmetaInfo.exe");
}

CString CScannerTool::ScannerFilePath() {
    wchar_t szPath[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, szPath);
    return CString(szPath) + L"\\Dralvex\\QmetaInfo.xml";
}

CScannerTool::CScannerTool() : m_hHold(CreateEventW(nullptr, TRUE, FALSE, kHoldEvent)) {
    if (m_hHold) ResetEvent(m_hHold.Get());  // an event of that name may be left set by a tool still ending
    for (const CString& strFolder : ToolFolders()) CreateDirectoryW(strFolder, nullptr);
    CopyFileW(TestBinDir() + L"\\QmetaInfo.exe", ToolPath(), FALSE);
    DeleteFileW(ToolFile(L"QmetaInfo.calls"));
    DeleteFileW(ToolFile(L"QmetaInfo.ini"));
    DeleteFileW(ScannerFilePath());
}

CScannerTool::~CScannerTool() {
    Release();
    for (const CString& strFile : m_arrWritten) DeleteFileW(strFile);
    for (const wchar_t* pszName : kToolFiles) DeleteFileW(ToolFile(pszName));
    const std::vector<CString> arrFolders = ToolFolders();
    // Walks the folders in reverse, SOP then qvscan32 then twain_32, because RemoveDirectoryW
    // removes only empty folders. A folder that still holds other files stays in place without
    // failing the test.
    for (auto it = arrFolders.rbegin(); it != arrFolders.rend(); ++it) RemoveDirectoryW(*it);
    DeleteFileW(ScannerFilePath());
}

void CScannerTool::Release() const {
    if (m_hHold) SetEvent(m_hHold.Get());
}

void CScannerTool::SetRun(int nRun, const std::string& xml, int nExitCode, bool bHold, bool bWriteFile) {
    // Run 0 maps to the section "Default" and run 3 to "Run3", so per-run settings and the
    // fallback share one INI file.
    const CString strSection = nRun == 0 ? CString(L"Default") : CString(L"Run") + std::to_wstring(nRun).c_str();
    const CString strIni = ToolFile(L"QmetaInfo.ini");
    CString strXml;
    // With bWriteFile false, strXml stays empty and the Xml key is written blank. Otherwise the
    // content goes to run<n>.xml beside the tool, in binary mode so the bytes are unchanged.
    if (bWriteFile) {
        strXml = ToolFile(CString(L"run") + std::to_wstring(nRun).c_str() + L".xml");
        std::ofstream(std::filesystem::path(strXml.str()), std::ios::binary) << xml;
        m_arrWritten.push_back(strXml);
    }
    WritePrivateProfileStringW(strSection, L"Xml", strXml, strIni);
    WritePrivateProfileStringW(strSection, L"ExitCode", std::to_wstring(nExitCode).c_str(), strIni);
    WritePrivateProfileStringW(strSection, L"Hold", bHold ? kHoldEvent : L"", strIni);
}

std::vector<CString> CScannerTool::Calls() const {
    std::vector<CString> arrCalls;
    const CString strText = ReadFileText(ToolFile(L"QmetaInfo.calls"));
    int iStart = 0;
    // Tokenize sets iStart to -1 once no token is left, which ends the loop. Empty lines are
    // skipped, so a trailing newline adds no call.
    while (iStart >= 0) {
        const CString strLine = strText.Tokenize(L"\n", iStart);
        if (!strLine.IsEmpty()) arrCalls.push_back(strLine);
    }
    return arrCalls;
}

std::string ScannerFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QmetaInfo>\r\n" + body + "\r\n</QmetaInfo>\r\n";
}
