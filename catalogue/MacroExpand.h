// Expansion of the macros that setup commands and the request-form page may contain:
// "%DOWNLOAD%", "%INSTDIR%" and "%LANGPARA" + two characters + "%", whose value is read
// from a settings file for the system's message language.
#pragma once

#include "fw/String.h"

#include <windows.h>

// A replacement value may bring further macros, expanded in later rounds; a value that
// brings back a macro it replaced would repeat without end, so expansion gives up after
// this many replacements.
constexpr int MACRO_MAX_ROUNDS = 64;
// A value that brings its own macro twice doubles the text each round: a longer text than
// any command line can be is given up as well.
constexpr int MACRO_MAX_LENGTH = 32767;

struct MacroValues {
    CString strDownloadFolder;  // "%DOWNLOAD%"
    CString strInstallFolder;   // "%INSTDIR%"
    CString strIniFile;         // the settings file holding the LANGPARA sections
    WORD wLanguage = 0;         // the key read in a LANGPARA section, written "%04x"
};

// Expands the macros of strText in place. FALSE, with strText unchanged, when a LANGPARA
// macro has neither a value for the language nor a "Default" value, or when the expansion
// does not end within MACRO_MAX_ROUNDS replacements or grows beyond MACRO_MAX_LENGTH.
BOOL ExpandMacroText(const MacroValues& values, CString& strText);
