/*
 * Reads little-endian numbers, texts and byte runs from an answer payload, advancing FPos after
 * each. Every required read first calls Need, which throws EOvraError naming the field, count and
 * offset, so nothing is read past the end. The Optional readers answer nullopt and leave the
 * position unchanged when too few bytes remain.
 */
#include "ovra/link/PayloadReader.h"

#include "base/Errors.h"

namespace plova {

void TOvraPayloadReader::Fail(const std::string& text) const { throw EOvraError(text); }

void TOvraPayloadReader::Need(size_t count, const char* field) const {
  if (count > Remaining())
    Fail(std::string("Answer too short for ") + field + " (" + std::to_string(count) + " bytes at offset " +
         std::to_string(FPos) + " of " + std::to_string(FData.size()) + ")");
}

uint8_t TOvraPayloadReader::U8(const char* field) {
  Need(1, field);
  return FData[FPos++];
}

uint16_t TOvraPayloadReader::U16(const char* field) {
  Need(2, field);
  // Example: bytes 0x34, 0x12 give 0x1234.
  uint16_t v = static_cast<uint16_t>(FData[FPos] | FData[FPos + 1] << 8);
  FPos += 2;
  return v;
}

uint32_t TOvraPayloadReader::U32(const char* field) {
  Need(4, field);
  uint32_t v = 0;
  // Built from the highest byte down: bytes 01 02 03 04 give 0x04030201.
  for (int i = 3; i >= 0; --i) v = v << 8 | FData[FPos + static_cast<size_t>(i)];
  FPos += 4;
  return v;
}

std::string TOvraPayloadReader::Text(size_t count, const char* field) {
  Need(count, field);
  std::string s(FData.begin() + static_cast<std::ptrdiff_t>(FPos),
                FData.begin() + static_cast<std::ptrdiff_t>(FPos + count));
  FPos += count;
  return s;
}

std::vector<uint8_t> TOvraPayloadReader::Bytes(size_t count, const char* field) {
  Need(count, field);
  std::vector<uint8_t> b(FData.begin() + static_cast<std::ptrdiff_t>(FPos),
                         FData.begin() + static_cast<std::ptrdiff_t>(FPos + count));
  FPos += count;
  return b;
}

std::optional<uint16_t> TOvraPayloadReader::OptionalU16() {
  if (Remaining() < 2) return std::nullopt;
  // The empty field name is never shown, since enough bytes were checked.
  return U16("");
}

std::optional<uint32_t> TOvraPayloadReader::OptionalU32() {
  if (Remaining() < 4) return std::nullopt;
  return U32("");
}

std::optional<std::string> TOvraPayloadReader::OptionalCountedText() {
  if (Remaining() < 2) return std::nullopt;
  // A two-byte little-endian length precedes the text. Both checks come before advancing, so a
  // cut-off text leaves the position at its length. Example: 03 00 'a' 'b' 'c' gives "abc".
  size_t n = static_cast<size_t>(FData[FPos] | FData[FPos + 1] << 8);
  if (Remaining() < 2 + n) return std::nullopt;
  FPos += 2;
  return Text(n, "");
}

} // namespace plova
