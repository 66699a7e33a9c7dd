/*
 * Checks the MD5 and CRC-32 helpers against fixed digests, and checks that feeding data in pieces
 * gives the same result as hashing it whole. The MD5 tests compare the hex text from Md5Hex with a
 * TMd5 object fed through Update and then Final. The CRC test chains Crc32Init, the update
 * functions and Crc32Final.
 */
#include "base/Crc32.h"
#include "base/Md5.h"

#include <gtest/gtest.h>

#include <string>

using namespace plova;

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The quoted input is printed on failure, so the empty case can still be told apart.
  for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, PiecewiseUpdateEqualsWholeAcrossBlockBorders) {
  // Lengths around the 56- and 64-byte padding borders, fed in uneven pieces
  // and including bytes above 0x7F.
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
    std::string data;
    // Each byte is i*37+11 mod 256, so the text is not uniform and holds high bytes; for example,
    // i=4 gives 159 (0x9F).
    for (size_t i = 0; i < len; ++i) data += static_cast<char>((i * 37 + 11) & 0xFF);
    TMd5 md5;
    // Piece sizes run 1, 3, 7, 15, 31, 63 and so on. For len 64 the first five pieces cover 57
    // bytes, and substr clamps the sixth to the 7 bytes that remain.
    for (size_t pos = 0, piece = 1; pos < len; pos += piece, piece = piece * 2 + 1)
      md5.Update(std::string_view(data).substr(pos, piece));
    TMd5Digest whole = Md5Digest(data);
    EXPECT_EQ(md5.Final(), whole) << len;
    // Ties the digest-to-hex conversion to the direct hex function on the same data.
    EXPECT_EQ(Md5DigestToHex(whole), Md5Hex(data));
  }
}

TEST(Crc32, CheckValuesAndPiecewiseUpdate) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("abc"), 0x352441C2u);
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32(std::string(32, '\xFF')), 0xFF6CAB0Bu);
  // Byte by byte and in uneven pieces gives the same running value.
  const std::string data = "The quick brown fox jumps over the lazy dog";
  // The running value only becomes the CRC after Crc32Final, so both running values are compared
  // only after that call.
  uint32_t bytewise = Crc32Init();
  for (char c : data) bytewise = Crc32UpdateByte(bytewise, static_cast<uint8_t>(c));
  uint32_t pieces = Crc32UpdateBuffer(Crc32Init(), data.substr(0, 5));
  // The second piece uses the pointer-and-length overload from offset 5, so both overloads must
  // continue the same running value.
  pieces = Crc32UpdateBuffer(pieces, data.data() + 5, data.size() - 5);
  EXPECT_EQ(Crc32Final(bytewise), 0x414FA339u);
  EXPECT_EQ(Crc32Final(pieces), 0x414FA339u);
}
