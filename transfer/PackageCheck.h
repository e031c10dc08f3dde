// Whether a downloaded package is the file that the catalogue published: its size (when the
// catalogue gives one) and its SHA-256 (when the catalogue gives one). A package that is not
// is never installed.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/String.h"

#include <windows.h>

enum class PackageCheck { Intact, WrongSize, WrongDigest };

// Compares the file strPath with item's catalogue size and digest; strDigest is the digest
// computed while the file was written (ignored when the item has none). Logs every mismatch
// with both values, and a digest that matches.
PackageCheck CheckPackage(const CUpdateInfo& item, const CString& strPath, const CString& strDigest);

// True when a server's announced size contradicts the catalogue's (both known): the transfer
// that follows it cannot give the published file. Logged with both sizes.
bool IsAnnouncedSizeWrong(const CUpdateInfo& item, LONGLONG nAnnounced);

// Deletes a package that must not be installed, with its resume record, so that nothing
// continues it later.
void DiscardPackage(const CString& strPath);
