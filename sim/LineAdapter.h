#pragma once
// What sits between the workstation's serial line and the device: a plain
// wire, or an emulated CAN, I2C or SPI adapter that turns adapter commands
// into the byte stream the device sees, and the device's bytes back into the
// adapter's replies.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plova::sim {

class TLineAdapter {
public:
  virtual ~TLineAdapter() = default;

  // Bytes that reach the device, and bytes the adapter sends to the workstation.
  std::function<void(const std::vector<uint8_t>&)> OnDeviceBytes;
  std::function<void(const std::vector<uint8_t>&)> OnWire;

  // Bytes the workstation wrote on the serial line.
  virtual void FromWire(const uint8_t* bytes, size_t count) = 0;
  // Bytes the device sends towards the workstation.
  virtual void FromDevice(const std::vector<uint8_t>& bytes) = 0;
  // A new client on the line: forget half-parsed commands and pending bytes.
  virtual void Reset() = 0;

protected:
  void ToDevice(const std::vector<uint8_t>& b) {
    if (OnDeviceBytes && !b.empty()) OnDeviceBytes(b);
  }
  void ToWire(const std::string& s) {
    if (OnWire && !s.empty()) OnWire(std::vector<uint8_t>(s.begin(), s.end()));
  }
  void ToWire(const std::vector<uint8_t>& b) {
    if (OnWire && !b.empty()) OnWire(b);
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  static std::string Hex(uint32_t v, int digits, bool upper) {
    static const char* lower = "0123456789abcdef";
    static const char* upperDigits = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = (upper ? upperDigits : lower)[v & 15];
    return s;
  }
};

// A plain serial line: bytes pass through unchanged.
class TWireAdapter : public TLineAdapter {
public:
  void FromWire(const uint8_t* bytes, size_t count) override {
    ToDevice(std::vector<uint8_t>(bytes, bytes + count));
  }
  void FromDevice(const std::vector<uint8_t>& bytes) override { ToWire(bytes); }
  void Reset() override {}
};

} // namespace plova::sim
