#pragma once
// A LAWICEL CAN232/CANUSB adapter: ASCII commands ended by CR. "C" closes
// and "O" opens the CAN channel, "Sn" selects the bit rate (only while
// closed), "tiiildd…" / "Tiiiiiiiildd…" send a frame and are acknowledged
// with "z" / "Z" and CR; a refused command answers BEL. Received frames come
// as "tiiildd…" and CR.

#include "CanAdapter.h"

namespace plova::sim {

class TLawicelAdapter : public TCanAdapter {
public:
  void FromWire(const uint8_t* bytes, size_t count) override;
  void Reset() override;

protected:
  std::string FormatFrame(uint32_t id, const std::vector<uint8_t>& data) const override;

private:
  void Command(const std::string& cmd);
  bool ParseFrame(const std::string& cmd, uint32_t& id, std::vector<uint8_t>& data) const;

  std::string FLine;
  bool FOpen = false;
};

} // namespace plova::sim
