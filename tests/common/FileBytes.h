// A file's bytes read or written whole, for tests that compare downloaded files.
#pragma once

#include "fw/String.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadFileBytes(const CString& strPath) {
    std::ifstream file(std::filesystem::path(strPath.GetString()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const CString& strPath, const std::string& strBytes) {
    std::ofstream file(std::filesystem::path(strPath.GetString()), std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}
