// The interface of a package's installation-check library: the exports Dralvex calls and
// the sizes of the buffers it hands them. ComfirmInstalledApp (CCatalogueContext) uses it.
#pragma once

#include <windows.h>

// Narrow strings in the system's ANSI code page.
using PFN_INSTALLCHECK = int(WINAPI*)(const char* pszVersion, const char* pszEmpty);
using PFN_INSTALLCHECKMSI = int(WINAPI*)(const char* pszVersion, const char* pszEmpty, const char* pszInstalledName);
using PFN_GETINSTALLVERSION = int(WINAPI*)(char* pBufferA, char* pBufferB);
using PFN_GETINSTALLVERSION2 = int(WINAPI*)(char* pBufferA, char* pBufferB, char* pVersionPrefix);

constexpr int CHECKDLL_BUFFER_SIZE = 512;        // buffers A and B
constexpr int CHECKDLL_PREFIX_SIZE = 8;          // the version prefix buffer
constexpr int CHECKDLL_PREFIX_LENGTH = 4;        // bytes of the version copied into it
constexpr int CHECKDLL_VERSION_QUERY_OK = 2;     // buffer B holds the installed version
