#include "ui/UiContext.h"

CUiContext::CUiContext() : m_current(this) {}

CUiContext::~CUiContext() = default;

CUiContext& UiContext() {
    return CCurrentInstance<CUiContext>::Get();
}
