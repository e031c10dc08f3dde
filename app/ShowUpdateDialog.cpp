// The last step of the run sequence: the main update dialog, run modally over the install list.
#include "app/VelorixUpdater.h"

#include "app/Trace.h"
#include "ui/VelorixUpdaterDlg.h"

namespace {
const wchar_t kSource[] = L"VelorixUpdater";
}

int CVelorixUpdaterApp::ShowUpdateDialog() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::ShowUpdateDialog");
    CVelorixUpdaterDlg dlg;
    // Under the setup manager, with no item problem, the installation starts unseen.
    dlg.m_bShowDialog = (m_bSetupManagerList != 0 && m_bItemError == 0) ? 0 : 1;
    dlg.SetUpdateInfoList(&m_arrNeedInstall);
    dlg.DoModal();
    return dlg.m_nResult;
}
