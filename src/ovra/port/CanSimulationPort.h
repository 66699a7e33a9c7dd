#pragma once
// CAN through a bracket-text bridge: frames "[S<len>:<id4>:<data>]" and
// "[E<len>:<id8>:<data>]", hexadecimal written in lower case and read in
// either case; no adapter set-up and no adapter acknowledgement.

#include "ovra/port/CanPort.h"

namespace plova {

class TOvraV24CanSimulationPort : public TOvraV24CanPort {
public:
  bool Open(const std::string& path, int inQueueSize = 16384, int outQueueSize = 1024) override;
  int Write(const uint8_t* buf, int count) override;
  // Raises "Read Buffer Overflow" when fewer bytes wait than asked for.
  int Read(uint8_t* buf, int count) override;
  std::string LastFrameText() override;
  bool StartBridge() override;

  // The bracket text of one frame.
  static std::string FrameText(bool extended, uint32_t id, const std::vector<uint8_t>& data);

protected:
  bool StartsFrame(char c) const override { return c == '['; }
  bool EndsFrame(char c) const override { return c == ']'; }
  TCanFrame ParseFrame(const std::string& text) override;
  void Acknowledge() override;

private:
  bool WriteData(const std::string& data);
  bool ReadRing(const std::string& expected, int ms);
};

} // namespace plova
