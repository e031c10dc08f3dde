#include "ui/UiContext.h"

namespace {

// The context the layer's code uses: the last one constructed, until it is destroyed.
CUiContext* g_pContext = nullptr;

}  // namespace

CUiContext::CUiContext() {
    g_pContext = this;
}

CUiContext::~CUiContext() {
    if (g_pContext == this) g_pContext = nullptr;
}

CUiContext& UiContext() {
    return *g_pContext;
}

BOOL HasUiContext() { return g_pContext != nullptr; }
