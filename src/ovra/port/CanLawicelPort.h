#pragma once
// CAN through a LAWICEL CAN232/CANUSB adapter: ASCII commands ended by CR;
// frames "tIIILDD…" (standard) and "TIIIIIIIILDD…" (extended).

#include "ovra/port/CanPort.h"

namespace plova {

class TOvraV24CanLawicelPort : public TOvraV24CanPort {
public:
  ~TOvraV24CanLawicelPort() override;
  bool Open(const std::string& path, int inQueueSize = 16384, int outQueueSize = 1024) override;
  // The line, then the adapter: close the channel, set the bit rate, open it.
  bool Init(int baudrate, int handshake) override;
  int Write(const uint8_t* buf, int count) override;
  void Close() override;
  std::string LastFrameText() override;
  bool StartBridge() override;

  // Adapter bit rates by index: 10, 20, 50, 100, 125, 250, 500, 800, 1000 kbit/s.
  static constexpr int kDefaultBitrateIndex = 5;

protected:
  bool StartsFrame(char c) const override { return c == 't' || c == 'T'; }
  bool EndsFrame(char c) const override { return c == '\r'; }
  TCanFrame ParseFrame(const std::string& text) override;
  void Acknowledge() override;

private:
  // Sends an adapter command and checks that it answered without BEL.
  bool Command(const std::string& text);
  // Reads the adapter's answer to a frame: "z"/"Z" then CR, or CR.
  bool ReadFrameAck();
  bool WriteData(const std::string& data);
  bool ReadRing(const std::string& expected, int ms);

  bool FLastTxExtended = false;
  uint32_t FLastTxId = 0;
  std::vector<uint8_t> FLastTxData;
  bool FHaveLastTx = false;
};

} // namespace plova
