// IDownloadWindow: what the download and install workers need of the download dialog: the
// window that receives their messages (sent, so each waits until the dialog has handled it),
// the download list, and the flags that the dialog sets on its own thread and the workers read.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"

#include <windows.h>

class IDownloadWindow {
public:
    // The dialog's window: progress, item and result messages go there, and it owns the proxy
    // credential prompt of a module transfer.
    virtual HWND ReportWindow() const = 0;
    // The packages to download and install, in order (may be null).
    virtual CArray<CUpdateInfo>* GetDownloadList() const = 0;
    // The cancel question is open (a transfer pauses meanwhile).
    virtual bool IsCancelAsked() const = 0;
    // A confirmed cancel is being applied.
    virtual bool IsCanceled() const = 0;
    // The user confirmed the cancel: set for good.
    virtual bool IsCancelConfirmed() const = 0;
    // The message of a download result is open.
    virtual bool IsErrorShown() const = 0;

protected:
    ~IDownloadWindow() = default;
};
