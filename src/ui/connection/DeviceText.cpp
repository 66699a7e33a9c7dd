/*
 * Turns each byte of 8-bit link text into one character: bytes 0x80 to 0x9F go through the
 * 32-entry table, and every other byte becomes the character with the same code.
 */
#include "ui/connection/DeviceText.h"

namespace plova {

namespace {

// 0x80 … 0x9F; 0x0020 where the code page assigns nothing.
const char16_t kHighControls[32] = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0020, 0x017D, 0x0020, 0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178};

} // namespace

QString DeviceTextToQString(const std::string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char c : text) {
    // Casting first keeps bytes from 0x80 up positive, so 0x85 reads kHighControls[5] and 0x41
    // becomes U+0041.
    auto b = static_cast<unsigned char>(c);
    out += b >= 0x80 && b <= 0x9F ? QChar(kHighControls[b - 0x80]) : QChar(b);
  }
  return out;
}

} // namespace plova
