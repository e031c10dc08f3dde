// What the scanner subsystem reads and keeps for one run: the settings it needs, the serial
// lists it fills, and the steps of serial-number detection. The application object is the
// one instance (it derives from the whole chain of contexts and fills their settings once,
// at start-up); tests may build a context of their own.
#pragma once

#include "scanner/ScannerInfo.h"
#include "fw/Array.h"
#include "fw/Font.h"
#include "fw/CurrentInstance.h"
#include "fw/String.h"

#include <windows.h>

class CGetSerialNoDlg;

class CScannerContext {
public:
    CScannerContext();
    virtual ~CScannerContext();
    CScannerContext(const CScannerContext&) = delete;
    CScannerContext& operator=(const CScannerContext&) = delete;

    // Scanner detection: runs the scanner-information tool until a serial number is
    // found or the user skips or cancels in the detection dialog (pDetectionThread may be null).
    int GetSerialNoList(CGetSerialNoDlg* pDetectionThread);
    // One step (a second) of the wait between detection attempts; the flags are looked at
    // after each. Tests count the steps instead of sleeping through them.
    virtual void WaitDetectionStep();
    // One run of the scanner-information tool and the reading of its file; 1 when a serial was recorded.
    int GetScanInfo();
    // Fills both serial lists from the scanner-information file; 1 when a serial was recorded.
    int GetScannerInfoList(const CString& strPath);
    // 10 for a new-form serial number, 6 for an old-form one, else a negative reason.
    static int ClassifySerialNo(const CString& strSerialNo);

    // Settings.
    int m_nGetSerialNoRetrySleep = 10000;
    CString m_strWorkPath;  // where the scanner-information tool writes its file
    CString m_strOSVersion = L"-1";
    CFont m_fontDialog;
    CFont m_fontTitle;

    // What the run found.
    CArray<_ScannerInfo> m_arrSerial10;
    CArray<_ScannerInfo> m_arrSerial6;
    int m_bQmetaMissingLogged = 0;

protected:
    // The outcome of the serial-number dialog.
    enum class ManualEntry { Cancelled, Automatic, Typed };

    // Scanner detection with its progress dialog; FALSE when the user cancelled it.
    BOOL RunDetection();
    // The serial-number dialog; a typed serial number is added to its list.
    ManualEntry AskSerialNumber();

private:
    CCurrentInstance<CScannerContext> m_current;
};

// The run's scanner context (the application object, or the last context a test built).
CScannerContext& ScannerContext();
