// The proxy credential prompt in transfer tests: the fixture server playing the system's
// proxy, and a second thread that answers the prompt and looks at the program's notice.
#pragma once

#include "tests/common/DialogProbe.h"

#include <windows.h>

// Makes sessions that take the system's proxy settings use the fixture server as their proxy,
// for the object's lifetime (through the environment's proxy variable, which WinINet reads
// when no proxy is configured in the registry).
class CProxyEnvironment {
public:
    explicit CProxyEnvironment(unsigned short nPort);
    ~CProxyEnvironment();
    CProxyEnvironment(const CProxyEnvironment&) = delete;
    CProxyEnvironment& operator=(const CProxyEnvironment&) = delete;
};

// What the test saw while the credential prompt was open.
struct PromptSeen {
    bool bPrompt = false;
    bool bNotice = false;
    RECT rcNotice = {};
    DialogTexts notice;
};

// Waits for the credential prompt of this process and answers it: with OK after typing the
// credential, or with Cancel when pszUser is null. Looks at the program's notice meanwhile.
PromptSeen AnswerProxyPrompt(const wchar_t* pszUser, const wchar_t* pszPassword);
