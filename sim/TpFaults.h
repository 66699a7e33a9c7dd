#pragma once
// Faults of the remote transport protocol, injected into the answers of the
// remote master unit: "tp-KIND[:N[:COUNT]]" strikes answer packets N,
// N+1, … (counted from 1 over the simulator's run) COUNT times (default 1);
// "tp-delay:MS" holds every answer back by MS milliseconds.
//   tp-crc        a wrong checksum
//   tp-offset     the chunk announced at another offset
//   tp-number     another message number
//   tp-illegal    a character outside the protocol's alphabet in the data
//   tp-long       a data field longer than any packet may carry
//   tp-close      the connection closes half-way through the packet
//   tp-nocarrier  (modem) "NO CARRIER" half-way through the packet, back to command mode
//   tp-delay      every answer late by MS

#include <string>
#include <vector>

namespace plova::sim {

enum class TTpFaultKind { Crc, Offset, Number, Illegal, Long, Close, NoCarrier, Delay };

struct TTpFault {
  TTpFaultKind Kind = TTpFaultKind::Crc;
  int First = 1;   // answer packet number, from 1; Delay: milliseconds
  int Count = 1;
};

// Whether text names a TP fault ("tp-…").
bool IsTpFaultWord(const std::string& text);
// Raises std::invalid_argument with a readable text.
TTpFault ParseTpFault(const std::string& text);

class TTpFaultSet {
public:
  void Add(const TTpFault& f) { FFaults.push_back(f); }
  void Clear() { FFaults.clear(); }
  // Counts one more answer packet and answers its number.
  int NextAnswer() { return ++FAnswers; }
  bool Strikes(TTpFaultKind kind, int answer) const;
  int DelayMs() const;

private:
  std::vector<TTpFault> FFaults;
  int FAnswers = 0;
};

} // namespace plova::sim
