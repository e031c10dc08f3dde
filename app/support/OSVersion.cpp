// The operating-system version as "major.minor" (the program's manifest lists the
// systems it supports, so the system reports its own version rather than an older one).
#include "app/support/VrxCommon.h"

wchar_t m_szOSDetail[21] = L"";
int m_nOSMajor = 0, m_nOSMinor = 0, m_nOSServer = 0, m_nOSX64 = 0, m_nOSServicePack = 0;

void GetOSVersionString(CString& strVersion) {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (GetVersionExW(&info))
        strVersion.Format(L"%lu.%lu", info.dwMajorVersion, info.dwMinorVersion);
    else
        strVersion.Empty();
}
