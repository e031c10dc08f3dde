/*
 * Constructs the catalogue context, which makes itself current through m_current, and returns the
 * current context.
 */
#include "catalogue/CatalogueContext.h"

#include "setupmgr/WndFunc.h"

CCatalogueContext::CCatalogueContext() : m_current(this) {}

CCatalogueContext::~CCatalogueContext() = default;

CCatalogueContext& CatalogueContext() {
    return CCurrentInstance<CCatalogueContext>::Get();
}
