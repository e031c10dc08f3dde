// The proxy credential the user typed into the credential prompt during this run, so that one
// run asks once: each later request carries it from the start, and the prompt comes back only
// when the proxy refuses it. Kept in this process's memory only: never written to disk or to
// the log, and wiped when the process ends.
#pragma once

#include "fw/HttpFile.h"

// Takes the credential that the prompt left on the request, once the proxy accepted the
// request sent again with it (its answer was not 407).
void RememberProxyCredential(const CHttpFile& request);

// Gives a new request the remembered credential before it is sent; nothing when there is none.
void ApplyProxyCredential(CHttpFile& request);
