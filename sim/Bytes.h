#pragma once
// The little-endian fields and blank-padded texts of the simulator's
// answers, read and written the way a device does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plova::sim {

inline void PutU16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// s in a field of width bytes, cut or padded with blanks.
inline void PutText(std::vector<uint8_t>& b, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : ' '));
}

// Callers check the length first.
inline uint16_t U16At(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

inline uint32_t U32At(const std::vector<uint8_t>& d, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(d[at + i]) << (8 * i);
  return v;
}

} // namespace plova::sim
