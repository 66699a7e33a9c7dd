#pragma once
// CRC-32 of ISO-HDLC / IEEE 802.3 (reflected polynomial 0xEDB88320, initial
// value 0xFFFFFFFF, final complement), as files and firmware images carry it.
// A running value allows data that arrives in pieces:
//   uint32_t crc = Crc32Init(); crc = Crc32UpdateBuffer(crc, …); … Crc32Final(crc)

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plova {

constexpr uint32_t Crc32Init() { return 0xFFFFFFFFu; }
uint32_t Crc32UpdateByte(uint32_t crc, uint8_t byte);
uint32_t Crc32UpdateBuffer(uint32_t crc, const void* data, size_t size);
inline uint32_t Crc32UpdateBuffer(uint32_t crc, std::string_view data) {
  return Crc32UpdateBuffer(crc, data.data(), data.size());
}
constexpr uint32_t Crc32Final(uint32_t crc) { return ~crc; }

// The CRC of one whole block.
inline uint32_t Crc32(std::string_view data) { return Crc32Final(Crc32UpdateBuffer(Crc32Init(), data)); }

} // namespace plova
