#pragma once
// A reader over one device answer that never reads past its end: every
// field is checked against the bytes left before it is read. A required
// field that does not fit raises EOvraError("Answer too short for <field>
// …"); an optional trailing field that does not fit completely reads as
// absent.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plova {

class TOvraPayloadReader {
public:
  explicit TOvraPayloadReader(const std::vector<uint8_t>& data) : FData(data) {}

  size_t Position() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos >= FData.size(); }

  uint8_t U8(const char* field);
  uint16_t U16(const char* field);
  uint32_t U32(const char* field);
  std::string Text(size_t count, const char* field);
  std::vector<uint8_t> Bytes(size_t count, const char* field);

  std::optional<uint16_t> OptionalU16();
  std::optional<uint32_t> OptionalU32();
  // A u16 length followed by that many characters, both complete, or nothing.
  std::optional<std::string> OptionalCountedText();

  [[noreturn]] void Fail(const std::string& text) const;

private:
  void Need(size_t count, const char* field) const;

  const std::vector<uint8_t>& FData;
  size_t FPos = 0;
};

} // namespace plova
