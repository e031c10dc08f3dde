// Where the process looks for libraries: never in the current folder, which may be a download
// folder or any folder a user can write to (a planted library would run with the program's
// administrator rights).
#pragma once

#include <windows.h>

// Restricts the search of every later load to the system folder and the program's own folder
// and takes the current folder out of it. Call once, at the very start. False when the system
// cannot restrict the default search (older systems without the update); the current folder is
// still taken out then.
bool RestrictLibrarySearch();

// Loads the library at the full path pszPath; the libraries it imports are looked for beside it
// and in the system folder only. Null on failure (GetLastError as the loader left it).
HMODULE LoadLibraryBeside(const wchar_t* pszPath);
