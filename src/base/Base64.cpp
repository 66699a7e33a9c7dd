/*
 * Encodes and decodes Base64 by table lookup. The encoder pads the input with zero bytes, packs
 * each 3 bytes into 24 bits, emits four 6-bit alphabet indices, and then overwrites one trailing
 * character per added byte with '='. The decoder maps every character through a table built at
 * compile time that marks invalid characters and '=' separately, then drops the bytes that stand
 * for padding.
 */
#include "base/Base64.h"

#include "base/Errors.h"

#include <array>

namespace plova {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kInvalid = -1;
constexpr int kPad = -2;

constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> t{};
  for (int& v : t) v = kInvalid;
  // Every byte outside the 64 alphabet characters and '=' stays kInvalid, so the standard
  // alphabet's '+' and '/' are rejected.
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  t['='] = kPad;
  return t;
}
constexpr std::array<int, 256> kDecode = MakeDecodeTable();

} // namespace

std::string StrToBase64(std::string_view bytes) {
  std::string data(bytes);
  size_t padding = 0;
  // Example: 4 input bytes get 2 zero bytes to make 6, which encode as 8 characters, the last 2 of
  // which become '='.
  while (data.size() < 3 || data.size() % 3 != 0) {
    data += '\0';
    ++padding;
  }
  std::string out;
  out.reserve(data.size() / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16 | static_cast<unsigned char>(data[i + 1]) << 8 |
                 static_cast<unsigned char>(data[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  out.replace(out.size() - padding, padding, padding, '=');
  return out;
}

std::string Base64ToStr(std::string_view text) {
  if (text.size() <= 3 || text.size() % 4 != 0) throw EOvraError("Base64ToStr: illegal input length!");
  size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // Example: "QQ==" has a decodedSize of 3 and a padding of 2, so 1 byte remains after the resize.
  // "====" fails because its padding of 4 is above 3.
  size_t decodedSize = text.size() / 4 * 3;
  if (padding > 3 || padding > decodedSize) throw EOvraError("Base64ToStr: illegal padding!");
  std::string out;
  out.reserve(decodedSize);
  const size_t dataEnd = text.size() - padding;
  for (size_t i = 0; i < text.size(); i += 4) {
    unsigned v = 0;
    for (size_t j = i; j < i + 4; ++j) {
      int d = kDecode[static_cast<unsigned char>(text[j])];
      // '=' inside the data part, before the trailing run, is rejected; '=' in the trailing run
      // passes.
      if (d == kPad && j < dataEnd) throw EOvraError("Base64ToStr: illegal padding!");
      if (d == kInvalid) throw EOvraError("Base64ToStr: illegal character!");
      // Padding only stands in bytes that are dropped below.
      v = v << 6 | static_cast<unsigned>(d < 0 ? 0 : d);
    }
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
  }
  out.resize(decodedSize - padding);
  return out;
}

} // namespace plova
