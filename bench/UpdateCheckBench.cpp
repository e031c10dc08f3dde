// Update-check benchmark: a catalogue of 1,000 items served by the fixture server, each item
// with its extension settings file, a check library and the library's settings file. The
// update check runs from the catalogue request to the sorted install list (the steps of
// NewSoftCheck, timed one by one), against a plain WinINet loop that makes the same 3,000
// GETs on one connection and writes the same files (the floor, run before and after). The extension step's time
// per item is split into what the requests cost (set-up, transfer, file writes, from the
// floor), the log lines it wrote, the reading of the settings files, and the rest.
//   bench_update_check.exe [--items <n>]
#include "app/VelorixUpdater.h"
#include "app/support/VrxCommon.h"
#include "bench/BenchClock.h"
#include "fw/Handle.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "transfer/HttpDownload.h"

#include <shlobj.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Item IDs are "B" plus at least five digits, e.g. i = 7 gives "B00007"; every path and section
// name of an item is built from this, so the catalogue, the routes and the floor's paths agree.
std::string ItemId(int i) {
    char szId[16];
    std::snprintf(szId, sizeof(szId), "B%05d", i);
    return szId;
}

// Returns the whole file, or an empty string when it cannot be opened or is empty; the loop stops
// at the first read of zero bytes or at a failed read, keeping whatever came before.
std::string ReadWholeFile(const CString& strPath) {
    const CHandle hFile(CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    char buffer[65536];
    DWORD dwRead = 0;
    while (hFile && ReadFile(hFile.Get(), buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0)
        bytes.append(buffer, dwRead);
    return bytes;
}

// The files of the catalogue: the list itself, and per item its settings file, its check
// library and the library's settings file.
class CBenchCatalogue {
public:
    // The base URL is fixed to loopback on the fixture server's port, and every link in the
    // catalogue and the settings files is built on it.
    CBenchCatalogue(int nItems, unsigned short nPort, std::string strLibrary)
        : m_nItems(nItems), m_strBase("http://127.0.0.1:" + std::to_string(nPort)), m_strLibrary(std::move(strLibrary)) {}

    std::string Catalogue() const {
        std::string strXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<velorix>\r\n"
                             "  <return_info code=\"OK01-0001\">OK</return_info>\r\n"
                             "  <license>" + m_strBase + "/eula/en.rtf</license>\r\n"
                             "  <auth>0B1C2D3E4F</auth>\r\n";
        for (int i = 0; i < m_nItems; ++i) {
            const std::string strId = ItemId(i);
            strXml += "  <item>\r\n"
                      "    <id>" + strId + "</id>\r\n"
                      "    <title>Scanner tool " + strId + "</title>\r\n"
                      "    <version targetMinVersion=\"1.0.0.0\">2." + std::to_string(i % 50) + ".0.1</version>\r\n"
                      "    <link>" + m_strBase + "/info/" + strId + ".html</link>\r\n"
                      "    <description>Driver and tools for the scanner, with the latest fixes.</description>\r\n"
                      "    <gmt_pubDate>2013/5/6 7:8:9</gmt_pubDate>\r\n"
                      "    <gmt_delDate>2099/12/31 23:59:59</gmt_delDate>\r\n"
                      "    <iss>" + m_strBase + IssPath(i) + "</iss>\r\n"
                      "    <module size=\"73400320\" installSize=\"157286400\">" + m_strBase + "/pkg/" + strId +
                      ".exe</module>\r\n"
                      "    <exclude></exclude>\r\n"
                      "    <instchkkey>{" + strId + "}</instchkkey>\r\n"
                      "    <instchkpath>chk\\" + strId + ".dll</instchkpath>\r\n"
                      "  </item>\r\n";
        }
        return strXml + "</velorix>\r\n";
    }

    // The three files of item i, in the order the update check asks for them.
    std::vector<std::string> Paths(int i) const { return {IssPath(i), "/chk/" + ItemId(i) + ".dll", "/chk/" + ItemId(i) + ".ini"}; }

    // The body of a GET, or false for a path the catalogue does not name.
    bool Body(const std::string& strPath, std::string& strBody) const {
        // Settings files: "/iss/" is 5 characters and "-ext.ini" is 8, so 13 are trimmed;
        // "/iss/B00007-ext.ini" (19 characters) gives substr(5, 6) = "B00007", the section name
        // the file is written under.
        if (strPath.rfind("/iss/", 0) == 0 && strPath.size() > 13) {
            const std::string strId = strPath.substr(5, strPath.size() - 13);
            strBody = "[" + strId + "]\r\nCheckDll=" + m_strBase + "/chk/" + strId + ".dll\r\nCheckDllIni=" + m_strBase +
                      "/chk/" + strId + ".ini\r\nShortName=Tool " + strId +
                      "\r\nSilentMode=1\r\nAutoPlay=0\r\nForceReboot=0\r\nParent=\r\n"
                      "SetupCmd01=%DOWNLOAD%" + strId + ".exe\r\nSetupParam01=/s /dir=\"%INSTDIR%\"\r\n";
            return true;
        }
        // Every .dll under /chk/ gets the same library bytes, read from BenchCheckDll.dll next to
        // this program.
        if (strPath.rfind("/chk/", 0) == 0 && strPath.size() > 4 && strPath.compare(strPath.size() - 4, 4, ".dll") == 0) {
            strBody = m_strLibrary;
            return true;
        }
        // The library's settings file: BenchCheckDll reads Check from the [Answer] section and
        // returns it from both install checks, so each item is answered with 0.
        if (strPath.rfind("/chk/", 0) == 0 && strPath.size() > 4 && strPath.compare(strPath.size() - 4, 4, ".ini") == 0) {
            strBody = "[Answer]\r\nCheck=0\r\n";
            return true;
        }
        return false;
    }

private:
    // Must keep the "-ext.ini" suffix that Body trims by its length of 13.
    static std::string IssPath(int i) { return "/iss/" + ItemId(i) + "-ext.ini"; }

    int m_nItems;
    std::string m_strBase;
    std::string m_strLibrary;
};

// The plain loop: one session, one connection, each file requested, read in 64 KiB blocks
// and written. Times of the three parts of a request, in seconds.
struct FloorTimes {
    double dSetup = 0;     // open, send, status
    double dTransfer = 0;  // reading the body
    double dFiles = 0;     // creating, writing and closing the file
    bool bOk = false;
    double Total() const { return dSetup + dTransfer + dFiles; }
};

// Each path runs open, send and status check, then file creation, then 64 KiB reads each written
// at once. A failure at any step clears bOk and ends the loop before the next path, so the times
// cover only the requests done.
FloorTimes PlainLoop(unsigned short nPort, const std::vector<std::string>& paths, const CString& strFolder) {
    FloorTimes times;
    const HINTERNET hSession = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    const HINTERNET hConnect =
        hSession ? InternetConnectW(hSession, L"127.0.0.1", nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0) : nullptr;
    // InternetConnectW returns the connection handle every request is opened on; without one
    // nothing is requested and bOk stays false.
    times.bOk = hConnect != nullptr;
    std::vector<char> buffer(64 * 1024);
    for (const std::string& strPath : paths) {
        if (!times.bOk) break;
        const double t0 = Now();
        const CString strObject = CString::FromMultiByte(strPath.c_str());
        const HINTERNET hRequest =
            HttpOpenRequestW(hConnect, L"GET", strObject, nullptr, nullptr, nullptr,
                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION, 0);
        DWORD dwStatus = 0, dwSize = sizeof(dwStatus);
        times.bOk = hRequest && HttpSendRequestW(hRequest, nullptr, 0, nullptr, 0) &&
                    HttpQueryInfoW(hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &dwSize, nullptr) &&
                    dwStatus == 200;
        const double t1 = Now();
        // The file is named by the last path segment, e.g. "/chk/B00007.ini" gives "B00007.ini".
        const CString strName = strObject.Mid(strObject.ReverseFind(L'/') + 1);
        // The file is created only after a 200 status, so a failed request leaves no file behind
        // and skips the read loop.
        HANDLE hFile = times.bOk ? CreateFileW(strFolder + strName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)
                                 : INVALID_HANDLE_VALUE;
        times.bOk = times.bOk && hFile != INVALID_HANDLE_VALUE;
        double dRead = 0, dWrite = 0;
        // The name extraction and the CreateFileW call count as file time.
        times.dFiles += Now() - t1;
        for (;;) {
            if (!times.bOk) break;
            DWORD dwRead = 0;
            const double r0 = Now();
            // A read of zero bytes with success marks the end of the body; each read's time is
            // transfer and each write's time is file time.
            times.bOk = InternetReadFile(hRequest, buffer.data(), static_cast<DWORD>(buffer.size()), &dwRead) != FALSE;
            const double r1 = Now();
            dRead += r1 - r0;
            if (!times.bOk || dwRead == 0) break;
            DWORD dwWritten = 0;
            times.bOk = WriteFile(hFile, buffer.data(), dwRead, &dwWritten, nullptr) != FALSE;
            dWrite += Now() - r1;
        }
        const double t3 = Now();
        if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
        const double t4 = Now();
        if (hRequest) InternetCloseHandle(hRequest);
        // Set-up time takes in both the request's opening and sending and its closing.
        times.dSetup += (t1 - t0) + (Now() - t4);
        times.dTransfer += dRead;
        times.dFiles += dWrite + (t4 - t3);
    }
    if (hConnect) InternetCloseHandle(hConnect);
    if (hSession) InternetCloseHandle(hSession);
    return times;
}

// A place in the main log, to count the lines written after it (across one rotation).
class CLogMark {
public:
    // The mark is the log's file identity and size at construction; when no log exists yet,
    // m_bHave is false and LinesSince reports 0.
    CLogMark() : m_strPath(LogPath()) { m_bHave = Identify(m_strPath, m_id, m_nSize); }

    // The log lines appended since the mark.
    size_t LinesSince() const {
        if (!m_bHave) return 0;
        BY_HANDLE_FILE_INFORMATION id = {};
        ULONGLONG nSize = 0;
        std::string strBytes;
        // Still the same file: only the bytes past the marked size count; the min keeps the start
        // within the size seen now.
        if (Identify(m_strPath, id, nSize) && Same(id, m_id)) {
            strBytes = ReadWholeFile(m_strPath).substr(std::min<size_t>(m_nSize, nSize));
        } else {
            // Otherwise the marked file is taken to have been renamed to ".1": its tail past the
            // mark plus all of the new log count. After a second rotation the marked file is at
            // neither name, and only the current log is counted.
            if (Identify(m_strPath + L".1", id, nSize) && Same(id, m_id))
                strBytes = ReadWholeFile(m_strPath + L".1").substr(std::min<size_t>(m_nSize, nSize));
            strBytes += ReadWholeFile(m_strPath);
        }
        // Lines are counted by their '\n' bytes.
        return static_cast<size_t>(std::count(strBytes.begin(), strBytes.end(), '\n'));
    }

private:
    static CString LogPath() {
        wchar_t szAppData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, szAppData);
        return CString(szAppData) + L"\\Dralvex\\Dralvex.log";
    }
    static bool Identify(const CString& strPath, BY_HANDLE_FILE_INFORMATION& id, ULONGLONG& nSize) {
        const CHandle hFile(CreateFileW(strPath, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
        if (!hFile || !GetFileInformationByHandle(hFile.Get(), &id)) return false;
        // The size is joined from its two 32-bit halves.
        nSize = (static_cast<ULONGLONG>(id.nFileSizeHigh) << 32) | id.nFileSizeLow;
        return true;
    }
    // A file is the same one when the volume serial number and both halves of the file index
    // match, whatever its name now is.
    static bool Same(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
        return a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow &&
               a.dwVolumeSerialNumber == b.dwVolumeSerialNumber;
    }

    CString m_strPath;
    BY_HANDLE_FILE_INFORMATION m_id = {};
    ULONGLONG m_nSize = 0;
    bool m_bHave = false;
};

// What one WriteLog line of the update check's kind costs, in seconds.
double LogLineCost() {
    // The texts are made before the clock starts, in the shape of the extension step's download
    // lines, and the cost is averaged over 3,000 lines.
    constexpr int kLines = 3000;
    std::vector<CString> texts;
    for (int i = 0; i < kLines; ++i) {
        CString strText;
        strText.Format(L"Info :CHttpDownLoad::DownloadFile: download file URL is http://127.0.0.1:49152/iss/B%05d-ext.ini", i);
        texts.push_back(strText);
    }
    const double dStart = Now();
    for (const CString& strText : texts) WriteLog(L"", L"HttpDownload", 1, strText, LOG_LEVEL_TRACE, -1);
    return (Now() - dStart) / kLines;
}

// The settings reads the extension step makes of each item's file, again.
double SettingsReads(const CVelorixUpdaterApp& app) {
    // Nine string keys and three number keys per item, read from each item's m_strCustomIniFile
    // under its ID as section; this runs after the check, so the files are there.
    const wchar_t* const kTexts[] = {L"CheckDll", L"CheckDllIni", L"ShortName", L"InstalledName", L"DspInf", L"Parent",
                                     L"SetupCmd01", L"SetupParam01", L"SetupCmd02"};
    const wchar_t* const kNumbers[] = {L"SilentMode", L"AutoPlay", L"ForceReboot"};
    const double dStart = Now();
    for (const CUpdateInfo& item : app.m_arrNewSoftInfo) {
        CString strValue;
        for (const wchar_t* pszKey : kTexts) ReadIniString(item.m_strID, pszKey, item.m_strCustomIniFile, strValue);
        for (const wchar_t* pszKey : kNumbers) ReadIniInt(item.m_strID, pszKey, item.m_strCustomIniFile, -1);
    }
    return Now() - dStart;
}

// A session and a connection opened and closed, as a request that brings its own does.
double SessionOpenCost() {
    // Averaged over 200 rounds; the port is only a value for InternetConnectW.
    constexpr int kRounds = 200;
    const double dStart = Now();
    for (int i = 0; i < kRounds; ++i) {
        const HINTERNET hSession = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        const HINTERNET hConnect =
            InternetConnectW(hSession, L"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        if (hConnect) InternetCloseHandle(hConnect);
        if (hSession) InternetCloseHandle(hSession);
    }
    return (Now() - dStart) / kRounds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int nItems = 1000;
    // Options are read in pairs; "--items 50" gives 50, and a value _wtoi reads as 0 or less gives
    // 1.
    for (int i = 1; i + 1 < argc; i += 2)
        if (wcscmp(argv[i], L"--items") == 0) nItems = std::max(1, _wtoi(argv[i + 1]));

    wchar_t szModule[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szModule, MAX_PATH);
    CString strBin(szModule);
    // Keeps the program's folder with its trailing backslash, e.g. "C:\\b\\bench.exe" gives
    // "C:\\b\\".
    strBin = strBin.Left(strBin.ReverseFind(L'\\') + 1);
    const std::string strLibrary = ReadWholeFile(strBin + L"BenchCheckDll.dll");
    if (strLibrary.empty()) {
        std::fprintf(stderr, "bench_update_check: BenchCheckDll.dll is missing\n");
        return 1;
    }

    CHttpFixtureServer server;
    if (!server.Start()) return 1;
    const CBenchCatalogue catalogue(nItems, server.GetPort(), strLibrary);
    HttpRoute list;
    list.m_strBody = catalogue.Catalogue();
    server.SetRoute("POST", "/list", list);
    // Each GET is answered through Body, so only the three files of each item are served; other
    // methods and paths get no body from here.
    server.SetFallback([&catalogue](const HttpRequestRecord& request, HttpRoute& route) {
        return request.m_strMethod == "GET" && catalogue.Body(request.m_strPath, route.m_strBody);
    });

    CTempFolder folder;
    // Separate folders keep the floor's files apart from the update check's, as both write files
    // of the same names.
    const CString strOurs = CString(folder.Path().c_str()) + L"\\ours\\";
    const CString strFloor = CString(folder.Path().c_str()) + L"\\floor\\";
    CreateDirectoryW(strOurs, nullptr);
    CreateDirectoryW(strFloor, nullptr);

    // Three paths per item in the order Paths gives, so 1,000 items make 3,000 GETs.
    std::vector<std::string> paths;
    for (int i = 0; i < nItems; ++i)
        for (const std::string& strPath : catalogue.Paths(i)) paths.push_back(strPath);
    // The plain loop runs before and after the update check, and the two are averaged: the
    // machine's load changes over minutes, and this meets both sides alike.
    const FloorTimes floorBefore = PlainLoop(server.GetPort(), paths, strFloor);
    if (!floorBefore.bOk) {
        std::fprintf(stderr, "bench_update_check: the plain loop failed\n");
        return 1;
    }

    CVelorixUpdaterApp app;
    app.m_strSavePath = strOurs;
    app.m_strInstallDir = L"C:\\Zorv";
    app.m_strUrlInst = server.Url("/list").c_str();
    app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
    // The count is taken after the floor's loop, so its requests are left out of the check's
    // count.
    const size_t nRequestsBefore = server.GetRequestCount();
    const CLogMark logMark;
    const double t0 = Now();
    CString strSaved;
    const int nDownload = CHttpDownLoad::DownloadFile(DLKIND_CATALOGUE, strSaved, app.m_strSavePath, app.m_strUrlInst,
                                                      -1, nullptr, &app.m_arrSerial10, CString());
    const double t1 = Now();
    // The parse runs only on a downloaded catalogue; its result also gates every later step.
    const BOOL bParsed = nDownload == DL_OK && app.CreateNewSoftInfoList(strSaved);
    const double t2 = Now();
    // A second mark around the extension step alone gives the lines that step wrote, used for its
    // logging estimate.
    const CLogMark extensionMark;
    if (bParsed) app.SetExtensionData(nullptr);
    const double t3 = Now();
    const size_t nExtensionLines = extensionMark.LinesSince();
    // The log counting between t3 and t3b stays out of every timed step.
    const double t3b = Now();
    if (bParsed) {
        app.GetNeedNewInstallList();
        app.SortNewSoftInfo();
    }
    const double t4 = Now();
    const size_t nLines = logMark.LinesSince();
    const size_t nRequests = server.GetRequestCount() - nRequestsBefore;
    int nReady = 0;
    // Only items left with STATUSFLAG_NONE count; anything short of all of them ends the run, as
    // the times would not be of a full check.
    for (const CUpdateInfo& item : app.m_arrNeedInstall) nReady += item.m_nStatus == STATUSFLAG_NONE ? 1 : 0;
    if (!bParsed || nReady != nItems) {
        std::fprintf(stderr, "bench_update_check: %d of %d items are installable\n", nReady, nItems);
        return 1;
    }

    const FloorTimes floorAfter = PlainLoop(server.GetPort(), paths, strFloor);
    if (!floorAfter.bOk) {
        std::fprintf(stderr, "bench_update_check: the plain loop failed\n");
        return 1;
    }
    FloorTimes floor;
    // Each part is the mean of the loops before and after the check.
    floor.dSetup = (floorBefore.dSetup + floorAfter.dSetup) / 2;
    floor.dTransfer = (floorBefore.dTransfer + floorAfter.dTransfer) / 2;
    floor.dFiles = (floorBefore.dFiles + floorAfter.dFiles) / 2;

    // The catalogue download, the parse, the extension step, and the probe with the sort; the
    // total is their sum.
    const double dCatalogue = t1 - t0, dParse = t2 - t1, dExtension = t3 - t2, dProbe = t4 - t3b;
    const double dTotal = dCatalogue + dParse + dExtension + dProbe;
    const double dLogLine = LogLineCost();
    const double dSettings = SettingsReads(app);
    const double dSession = SessionOpenCost();
    // An estimate: the measured cost of one line times the lines the extension step added to the
    // log.
    const double dLogging = dLogLine * static_cast<double>(nExtensionLines);
    // Scales seconds over all items to milliseconds per item: with 1,000 items it is 1.0, so 2.5 s
    // prints as 2.500 ms per item; with 500 items it is 2.0.
    const double dPerItem = 1000.0 / nItems;
    // The remainder after the floor's requests, the logging and the settings reads; it can come
    // out negative when these estimates add up to more than the step took.
    const double dOther = dExtension - floor.Total() - dLogging - dSettings;

    std::printf("update_check_items: %d\n", nItems);
    std::printf("update_check_requests: %zu\n", nRequests);
    std::printf("update_check_log_lines: %zu\n", nLines);
    std::printf("update_check_total_s: %.2f\n", dTotal);
    std::printf("update_check_requests_alone_s: %.2f (before %.2f, after %.2f)\n", floor.Total(), floorBefore.Total(),
                floorAfter.Total());
    std::printf("update_check_catalogue_ms: %.1f\n", dCatalogue * 1000);
    std::printf("update_check_parse_ms: %.1f\n", dParse * 1000);
    std::printf("update_check_extension_ms: %.1f\n", dExtension * 1000);
    std::printf("update_check_probe_and_sort_ms: %.1f\n", dProbe * 1000);
    std::printf("extension_ms_per_item: %.3f\n", dExtension * dPerItem);
    std::printf("extension_requests_setup_ms_per_item: %.3f\n", floor.dSetup * dPerItem);
    std::printf("extension_requests_transfer_ms_per_item: %.3f\n", floor.dTransfer * dPerItem);
    std::printf("extension_requests_file_writes_ms_per_item: %.3f\n", floor.dFiles * dPerItem);
    std::printf("extension_logging_ms_per_item: %.3f (%.1f lines of %.1f us)\n", dLogging * dPerItem,
                static_cast<double>(nExtensionLines) / nItems, dLogLine * 1e6);
    std::printf("extension_settings_reads_ms_per_item: %.3f\n", dSettings * dPerItem);
    std::printf("extension_other_ms_per_item: %.3f (a session and connection of its own: %.3f ms per request)\n",
                dOther * dPerItem, dSession * 1000);
    std::printf("update_check_ms_per_item: %.3f\n", dTotal * dPerItem);
    // How many times the plain requests' mean time the whole check took.
    std::printf("update_check_vs_requests: %.2f\n", dTotal / floor.Total());
    return 0;
}
