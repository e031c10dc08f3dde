// Steps of the run sequence whose engines are not built yet: the selection steps pass the
// catalogue on unchanged.
#include "app/VelorixUpdater.h"

int CVelorixUpdaterApp::CompareDownloadSoftList() {
    return 1;
}

int CVelorixUpdaterApp::SetExtensionData(CGetFileListDlg*) {
    return 1;
}

// Every catalogue item is offered, in catalogue order.
void CVelorixUpdaterApp::GetNeedNewInstallList() {
    m_arrNeedInstall.Copy(m_arrNewSoftInfo);
    m_nNeedInstallCount = m_arrNeedInstall.GetSize();
}

void CVelorixUpdaterApp::SortNewSoftInfo() {}
