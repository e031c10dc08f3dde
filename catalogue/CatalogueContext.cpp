#include "catalogue/CatalogueContext.h"

#include "setupmgr/WndFunc.h"

namespace {

// The context the layer's code uses: the last one constructed, until it is destroyed.
CCatalogueContext* g_pContext = nullptr;

}  // namespace

CCatalogueContext::CCatalogueContext() {
    g_pContext = this;
}

CCatalogueContext::~CCatalogueContext() {
    if (g_pContext == this) g_pContext = nullptr;
}

CCatalogueContext& CatalogueContext() {
    return *g_pContext;
}
