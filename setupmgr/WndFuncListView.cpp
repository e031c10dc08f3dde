// Access to the setup manager's list view from this process: its items are read and written
// through memory allocated in the setup manager's process, and the item states this program
// sets are kept so that they can be put back after the setup manager refreshes its list.
#include "setupmgr/RemoteMemory.h"
#include "setupmgr/WndFunc.h"

#include <cwchar>

namespace {

constexpr int IDC_STATIC_MAIN_BMP2 = 1001;  // a control every setup-manager main window has
constexpr UINT kItemCountTimeoutMs = 5000;
// The longest one read or write of an item waits for the setup manager's answer; a setup
// manager that does not answer in that time (or is hung) is not waited for.
constexpr UINT kItemTimeoutMs = 5000;

// Sends msg to the setup manager's list view without waiting for ever: FALSE when it was not
// answered in time or answered FALSE.
bool SendToListView(HWND hListView, UINT msg, LPARAM lParam) {
    DWORD_PTR dwResult = 0;
    return SendMessageTimeoutW(hListView, msg, 0, lParam, SMTO_ABORTIFHUNG, kItemTimeoutMs, &dwResult) && dwResult;
}
// The remote text block: the item text and its terminator.
constexpr SIZE_T kRemoteTextBytes = (LISTITEM_TEXT_LEN + 1) * sizeof(wchar_t);

// Download-item markers, tested in this order.
const wchar_t* const kDownloadMarkers[] = {L"Auto Download", L"Manual Download", L"download"};
// Characters removed from a download item's name: the colon after a marker and the
// direction marks that right-to-left texts carry.
const wchar_t* const kRemovedChars[] = {L":", L"\u200F", L"\u200E", L"\u206F"};

HWND FindListView(HWND hSetupManager) {
    return FindWindowExW(hSetupManager, nullptr, WC_LISTVIEWW, nullptr);
}

HANDLE OpenListProcess(HWND hWnd) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    return OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, dwProcessId);
}

bool Contains(const wchar_t* pszText, const wchar_t* pszPart) {
    return pszText && wcsstr(pszText, pszPart) != nullptr;
}

}  // namespace

int WndFunc::GetListViewItems(CArray<LVITEMW>& arrItems) {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :GetListViewItems()");
    const HWND hSetupManager = FindWindowSetupManager();
    if (!hSetupManager) {
        WriteFuncLog(FUNCLOG_ERROR, L"FindWindowSetupManager() returns NULL.");
        return SMERR_NO_WND;
    }
    const HWND hListView = FindListView(hSetupManager);
    if (!hListView) {
        WriteFuncLog(FUNCLOG_ERROR, L"FindWindowEx() returns NULL.");
        return SMERR_INVALID_WND;
    }
    if (!GetDlgItem(hSetupManager, IDC_STATIC_MAIN_BMP2)) {
        WriteFuncLog(FUNCLOG_ERROR, L"GetDlgItem(IDC_STATIC_MAIN_BMP2) returns NULL.");
        return SMERR_INVALID_WND;
    }
    DWORD_PTR dwCount = 0;
    if (!SendMessageTimeoutW(hListView, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, kItemCountTimeoutMs, &dwCount) ||
        dwCount == 0) {
        WriteFuncLog(FUNCLOG_ERROR, L"LVM_GETITEMCOUNT returns 0.");
        return SMERR_NO_ITEMS;
    }
    const CHandle hProcess(OpenListProcess(hListView));
    if (!hProcess) return SMERR_OPEN_PROCESS;

    CSingleLock lock(m_csListItems);
    int iRead = 0;
    {
        const CRemoteMemory remoteText(hProcess.Get(), kRemoteTextBytes);
        const CRemoteMemory remoteItem(hProcess.Get(), sizeof(LVITEMW));
        memset(m_szItemText, 0, sizeof(m_szItemText));
        const int iCount = dwCount < LISTITEM_MAX ? static_cast<int>(dwCount) : LISTITEM_MAX;
        for (int i = 0; remoteText && remoteItem && i < iCount; ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.pszText = static_cast<wchar_t*>(remoteText.Get());
            item.cchTextMax = LISTITEM_TEXT_LEN;
            if (!remoteItem.Write(&item, sizeof(item))) continue;
            if (!SendToListView(hListView, LVM_GETITEMW, reinterpret_cast<LPARAM>(remoteItem.Get()))) {
                if (IsHungAppWindow(hListView) || GetLastError() == ERROR_TIMEOUT) {
                    WriteFuncLog(FUNCLOG_ERROR, L"LVM_GETITEM was not answered: the rest of the list is not read.");
                    break;
                }
                continue;
            }
            if (!remoteText.Read(m_szItemText[i], sizeof(m_szItemText[i])) || !remoteItem.Read(&item, sizeof(item))) {
                continue;
            }
            m_szItemText[i][LISTITEM_TEXT_LEN - 1] = L'\0';
            item.pszText = m_szItemText[i];
            item.cchTextMax = LISTITEM_TEXT_LEN;
            arrItems.Add(item);
            ++iRead;
        }
    }
    WriteFuncLogInt(FUNCLOG_TRACE, L"iListItemCount=%d", iRead);
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:GetListViewItems()");
    return iRead;
}

BOOL WndFunc::IsDownloadsoft(const wchar_t* pszText, wchar_t* pszName) {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :IsDownloadsoft()");
    // The caller's buffer is only written: recording it first would read whatever it held.
    pszName[0] = L'\0';
    WriteFuncLogFormat(FUNCLOG_TRACE, L"arg1 %s", pszText);
    WriteFuncLogFormat(FUNCLOG_TRACE, L"arg2 %s", pszName);

    CString strName(pszText);
    BOOL bDownload = FALSE;
    for (const wchar_t* pszMarker : kDownloadMarkers) {
        if (strName.Replace(pszMarker, L"") > 0) {
            bDownload = TRUE;
            break;
        }
    }
    if (bDownload) {
        for (const wchar_t* pszChar : kRemovedChars) strName.Replace(pszChar, L"");
        strName.Trim();
    }
    lstrcpynW(pszName, bDownload ? strName : CString(pszText), LISTITEM_TEXT_LEN);

    WriteFuncLogInt(FUNCLOG_TRACE, L"return=%d", bDownload);
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:IsDownloadsoft()");
    return bDownload;
}

int WndFunc::GetDownloadList(CArray<CString>& names) {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :GetDownloadList()");
    CSingleLock lock(m_csListItems);
    CArray<LVITEMW> arrItems;
    const int iRet = GetListViewItems(arrItems);
    if (iRet <= 0) {
        WriteFuncLogInt(FUNCLOG_ERROR, L"GetListViewItems() returns error. iRet=%d", iRet);
        return iRet;
    }
    int iAdded = 0;
    for (const LVITEMW& item : arrItems) {
        wchar_t szName[LISTITEM_TEXT_LEN];
        if (IsDownloadsoft(item.pszText, szName)) {
            names.Add(CString(szName));
            ++iAdded;
        }
    }
    WriteFuncLogInt(FUNCLOG_TRACE, L"Downloadsoft count=%d", iAdded);
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:GetDownloadList()");
    return iAdded;
}

void WndFunc::SetListItemStat(const wchar_t* pszName, int iImage) {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :SetListItemStat()");
    CSingleLock lock(m_csListItems);
    CArray<LVITEMW> arrItems;
    if (GetListViewItems(arrItems) <= 0) {
        // Also when the setup manager does not answer: the state is then lost, not waited for.
        WriteFuncLog(FUNCLOG_TRACE, L"The setup manager's list cannot be read: the item state is not written.");
        WriteFuncLog(FUNCLOG_ERROR, L"GetListViewItems() returns 0.");
        return;
    }
    const size_t nNameLen = pszName ? wcslen(pszName) : 0;
    int iTargetIndx = -1;
    for (int i = 0; i < arrItems.GetSize() && pszName; ++i) {
        if (wcsncmp(arrItems[i].pszText, pszName, nNameLen) == 0) {
            iTargetIndx = i;
            break;
        }
    }
    if (iTargetIndx < 0) {
        WriteFuncLog(FUNCLOG_ERROR, L"iTargetIndx = -1.");
        return;
    }
    // The number of items the setup manager rewrites when it refreshes its list.
    int iDownloadSoftCount = 0;
    for (const LVITEMW& item : arrItems) {
        if (Contains(item.pszText, L"Auto Download")) ++iDownloadSoftCount;
        if (Contains(item.pszText, L"download")) ++iDownloadSoftCount;
    }
    m_iDownloadSoftCount = iDownloadSoftCount;
    if (iDownloadSoftCount == 0) {
        WriteFuncLog(FUNCLOG_ERROR, L"iDownloadSoftCount = 0");
        return;
    }

    if (FindWindowDownloadPage() && iMode != 1 && !IsWatching()) {
        m_bStopWatch = 0;
        m_hThreadCloseClick.Reset(CreateThread(nullptr, 0, ThreadCloseClick, this, 0, nullptr));
        if (m_hThreadCloseClick) {
            WriteFuncLog(FUNCLOG_TRACE, L"Create Thread");
        } else {
            WriteFuncLogInt(FUNCLOG_ERROR, L"Create Thread failed:%d", static_cast<int>(GetLastError()));
        }
    }

    WriteFuncLog(FUNCLOG_TRACE, L"UpdateListItem.");
    LVITEMW target = arrItems[iTargetIndx];
    target.mask = LVIF_IMAGE;
    target.iImage = iImage;
    UpdateListItem(target);

    // What the watch puts back once the setup manager has refreshed its list.
    CArray<LVITEMW> arrCurrent;
    GetListViewItems(arrCurrent);
    m_arrCachedItems = arrCurrent;
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:SetListItemStat()");
}

void WndFunc::UpdateListItem(const LVITEMW& item) {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :UpdateListItem()");
    const HWND hSetupManager = FindWindowSetupManager();
    if (!hSetupManager) {
        WriteFuncLog(FUNCLOG_ERROR, L"FindWindowSetupManager() returns NULL.");
        return;
    }
    const HWND hListView = FindListView(hSetupManager);
    if (!hListView) {
        WriteFuncLog(FUNCLOG_ERROR, L"FindWindowEx(WC_LISTVIEW) returns NULL.");
        return;
    }
    const CHandle hProcess(OpenListProcess(hListView));
    if (!hProcess) return;
    {
        const CRemoteMemory remoteText(hProcess.Get(), kRemoteTextBytes);
        const CRemoteMemory remoteItem(hProcess.Get(), sizeof(LVITEMW));
        wchar_t szText[LISTITEM_TEXT_LEN + 1] = {};
        if (item.pszText) lstrcpynW(szText, item.pszText, LISTITEM_TEXT_LEN);
        LVITEMW remote = item;
        remote.pszText = static_cast<wchar_t*>(remoteText.Get());
        remote.cchTextMax = LISTITEM_TEXT_LEN;
        if (remoteText && remoteItem && remoteText.Write(szText, sizeof(szText)) &&
            remoteItem.Write(&remote, sizeof(remote))) {
            if (!SendToListView(hListView, LVM_SETITEMW, reinterpret_cast<LPARAM>(remoteItem.Get()))) {
                WriteFuncLog(FUNCLOG_ERROR, L"LVM_SETITEM failed or was not answered: the item state is not written.");
            }
        }
    }
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:UpdateListItem()");
}
