#pragma once
// One session of a remote master unit: takes the workstation's TP packets,
// collects each request's chunks (answering upload steps with an empty
// packet), computes the answer once the request is complete and serves it
// in chunks from the offset the workstation asks for. TP faults shape the
// answer packets on their way out.

#include "SimBus.h"
#include "TpCodec.h"

#include <functional>
#include <string>
#include <vector>

namespace plova::sim {

struct TMasterOutput {
  std::string Bytes;
  bool CloseAfter = false;   // the connection ends after these bytes
  bool CarrierLost = false;  // a modem leaves data mode after these bytes
  int DelayMs = 0;
};

class TRemoteMaster {
public:
  TRemoteMaster(TSimBus& bus, int chunkLimit) : FBus(bus), FChunkLimit(chunkLimit) {}

  // Bytes from the workstation; answers what goes back, in order.
  std::vector<TMasterOutput> Feed(const std::string& bytes);
  void Reset();

private:
  TMasterOutput Answer(const TTpRequest& p);
  TMasterOutput Shape(TTpItems items, const std::string& data);

  TSimBus& FBus;
  int FChunkLimit;
  TTpStream FStream;
  long long FNumber = -1;
  std::vector<uint8_t> FRequest;
  bool FAnswerReady = false;
  bool FAnswerKnown = false;
  std::vector<uint8_t> FAnswer;
};

} // namespace plova::sim
