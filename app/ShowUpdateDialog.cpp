// The last step of the run sequence: the main update dialog, run modally over the install list.
#include "app/VelorixUpdater.h"

#include "app/support/Log.h"
#include "ui/VelorixUpdaterDlg.h"

#include <memory>

namespace {
const wchar_t kSource[] = L"VelorixUpdater";
}

int CVelorixUpdaterApp::ShowUpdateDialog() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::ShowUpdateDialog");
    // The dialog owns the download list the workers use: it is on the heap so that it can be
    // left to the end of the process when a worker does not end.
    auto pDlg = std::make_unique<CVelorixUpdaterDlg>();
    // Under the setup manager, with no item problem, the installation starts unseen.
    pDlg->m_bShowDialog = (m_bSetupManagerList != 0 && m_bItemError == 0) ? 0 : 1;
    pDlg->SetUpdateInfoList(&m_arrNeedInstall);
    pDlg->DoModal();
    const int nResult = pDlg->m_nResult;
    if (!StopWorkers()) pDlg.release();
    return nResult;
}
