// CLogPosition: a place in the main log, to read what was appended after it, also when the
// log was rotated since (renamed to Dralvex.log.1, with a new Dralvex.log begun).
#pragma once

#include <windows.h>

#include <string>

class CLogPosition {
public:
    // The log's present end.
    CLogPosition();
    // The bytes appended since (UTF-8 lines). After a rotation: the rest of the renamed file,
    // then the new one; after more than one, only the present file.
    std::string BytesSince() const;

private:
    BY_HANDLE_FILE_INFORMATION m_file = {};
    bool m_bExisted = false;
};
