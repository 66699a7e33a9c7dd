/*
 * Computes MD5 digests incrementally. Update gathers input into 64-byte blocks and hands each full
 * block to Transform, which mixes it into the four-word FState. Final pads the message with its
 * bit length and reads FState out as 16 bytes. Md5Digest and Md5Hex wrap one Update and Final over
 * a whole string, and Md5DigestToHex gives lower-case hex.
 */
#include "base/Md5.h"

#include <algorithm>
#include <cstring>

namespace plova {

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// kShifts holds only values from 4 to 23, so neither shift reaches 32 and both stay defined.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

TMd5::TMd5() { Reset(); }

void TMd5::Reset() {
  FState[0] = 0x67452301;
  FState[1] = 0xefcdab89;
  FState[2] = 0x98badcfe;
  FState[3] = 0x10325476;
  FBitCount = 0;
  FBufferLen = 0;
}

void TMd5::Transform(const uint8_t* block) {
  uint32_t m[16];
  // Message words are read little-endian: the bytes 01 02 03 04 give 0x04030201.
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3];
  // Each of the 64 steps picks its mixing function and message word by its quarter; the four
  // variables rotate so that the new value always lands in b.
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t next = b + RotateLeft(a + f + kSines[i] + m[g], kShifts[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  FState[0] += a;
  FState[1] += b;
  FState[2] += c;
  FState[3] += d;
}

void TMd5::Update(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // The bit count grows before any buffering, so Final counts every byte passed in, whatever the
  // block boundaries.
  FBitCount += uint64_t(size) * 8;
  if (FBufferLen > 0) {
    size_t take = std::min(size, 64 - FBufferLen);
    std::memcpy(FBuffer + FBufferLen, p, take);
    FBufferLen += take;
    p += take;
    size -= take;
    if (FBufferLen < 64) return;
    Transform(FBuffer);
    FBufferLen = 0;
  }
  for (; size >= 64; p += 64, size -= 64) Transform(p);
  if (size > 0) {
    std::memcpy(FBuffer, p, size);
    FBufferLen = size;
  }
}

TMd5Digest TMd5::Final() {
  // Padding: a single 1 bit, zeros up to 56 mod 64, then the message length
  // in bits, little-endian.
  uint64_t bits = FBitCount;
  uint8_t pad[72] = {0x80};
  // Worked example: 10 buffered bytes give padLen 46, and 10 + 46 + 8 = 64; 60 buffered bytes give
  // padLen 60, and 60 + 60 + 8 = 128. At most 64 + 8 = 72 bytes are needed, the size of pad.
  size_t padLen = (FBufferLen < 56) ? 56 - FBufferLen : 120 - FBufferLen;
  // bits was read before this Update adds the padding to FBitCount, so the stored length counts
  // only the message.
  for (int i = 0; i < 8; ++i) pad[padLen + i] = static_cast<uint8_t>(bits >> (8 * i));
  Update(pad, padLen + 8);
  TMd5Digest digest;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<uint8_t>(FState[i] >> (8 * j));
  return digest;
}

TMd5Digest Md5Digest(std::string_view data) {
  TMd5 md5;
  md5.Update(data);
  return md5.Final();
}

std::string Md5DigestToHex(const TMd5Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(32);
  for (uint8_t b : digest) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

std::string Md5Hex(std::string_view data) { return Md5DigestToHex(Md5Digest(data)); }

} // namespace plova
