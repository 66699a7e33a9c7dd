#pragma once
// The device's side of the frame protocol: finds request frames in the byte
// stream a device sees on its line, and writes answer frames.
//
// Request and answer: STX, LEN (data + 2), ADR, NR, DATA, CHK, ETX, where CHK
// is the complement of the 8-bit sum of LEN, ADR, NR and DATA. On a HART
// line every request starts with five 0xFF bytes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace plova::sim {

constexpr uint8_t Stx = 0x02;
constexpr uint8_t Etx = 0x03;
constexpr uint8_t Ack = 0x06;
constexpr int HartPreambleLength = 5;

struct TRequestFrame {
  std::vector<uint8_t> Raw;  // every byte of the frame as it came (preamble included)
  char Address = 0;
  uint8_t Number = 0;
  std::vector<uint8_t> Data;
  bool ChecksumOk = false;
};

class TRequestReader {
public:
  using TClock = std::chrono::steady_clock;

  explicit TRequestReader(bool needPreamble = false) : FNeedPreamble(needPreamble) {}

  // Takes one byte; answers a frame when this byte completed one. Bytes that
  // belong to no frame are dropped, and a frame that stalls for longer than
  // a second is forgotten, so a client that reconnects starts clean.
  std::optional<TRequestFrame> Feed(uint8_t byte, TClock::time_point now);
  void Reset();

private:
  enum class TState { Hunt, Len, Adr, Nr, Data, Chk, Etx };

  bool FNeedPreamble;
  TState FState = TState::Hunt;
  int FPreamble = 0;
  size_t FDataLeft = 0;
  uint8_t FSum = 0;
  TRequestFrame FFrame;
  TClock::time_point FLastByte{};
};

// Deliberate defects of an answer frame (fault injection).
struct TAnswerDefects {
  bool BadChecksum = false;
  bool WrongNumber = false;
  bool LenShort = false;  // LEN one below the data it announces
  bool LenLong = false;   // LEN one above
  bool NoEtx = false;     // another byte where ETX belongs
};

std::vector<uint8_t> EncodeAnswer(char address, uint8_t number, const std::vector<uint8_t>& data,
                                  bool preamble, const TAnswerDefects& defects = {});

} // namespace plova::sim
