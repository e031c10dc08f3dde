/*
 * Records the main log's size at construction, and each query rereads the file from that offset
 * and converts the bytes from multibyte into a CString. Line checks go through AnyLine, which
 * splits on \n, keeps the \r and matches each line against the time, level, ids, source(line),
 * text pattern.
 */
#include "tests/common/LogTail.h"

#include "tests/common/ProgramRun.h"

#include <cstdio>
#include <regex>
#include <string>

namespace {

// "2026-12-11 11:14:32.123 [3] 1234:5678 Source(241) text\r\n" in parts: level, source,
// source line, text.
const std::wregex kLinePattern(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[(-?\\d+)\\] \\d+:\\d+ "
                               L"([^(]*)\\((\\d+)\\) (.*)\\r");

// Calls fn(level, source, line, text) for every well-formed line until it returns true.
template <typename Fn>
bool AnyLine(const CString& strText, Fn fn) {
    const std::wstring& str = strText.str();
    size_t nStart = 0;
    while (nStart < str.size()) {
        size_t nEnd = str.find(L'\n', nStart);
        if (nEnd == std::wstring::npos) nEnd = str.size();
        std::wsmatch match;
        const std::wstring strLine = str.substr(nStart, nEnd - nStart);
        if (std::regex_match(strLine, match, kLinePattern) &&
            fn(std::stoi(match[1].str()), match[2].str(), std::stoi(match[3].str()), match[4].str())) {
            return true;
        }
        nStart = nEnd + 1;
    }
    return false;
}

long long FileSize(const CString& strPath) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // A missing log gives offset 0, so all text of a log created later counts as new.
    if (!GetFileAttributesExW(strPath, GetFileExInfoStandard, &data)) return 0;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

CLogTail::CLogTail() : m_nOffset(FileSize(MainLogPath())) {}

CString CLogTail::Text() const {
    FILE* pFile = _wfopen(MainLogPath(), L"rb");
    if (!pFile) return CString();
    std::string strBytes;
    if (_fseeki64(pFile, m_nOffset, SEEK_SET) == 0) {
        char buffer[65536];
        size_t nRead = 0;
        while ((nRead = fread(buffer, 1, sizeof(buffer), pFile)) > 0) strBytes.append(buffer, nRead);
    }
    fclose(pFile);
    return CString::FromMultiByte(strBytes.c_str(), true);
}

CString CLogTail::Line(const wchar_t* pszText) const {
    const CString strText = Text();
    const int iFound = strText.Find(pszText);
    if (iFound < 0) return CString();
    // ReverseFind on the text before the hit finds the previous line end; its -1 when there is
    // none becomes start 0.
    const int iStart = strText.Left(iFound).ReverseFind(L'\n') + 1;
    const int iEnd = strText.Find(L'\n', iFound);
    // The length runs through the \n after the hit, or to the end of the text when the last line
    // has none.
    return strText.Mid(iStart, (iEnd < 0 ? strText.GetLength() : iEnd + 1) - iStart);
}

int CLogTail::Count(const wchar_t* pszText) const {
    const CString strText = Text();
    int nCount = 0;
    // Restarting one past each hit counts overlapping occurrences: "aa" in "aaa" counts 2.
    for (int i = strText.Find(pszText); i >= 0; i = strText.Find(pszText, i + 1)) ++nCount;
    return nCount;
}

bool CLogTail::HasWholeLine(const wchar_t* pszSource, int nLevel, const wchar_t* pszText) const {
    return AnyLine(Text(), [&](int nLineLevel, const std::wstring& strSource, int, const std::wstring& strText) {
        return nLineLevel == nLevel && strSource == pszSource && strText == pszText;
    });
}

int CLogTail::SourceLineOf(const wchar_t* pszText) const {
    int nFound = -1;
    const std::wstring strWanted(pszText);
    AnyLine(Text(), [&](int, const std::wstring&, int nLine, const std::wstring& strText) {
        // A line matches when its text ends with pszText, and the first match's number is kept.
        if (strText.size() < strWanted.size() || strText.compare(strText.size() - strWanted.size(), std::wstring::npos, strWanted) != 0)
            return false;
        nFound = nLine;
        return true;
    });
    return nFound;
}
