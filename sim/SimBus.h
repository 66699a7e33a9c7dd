#pragma once
// The devices behind one line, shared by every front-end: routes a request
// frame to the device it addresses and decides what comes back, faults
// included.

#include "FaultSet.h"
#include "RequestReader.h"
#include "SimDevice.h"
#include "TpFaults.h"

#include <optional>
#include <vector>

namespace plova::sim {

struct TBusReply {
  int Echoes = 0;              // how often the request comes back first
  bool Ack = false;            // the single ACK byte of the "S"/"R" framing modes
  bool Cut = false;            // the link closes instead of answering
  std::optional<std::vector<uint8_t>> AnswerData;  // nullopt: no answer frame
  char AnswerAddress = '*';
  uint8_t AnswerNumber = 0;
  TAnswerDefects Defects;
};

class TSimBus {
public:
  explicit TSimBus(const TScenario& scenario);

  TBusReply Handle(const TRequestFrame& frame, bool lineEchoes);

  TFaultSet& Faults() { return FFaults; }
  // The data faults (one byte more or less, correctly framed) on an answer
  // of message number; used by the remote master for what it passes on too.
  void ApplyDataFaults(int number, bool multiPacket, std::vector<uint8_t>& data);
  TTpFaultSet& TpFaults() { return FTpFaults; }
  // The device a remote master unit answers for: the first one.
  TSimDevice* MasterDevice() { return FDevices.empty() ? nullptr : &FDevices.front(); }
  // Gives the device at an address another identity (a swapped device);
  // false when no device has that address.
  bool SwapIdentity(char address, const std::string& identity);
  // Switches a channel of the device at an address on or off (its
  // information and live values change with it); false when there is no
  // such device or channel.
  bool SetChannelActive(char address, size_t channel, bool active);

private:
  TSimDevice* Target(char address);

  std::vector<TSimDevice> FDevices;
  TFaultSet FFaults;
  TTpFaultSet FTpFaults;
};

} // namespace plova::sim
