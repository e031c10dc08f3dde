// The order of the install list: newest publication date first, then every child package
// moved directly after its parent; children whose parent is not listed go to the end.
#include "app/support/Log.h"
#include "catalogue/CatalogueContext.h"

#include <utility>

namespace {
const wchar_t kSource[] = L"VelorixUpdater";
}

void CCatalogueContext::SortNewSoftInfo() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::SortNewSoftInfo");
    // Publication order by exchanges with the held item: whatever is later than it moves up
    // to position i and becomes the held item; equal dates stay where they are.
    const int nCount = m_arrNeedInstall.GetSize();
    for (int i = 0; i < nCount; ++i) {
        for (int j = nCount - 1; j > i; --j) {
            if (m_arrNeedInstall[j].m_tmPubDate.GetTime() > m_arrNeedInstall[i].m_tmPubDate.GetTime()) {
                std::swap(m_arrNeedInstall[i], m_arrNeedInstall[j]);
            }
        }
    }

    CArray<CUpdateInfo> arrChildren;
    for (int i = 0; i < m_arrNeedInstall.GetSize();) {
        if (m_arrNeedInstall[i].m_strParent.IsEmpty()) {
            ++i;
            continue;
        }
        arrChildren.Add(m_arrNeedInstall[i]);
        m_arrNeedInstall.RemoveAt(i);
    }

    CArray<CUpdateInfo> arrOrphans;
    for (const CUpdateInfo& child : arrChildren) {
        int iParent = -1;
        for (int i = 0; i < m_arrNeedInstall.GetSize() && iParent < 0; ++i) {
            if (m_arrNeedInstall[i].m_strTitle == child.m_strParent) iParent = i;
        }
        if (iParent >= 0) {
            m_arrNeedInstall.InsertAt(iParent + 1, child);
        } else {
            arrOrphans.Add(child);
        }
    }
    m_arrNeedInstall.Append(arrOrphans);
}
