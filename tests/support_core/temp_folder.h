#pragma once
// Temporary folders and raw file bytes for the tests.
#include <filesystem>
#include <string>

#include <windows.h>

#include "tests/common/temp_folder.h"

#include <fstream>
#include <iterator>
#include <vector>

// Raw file bytes, bypassing the streams under test.
inline std::vector<unsigned char> ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::wstring& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
