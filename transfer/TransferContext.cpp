#include "transfer/TransferContext.h"

namespace {

// The context the layer's code uses: the last one constructed, until it is destroyed.
CTransferContext* g_pContext = nullptr;

}  // namespace

CTransferContext::CTransferContext() {
    m_hDownloadInstallEvent.Reset(CreateEventW(nullptr, FALSE, TRUE, L"DOWNLOADINSTALL"));
    g_pContext = this;
}

CTransferContext::~CTransferContext() {
    if (g_pContext == this) g_pContext = nullptr;
}

CTransferContext& TransferContext() {
    return *g_pContext;
}
