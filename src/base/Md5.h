#pragma once
// MD5 message digest (RFC 1321). Used to verify firmware images and to key
// scrambled files; it is not used for anything that needs collision
// resistance.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plova {

using TMd5Digest = std::array<uint8_t, 16>;

// Incremental form, for data that arrives in pieces (file blocks, packets).
class TMd5 {
public:
  TMd5();
  void Update(const void* data, size_t size);
  void Update(std::string_view data) { Update(data.data(), data.size()); }
  // Ends the computation; the object must be Reset before it is used again.
  TMd5Digest Final();
  void Reset();

private:
  void Transform(const uint8_t* block);

  uint32_t FState[4];
  uint64_t FBitCount = 0;
  uint8_t FBuffer[64];
  size_t FBufferLen = 0;
};

// Raw 16-byte digest of data.
TMd5Digest Md5Digest(std::string_view data);
// The digest as 32 lower-case hex digits.
std::string Md5Hex(std::string_view data);
std::string Md5DigestToHex(const TMd5Digest& digest);

} // namespace plova
