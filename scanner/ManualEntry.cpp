// Manual entry: the serial-number dialog of the run sequence and the typed serial number.
#include "scanner/ScannerContext.h"
#include "app/support/Log.h"
#include "scanner/SetSerialNoDlg.h"

namespace {
const wchar_t kSource[] = L"VelorixUpdater";
}

// Cancelled and Automatic add nothing to the lists.
CScannerContext::ManualEntry CScannerContext::AskSerialNumber() {
    CSetSerialNoDlg dlg;
    // A return of -1 means the dialog could not be shown, and it counts as a cancel.
    if (dlg.DoModal() == -1) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR,
                L"Error:CVelorixUpdaterApp::PrepareUpdateList: the serial-number dialog cannot be shown.");
        return ManualEntry::Cancelled;
    }
    if (dlg.m_bCanceled == 1) return ManualEntry::Cancelled;
    if (dlg.m_nSelect == 0) return ManualEntry::Automatic;

    _ScannerInfo info{CString(), dlg.GetSerialNo()};
    // A typed number is stored with an empty model. Only forms 10 and 6 are kept; any other form
    // is dropped but still reported as Typed.
    switch (ClassifySerialNo(info.strSerialNo)) {
    case 10:
        m_arrSerial10.Add(info);
        break;
    case 6:
        m_arrSerial6.Add(info);
        break;
    default:
        break;
    }
    return ManualEntry::Typed;
}
