#pragma once
// Faults the simulated line and devices inject on purpose, so the
// workstation's error paths can be driven from outside.

#include <string>
#include <vector>

namespace plova::sim {

enum class TFaultKind {
  Checksum,    // wrong CHK in the answer
  Number,      // another message number in the answer
  LenShort,    // LEN one below the data sent
  LenLong,     // LEN one above the data sent
  NoEtx,       // another byte in place of ETX
  Echo,        // the request comes back once more than the line echoes it
  DoubleEcho,  // the request comes back twice
  Silent,      // no answer at all
  Status,      // a multi-packet packet answered with an error status
  Cut,         // the link closes after COUNT answered packets
  DataLong,    // a well-framed answer with one data byte more than the message holds
  DataShort,   // ... with the last data byte left out
};

struct TFault {
  TFaultKind Kind = TFaultKind::Checksum;
  int Message = -1;  // -1: every message (Status and Cut: every multi-packet message)
  int Count = -1;    // -1: every time; Cut: packets answered before the link closes (default 0)
};

// "KIND[:MESSAGE[:COUNT]]"; MESSAGE may be empty or "*" for every message.
// Raises std::invalid_argument with a readable text.
TFault ParseFault(const std::string& text);
const char* FaultKindName(TFaultKind kind);

class TFaultSet {
public:
  void Add(const TFault& fault);
  // Removes the faults of one kind, or all of them.
  void Clear();
  void Clear(TFaultKind kind);

  // Whether a fault of this kind strikes this request; uses up one of its count.
  bool Strikes(TFaultKind kind, int message, bool multiPacket);
  // The cut fault: whether the link closes now instead of answering. Every
  // request that does not close it counts as one answered packet.
  bool CutsNow(int message, bool multiPacket);

private:
  struct TActive {
    TFault Fault;
    int Used = 0;
  };
  static bool Matches(const TFault& f, int message, bool multiPacket);

  std::vector<TActive> FFaults;
};

} // namespace plova::sim
