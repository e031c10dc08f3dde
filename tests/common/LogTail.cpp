#include "tests/common/LogTail.h"

CString CLogTail::Text() const {
    return CString::FromMultiByte(m_start.BytesSince().c_str(), true);
}

CString CLogTail::Line(const wchar_t* pszText) const {
    const CString strText = Text();
    const int iFound = strText.Find(pszText);
    if (iFound < 0) return CString();
    const int iStart = strText.Left(iFound).ReverseFind(L'\n') + 1;
    const int iEnd = strText.Find(L'\n', iFound);
    return strText.Mid(iStart, (iEnd < 0 ? strText.GetLength() : iEnd + 1) - iStart);
}

int CLogTail::Count(const wchar_t* pszText) const {
    const CString strText = Text();
    int nCount = 0;
    for (int i = strText.Find(pszText); i >= 0; i = strText.Find(pszText, i + 1)) ++nCount;
    return nCount;
}
