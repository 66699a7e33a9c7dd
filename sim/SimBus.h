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
  TTpFaultSet& TpFaults() { return FTpFaults; }
  // The device a remote master unit answers for: the first one.
  TSimDevice* MasterDevice() { return FDevices.empty() ? nullptr : &FDevices.front(); }
  // Gives the device at an address another identity (a swapped device);
  // false when no device has that address.
  bool SwapIdentity(char address, const std::string& identity);

private:
  TSimDevice* Target(char address);

  std::vector<TSimDevice> FDevices;
  TFaultSet FFaults;
  TTpFaultSet FTpFaults;
};

} // namespace plova::sim
