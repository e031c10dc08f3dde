#include "scanner/ScannerContext.h"

namespace {

// The context the layer's code uses: the last one constructed, until it is destroyed.
CScannerContext* g_pContext = nullptr;

}  // namespace

CScannerContext::CScannerContext() {
    g_pContext = this;
}

CScannerContext::~CScannerContext() {
    if (g_pContext == this) g_pContext = nullptr;
}

CScannerContext& ScannerContext() {
    return *g_pContext;
}
