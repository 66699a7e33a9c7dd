/*
 * Filesystem and byte helpers shared by the tests. TempDir and the folder lookups take their roots
 * from environment variables, falling back to the system temporary folder or to build-time macros.
 * L1 and LittleEndianDouble turn test literals and stored bytes into the values the code under
 * test uses.
 */
#include "common/TestHelpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace plova::test {

namespace fs = std::filesystem;

fs::path TempDir(const std::string& name) {
  const char* root = std::getenv("PLOVA_TEST_TMP");
  fs::path dir = fs::path(root ? root : fs::temp_directory_path().string()) / name;
  // Each call empties the folder, so leftovers from an earlier run with the same name cannot leak
  // into a test.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path SourceDir() {
  const char* s = std::getenv("PLOVA_SOURCE_DIR");
  return s ? fs::path(s) : fs::path(PLOVA_SOURCE_DIR_BUILTIN);
}

fs::path BinaryDir() {
  const char* s = std::getenv("PLOVA_BINARY_DIR");
  return s ? fs::path(s) : fs::path(PLOVA_BINARY_DIR_BUILTIN);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  // The extra parentheses stop this line from being parsed as a function declaration.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
  // A failed open also leaves the stream failed, so that case throws here as well.
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string L1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // Handles two-byte sequences only: C3 A4 gives (3 << 6) | 0x24 = 0xE4. Lead bytes from C4 up
      // give more than 0xFF and throw, as do longer sequences and a lead byte at the very end.
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      if (cp > 0xFF) throw std::runtime_error("not Latin-1");
      out += static_cast<char>(cp);
      ++i;
    } else {
      throw std::runtime_error("not Latin-1");
    }
  }
  return out;
}

std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator has no set order, so the names are sorted.
  std::sort(names.begin(), names.end());
  return names;
}

double LittleEndianDouble(const std::string& data, size_t at) {
  uint64_t bits = 0;
  // Bytes at+7 down to at are shifted in, so the byte at `at` ends up lowest; data.at throws past
  // the end.
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | static_cast<unsigned char>(data.at(at + static_cast<size_t>(k)));
  double x;
  std::memcpy(&x, &bits, 8);
  return x;
}

} // namespace plova::test
