#pragma once
// Test helpers for the sensor services: information memories built field by
// field, and a scripted device on the in-memory port that answers the
// sensor messages from them.

#include "ovra/ScriptedPort.h"

#include "base/DataUtils.h"
#include "ovra/link/V24Connector.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plova::test {

struct TChannelFields {
  int32_t Low = 0;
  int32_t High = 1000;
  int16_t Digit1 = 0;
  int16_t Digit2 = 0;
  std::string Name = "Temp";
  std::string Unit = "degC";
  uint8_t Decimals = 1;
  uint8_t DataSize = 2;
};

// A 1056-byte information memory.
class TInfoImage {
public:
  TBytes Bytes = TBytes(1056, 0);

  TInfoImage& Header(uint8_t cls, int32_t part = 4711, int32_t serial = 1234, const std::string& prefix = "    ",
                     uint8_t t = 1, uint8_t v = 2, uint8_t e = 3) {
    Bytes[0] = cls;
    Bytes[1] = t;
    Bytes[2] = v;
    Bytes[3] = e;
    SetInteger(part, Bytes, 4);
    SetInteger(serial, Bytes, 8);
    SetText(prefix, Bytes, 12, 4);
    return *this;
  }
  TInfoImage& Smart(uint8_t function, uint8_t a, uint8_t b, uint32_t active, uint32_t minMask = 0,
                    uint32_t maxMask = 0) {
    Bytes[16] = function;
    Bytes[17] = a;
    Bytes[19] = b;
    SetLongWord(active, Bytes, 20);
    SetLongWord(minMask, Bytes, 24);
    SetLongWord(maxMask, Bytes, 28);
    return *this;
  }
  TInfoImage& Channel(const TChannelFields& c) {
    size_t at = 32 + 32 * size_t(Bytes[18]++);
    SetInteger(c.Low, Bytes, at);
    SetInteger(c.High, Bytes, at + 4);
    SetSmallInt(c.Digit1, Bytes, at + 8);
    SetSmallInt(c.Digit2, Bytes, at + 10);
    SetText(c.Name, Bytes, at + 12, 10);
    SetText(c.Unit, Bytes, at + 22, 8);
    Bytes[at + 30] = c.Decimals;
    Bytes[at + 31] = c.DataSize;
    return *this;
  }
  TInfoImage& RangeDevice(uint16_t cal1, uint16_t cal2, uint32_t calDate, uint32_t recalDate, uint8_t standard,
                          uint16_t linearisation = 0) {
    SetWord(cal1, Bytes, 16);
    SetWord(cal2, Bytes, 18);
    SetLongWord(calDate, Bytes, 20);
    SetLongWord(recalDate, Bytes, 24);
    Bytes[29] = standard;
    SetWord(linearisation, Bytes, 32);
    for (int i = 0; i < 7; ++i) SetWord(uint16_t(10 + i), Bytes, 34 + 2 * size_t(i));
    return *this;
  }
  TInfoImage& Range(int32_t low, int32_t high, const std::string& unit, uint8_t decimals) {
    size_t at = 48 + 16 * size_t(Bytes[28]++);
    SetInteger(low, Bytes, at);
    SetInteger(high, Bytes, at + 4);
    SetText(unit, Bytes, at + 8, 7);
    Bytes[at + 15] = decimals;
    return *this;
  }
  int Channels() const { return Bytes[0] == 2 ? Bytes[18] : 1; }
  // The block the remote master sends: header, device block, the table,
  // u16 length and the feature text.
  TBytes Block(const std::string& featureText = "") const {
    TBytes b(Bytes.begin(), Bytes.begin() + 32 + 32 * Channels());
    b.push_back(uint8_t(featureText.size()));
    b.push_back(uint8_t(featureText.size() >> 8));
    b.insert(b.end(), featureText.begin(), featureText.end());
    return b;
  }
};

// A device on the scripted port: one answer function per message number,
// taking the request data.
class TSensorDevice {
public:
  using THandler = std::function<TBytes(const TBytes& data)>;
  std::map<int, THandler> Handlers;

  TSensorDevice() {
    auto port = std::make_unique<TScriptedPort>();
    Port = port.get();
    Conn.SetPort(std::move(port));
    Conn.OpenPort("/dev/ttyScripted", 115200);
    // An unanswered request is part of some cases; keep its wait short.
    Conn.SetByteTimeout(40);
    Port->Responder = [this](const TBytes& w) -> TBytes {
      if (w.size() < 6 || w[0] != 0x02) return {};
      auto h = Handlers.find(w[3]);
      if (h == Handlers.end()) return {};
      return MakeFrame('*', w[3], h->second(FrameData(w)));
    };
  }

  // Message 2 from the image (3-byte and 2-byte requests), message 15 from
  // the feature lines (an empty answer past their end).
  void ServeInfo(const TBytes* image, std::vector<std::string> featureLines = {}) {
    Handlers[2] = [image](const TBytes& d) {
      size_t start = size_t(d[0] | d[1] << 8);
      size_t count = d.size() >= 3 ? d[2] : 16;
      return TBytes(image->begin() + long(start), image->begin() + long(start + count));
    };
    Handlers[15] = [lines = std::move(featureLines)](const TBytes& d) {
      return d[0] < lines.size() ? TBytes(lines[d[0]].begin(), lines[d[0]].end()) : TBytes{};
    };
  }

  // The data of the requests of one message number, in order.
  std::vector<TBytes> Requests(uint8_t number) const {
    std::vector<TBytes> r;
    for (auto& f : Port->Frames())
      if (f[3] == number) r.push_back(FrameData(f));
    return r;
  }

  TOvraV24Connector Conn;
  TScriptedPort* Port = nullptr;
};

// The message of the EOvraError f raises, or "(no error)".
template <class F> std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace plova::test
