/*
 * Builds the run's transfer context, registers it as the current instance and creates its
 * download-install event.
 */
#include "transfer/TransferContext.h"

CTransferContext::CTransferContext() : m_current(this) {
    m_hDownloadInstallEvent.Reset(CreateEventW(nullptr, FALSE, TRUE, L"DOWNLOADINSTALL"));
}

CTransferContext::~CTransferContext() = default;

CTransferContext& TransferContext() {
    return CCurrentInstance<CTransferContext>::Get();
}
