/*
 * Each context registers itself through m_current; ScannerContext() returns that instance.
 */
#include "scanner/ScannerContext.h"

CScannerContext::CScannerContext() : m_current(this) {}

CScannerContext::~CScannerContext() = default;

CScannerContext& ScannerContext() {
    return CCurrentInstance<CScannerContext>::Get();
}
