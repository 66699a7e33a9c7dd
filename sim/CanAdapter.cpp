/*
 * Sends the device's output to the workstation in chunks of up to 8 bytes, with one unacknowledged
 * frame at a time. An empty host frame on the receive id releases the next chunk. A host data
 * frame is acknowledged at once and handed to the device.
 */
#include "CanAdapter.h"

namespace plova::sim {

void TCanAdapter::Reset() {
  FOut.clear();
  FAwaitingAck = false;
}

void TCanAdapter::FromDevice(const std::vector<uint8_t>& bytes) {
  FOut.insert(FOut.end(), bytes.begin(), bytes.end());
  if (!FAwaitingAck) SendNext();
}

void TCanAdapter::SendNext() {
  if (FOut.empty()) return;
  // Example: 20 queued bytes go out as frames of 8, 8 and 4, each only after the previous one is
  // acknowledged.
  size_t n = std::min<size_t>(8, FOut.size());
  std::vector<uint8_t> chunk(FOut.begin(), FOut.begin() + static_cast<std::ptrdiff_t>(n));
  FOut.erase(FOut.begin(), FOut.begin() + static_cast<std::ptrdiff_t>(n));
  FAwaitingAck = true;
  ToWire(FormatFrame(DeviceTransmitId, chunk));
}

void TCanAdapter::HostFrame(uint32_t id, const std::vector<uint8_t>& data) {
  if (id != DeviceReceiveId) return;  // meant for another node
  if (data.empty()) {
    if (FAwaitingAck) {
      FAwaitingAck = false;
      SendNext();
    }
    return;
  }
  // A new request abandons whatever was left of the previous answer.
  FOut.clear();
  FAwaitingAck = false;
  ToWire(FormatFrame(DeviceTransmitId, {}));
  ToDevice(data);
}

} // namespace plova::sim
