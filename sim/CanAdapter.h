#pragma once
// The CAN side shared by the two CAN adapter emulations: the device receives
// on identifier 0 and sends on identifier 1 (the workstation's transmit and
// receive identifiers), in frames of at most 8 bytes, and both sides
// acknowledge every data frame with an empty frame before the next one may
// follow.

#include "LineAdapter.h"

#include <deque>

namespace plova::sim {

class TCanAdapter : public TLineAdapter {
public:
  void FromDevice(const std::vector<uint8_t>& bytes) override;
  void Reset() override;

protected:
  static constexpr uint32_t DeviceReceiveId = 0;
  static constexpr uint32_t DeviceTransmitId = 1;

  // One frame as the adapter writes it to the workstation.
  virtual std::string FormatFrame(uint32_t id, const std::vector<uint8_t>& data) const = 0;
  // A frame the workstation sent on the bus.
  void HostFrame(uint32_t id, const std::vector<uint8_t>& data);

private:
  void SendNext();

  std::deque<uint8_t> FOut;
  bool FAwaitingAck = false;
};

} // namespace plova::sim
