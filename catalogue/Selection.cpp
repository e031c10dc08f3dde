// Selection: which catalogue items this run offers (the setup manager's requests, with
// placeholders for what the catalogue lacks), and the install list with each item's
// status from its completeness, the operating systems it excludes and its check library.
#include "app/support/Log.h"
#include "catalogue/CatalogueContext.h"
#include "resources/resource.h"
#include "setupmgr/WndFunc.h"

namespace {

const wchar_t kSource[] = L"VelorixUpdater";
// Software the program cannot install, even when the setup manager lists it.
const wchar_t* const kUnsupportedSoftware[] = {L"Tessaline"};

CString LoadText(UINT nId) {
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// What a check code means for an item; codes not listed leave it installable.
struct ProbeVerdict {
    int nResult;
    int nStatus;
    UINT nDescription;
    bool bNamesItem;  // the description names the item ("%s", the title)
};
// ApplyProbeResult looks codes up here. For 0x81 the item becomes STATUSFLAG_UNSUPPORTED with the
// prerequisite text formatted around its title, while codes such as 0, 1, 2 or 6 match no entry
// and leave the item as it was.
const ProbeVerdict kProbeVerdicts[] = {
    {3, STATUSFLAG_INSTALLED, IDS_DESC_ALREADY_INSTALLED, false},
    {4, STATUSFLAG_INSTALLED, IDS_DESC_ALREADY_INSTALLED, false},
    {5, STATUSFLAG_INSTALLED, IDS_DESC_ALREADY_INSTALLED, false},
    {7, STATUSFLAG_INSTALLED, IDS_DESC_UNINSTALL_FIRST, false},
    {8, STATUSFLAG_INSTALLED, IDS_DESC_PRODUCT_RUNNING, false},
    {0x80, STATUSFLAG_UNSUPPORTED, IDS_DESC_OS_UNSUPPORTED, false},
    {0x81, STATUSFLAG_UNSUPPORTED, IDS_DESC_PREREQUISITE_MISSING, true},
    {0x800001, STATUSFLAG_UNSUPPORTED, IDS_DESC_SERVICE_PACK_MISSING, true},
};

// Gives the item the status and description of its check code; FALSE when the code leaves
// it installable.
BOOL ApplyProbeResult(int nResult, CUpdateInfo& item) {
    // The codes are distinct, so the first match is the only one. Format receives the title twice,
    // so a description text may name the item once or twice.
    for (const ProbeVerdict& verdict : kProbeVerdicts) {
        if (verdict.nResult != nResult) continue;
        item.m_nStatus = verdict.nStatus;
        const CString strText = LoadText(verdict.nDescription);
        if (verdict.bNamesItem) {
            item.m_strDescription.Format(strText, item.m_strTitle.GetString(), item.m_strTitle.GetString());
        } else {
            item.m_strDescription = strText;
        }
        return TRUE;
    }
    return FALSE;
}

bool HasOtherWithTitle(const CArray<CUpdateInfo>& arrItems, int iSelf) {
    for (int i = 0; i < arrItems.GetSize(); ++i) {
        if (i != iSelf && arrItems[i].m_strTitle == arrItems[iSelf].m_strTitle) return true;
    }
    return false;
}

}  // namespace

// SMERR_NO_WND takes the place of the count when there is no window function. A negative count
// returns 1 with the items untouched, the same value a completed match gives; an empty list
// returns 0, also untouched.
int CCatalogueContext::CompareDownloadSoftList() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::CompareDownloadSoftList");
    CArray<CString> arrNames;
    const int nCount = m_pWndFunc ? m_pWndFunc->GetDownloadList(arrNames) : SMERR_NO_WND;
    if (nCount < 0) return 1;
    if (nCount == 0) return 0;
    return MatchDownloadList(arrNames);
}

// Takes the names by value because RemoveUnsupportedSoftware edits them. If no name remains it
// returns 0 before any item changes; otherwise every item is first unoffered and unchecked, so
// only requested items end up offered.
int CCatalogueContext::MatchDownloadList(CArray<CString> arrNames) {
    if (RemoveUnsupportedSoftware(arrNames) == 0) return 0;
    for (CUpdateInfo& item : m_arrNewSoftInfo) {
        item.m_bOffered = 0;
        item.m_bChecked = 0;
    }
    for (const CString& strName : arrNames) {
        bool bFound = false;
        // There is no break, so every variant with the requested title is matched, and each at
        // STATUSFLAG_NONE is offered and checked; matched items with another status stay
        // unoffered. A repeated name finds the placeholder the first one added, so each title gets
        // one placeholder.
        for (CUpdateInfo& item : m_arrNewSoftInfo) {
            if (item.m_strTitle != strName) continue;
            bFound = true;
            if (item.m_nStatus == STATUSFLAG_NONE) {
                item.m_bOffered = 1;
                item.m_bChecked = 1;
            }
        }
        if (!bFound) m_arrNewSoftInfo.Add(RequestedPlaceholder(strName));
    }
    return 1;
}

// Builds the entry for a requested title the catalogue lacks: offered so it is listed, unchecked,
// with STATUSFLAG_DIFFERENCE so GetNeedNewInstallList skips its checks. Its description names the
// model of the first m_arrSerial10 entry when there is one.
CUpdateInfo CCatalogueContext::RequestedPlaceholder(const CString& strTitle) {
    CUpdateInfo item;
    item.m_strTitle = strTitle;
    item.m_bOffered = 1;
    item.m_bChecked = 0;
    item.m_nStatus = STATUSFLAG_DIFFERENCE;
    const CString strModel = m_arrSerial10.IsEmpty() ? CString() : m_arrSerial10[0].strModel;
    if (strModel.IsEmpty()) {
        item.m_strDescription = LoadText(IDS_DESC_SCANNER_UNUSABLE);
    } else {
        item.m_strDescription.Format(LoadText(IDS_DESC_SCANNER_MODEL_UNUSABLE), strModel.GetString());
    }
    CString strWebPage;
    ReadIniString(L"RequestForm", L"RequestFormURL", m_strIniPath, strWebPage);
    if (strWebPage.IsEmpty()) {
        DLV_LOG_ERROR(kSource,
                      L"Error:CVelorixUpdaterApp::CompareDownloadSoftList WebPage is empty.The ItemID is " + strTitle);
    }
    // An empty URL is still expanded: with no macro in it, ExpandMacroText returns TRUE and it
    // stays empty. A failed expansion also leaves the page empty rather than half expanded.
    if (!ExpandMacros(m_strIniPath, strWebPage)) {
        DLV_LOG_ERROR(
            kSource,
            L"Error:CVelorixUpdaterApp::CompareDownloadSoftList WebPage expand failed.The ItemID is " + strTitle);
        strWebPage.Empty();
    }
    item.m_strWebPage = strWebPage;
    m_bItemError = 1;
    CString strText;
    strText.Format(L"[%s] status is STATUSFLAG_DIFFERENCE.", strTitle.GetString());
    DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::CompareDownloadSoftList: " + strText);
    return item;
}

BOOL CCatalogueContext::IsUnsuppotedOS(const CString& strExclude) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::IsUnsuppotedOS");
    if (strExclude.IsEmpty()) return FALSE;
    // The four-part wildcard for this system's bitness, anywhere in the list, excludes every
    // version at once: on a 64-bit system "5.1,*.*.*.1" returns TRUE without reading m_szOSDetail.
    if (strExclude.Find(m_nOSX64 ? L"*.*.*.1" : L"*.*.*.0") >= 0) return TRUE;
    const CString strDetail = m_szOSDetail;
    int iPos = 0;
    while (iPos >= 0) {
        // Each non-empty comma piece is a plain substring search in m_szOSDetail, not a version
        // comparison; the loop ends when Tokenize makes iPos negative after the last piece.
        const CString strPiece = strExclude.Tokenize(L",", iPos);
        if (!strPiece.IsEmpty() && strDetail.Find(strPiece) >= 0) return TRUE;
    }
    return FALSE;
}

void CCatalogueContext::GetNeedNewInstallList() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::GetNeedNewInstallList");
    for (int i = 0; i < m_arrNewSoftInfo.GetSize(); ++i) {
        // Works on a copy and writes it into both lists, so m_arrNeedInstall gets every offered
        // item, appended to what it already holds, and m_arrNewSoftInfo keeps the statuses set
        // here.
        CUpdateInfo item = m_arrNewSoftInfo[i];
        if (item.m_bOffered == 0) continue;
        // Placeholders keep their STATUSFLAG_DIFFERENCE and description. An item with missing data
        // becomes an error before its excluded systems are looked at.
        if (item.m_nStatus != STATUSFLAG_DIFFERENCE) {
            if (CheckNewInstallItemEmpty(item)) {
                item.m_nStatus = STATUSFLAG_ERROR;
                item.m_bChecked = 0;
                item.m_strDescription = LoadText(IDS_DESC_INTERNAL_ERROR);
                DLV_LOG_ERROR(
                    kSource,
                    L"Error:CVelorixUpdaterApp::GetNeedNewInstallList item Empty.current product is:" + item.m_strID);
                m_bItemError = 1;
            } else if (IsUnsuppotedOS(item.m_strExclude)) {
                item.m_nStatus = STATUSFLAG_UNSUPPORTED;
                item.m_bChecked = 0;
                item.m_strDescription = LoadText(IDS_DESC_OS_UNSUPPORTED);
                DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterApp::GetNeedNewInstallList os is not support.os is:" +
                                           item.m_strExclude + L",current product is:" + item.m_strID);
            }
        }
        m_arrNeedInstall.Add(item);
        m_arrNewSoftInfo[i] = item;
    }

    // Of same-titled items only those for this system stay; of several variants that all
    // exclude it, the last one.
    for (int i = 0; i < m_arrNeedInstall.GetSize();) {
        // RemoveAt shifts the next item into i, so i advances only when nothing is removed. This
        // runs after the write-back, so m_arrNewSoftInfo still holds the dropped variants as
        // unsupported.
        if (m_arrNeedInstall[i].m_nStatus == STATUSFLAG_UNSUPPORTED && HasOtherWithTitle(m_arrNeedInstall, i)) {
            m_arrNeedInstall.RemoveAt(i);
            continue;
        }
        if (m_arrNeedInstall[i].m_nStatus == STATUSFLAG_UNSUPPORTED) m_bItemError = 1;
        ++i;
    }

    // Only items still at STATUSFLAG_NONE are probed, and the results are set in m_arrNeedInstall
    // alone. A code that matches no verdict, 0 included, leaves the item installable and checked.
    for (CUpdateInfo& item : m_arrNeedInstall) {
        if (item.m_nStatus != STATUSFLAG_NONE) continue;
        int nResult = 0;
        if (!ComfirmInstalledApp(item, nResult)) {
            item.m_nStatus = STATUSFLAG_ERROR;
            item.m_bChecked = 0;
            item.m_strDescription = LoadText(IDS_DESC_INTERNAL_ERROR);
            m_bItemError = 1;
            DLV_LOG_ERROR(kSource,
                          L"Error:CVelorixUpdaterApp::GetNeedNewInstallList Comfirm InstalledApp(Internal "
                          L"Error).current product is:" +
                              item.m_strID);
        } else if (ApplyProbeResult(nResult, item)) {
            item.m_bChecked = 0;
            m_bItemError = 1;
            DLV_LOG_ERROR(kSource,
                          L"Error:CVelorixUpdaterApp::GetNeedNewInstallList Comfirm InstalledApp(Installed).current "
                          L"product is:" +
                              item.m_strID);
        }
    }
    // Counted after the duplicate variants were removed.
    m_nNeedInstallCount = m_arrNeedInstall.GetSize();
}

int CCatalogueContext::RemoveUnsupportedSoftware(CArray<CString>& arrNames) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::RemoveUnsupportedSoftware");
    for (CString& strName : arrNames) {
        for (const wchar_t* pszUnsupported : kUnsupportedSoftware) {
            if (strName == pszUnsupported) strName.Empty();
        }
    }
    // Names are blanked first and removed afterwards, from the end so the indexes still to visit
    // do not shift; names that arrived empty are removed as well.
    for (int i = arrNames.GetSize() - 1; i >= 0; --i) {
        if (arrNames[i].IsEmpty()) arrNames.RemoveAt(i);
    }
    return arrNames.GetSize();
}
