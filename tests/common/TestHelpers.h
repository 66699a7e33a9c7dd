#pragma once
// Shared helpers of the tests.

#include <filesystem>
#include <string>

namespace plova::test {

// A fresh empty folder inside the test's private temporary folder.
std::filesystem::path TempDir(const std::string& name);

// The repository's root (PLOVA_SOURCE_DIR) and the build tree (PLOVA_BINARY_DIR).
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

// Whole-file helpers for fixtures.
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& data);

// UTF-8 → Latin-1 for readable test literals (characters above U+00FF are an error).
std::string L1(const std::string& utf8);

} // namespace plova::test
