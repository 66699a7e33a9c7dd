#pragma once
// One line from the workstation to the bus: the adapter on the line, the
// device side's frame reader, echo, the "S"/"R" acknowledgement and the
// HART preamble. A front-end feeds it the bytes it reads and writes out what
// it hands back.

#include "LineAdapter.h"
#include "RequestReader.h"
#include "SimBus.h"

#include <functional>
#include <memory>
#include <string>

namespace plova::sim {

enum class TPortType { Serial, Can, CanBracket, I2c, Spi, Hart };

// "serial", "can", "can-bracket", "i2c", "spi", "hart"; false for another name.
bool ParsePortType(const std::string& name, TPortType& type);

struct TLinkOptions {
  TPortType PortType = TPortType::Serial;
  bool Echo = false;
  int I2cAddress = 0x48;
};

class TDeviceLink {
public:
  TDeviceLink(TSimBus& bus, const TLinkOptions& options);

  // Bytes for the workstation.
  std::function<void(const std::vector<uint8_t>&)> OnWire;

  void FromWire(const uint8_t* bytes, size_t count);
  // The link was closed by a cut fault while handling the last bytes.
  bool CutRequested() const { return FCut; }
  // A fresh line: a new client, or the link back after a cut.
  void Reset();

private:
  void DeviceBytes(const std::vector<uint8_t>& bytes);

  TSimBus& FBus;
  TLinkOptions FOptions;
  std::unique_ptr<TLineAdapter> FAdapter;
  TRequestReader FReader;
  bool FCut = false;
};

} // namespace plova::sim
