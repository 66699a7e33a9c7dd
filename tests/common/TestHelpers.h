#pragma once
// Shared helpers of the tests.

#include <filesystem>
#include <string>
#include <vector>

namespace plova::test {

// A fresh empty folder inside the test's private temporary folder.
std::filesystem::path TempDir(const std::string& name);

// The repository's root (PLOVA_SOURCE_DIR) and the build tree (PLOVA_BINARY_DIR).
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

// Whole-file helpers for fixtures.
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& data);

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir);

// The little-endian IEEE double at byte `at` of data (throws past its end).
double LittleEndianDouble(const std::string& data, size_t at);

// UTF-8 → Latin-1 for readable test literals (characters above U+00FF are an error).
std::string L1(const std::string& utf8);

} // namespace plova::test
