/*
 * Feed is a byte-at-a-time state machine. Hunt waits for STX (after enough 0xFF bytes when a
 * preamble is required), then it reads LEN, ADR, NR, the data LEN announces, CHK and ETX, summing
 * every byte from LEN on. EncodeAnswer writes the same layout, and each optional defect breaks
 * exactly one rule.
 */
#include "RequestReader.h"

namespace plova::sim {

void TRequestReader::Reset() {
  FState = TState::Hunt;
  FPreamble = 0;
  FFrame = TRequestFrame{};
}

std::optional<TRequestFrame> TRequestReader::Feed(uint8_t byte, TClock::time_point now) {
  // An idle reader in Hunt never times out. A partial frame older than a second is dropped before
  // this byte is looked at, so the byte may start a new frame.
  if (FState != TState::Hunt && now - FLastByte > std::chrono::seconds(1)) Reset();
  FLastByte = now;
  switch (FState) {
  case TState::Hunt:
    if (byte == 0xFF) {
      ++FPreamble;
      return std::nullopt;
    }
    // Any other byte, including an STX after too few 0xFF, resets the preamble count. Raw always
    // gets exactly five 0xFF, even when more arrived.
    if (byte == Stx && (!FNeedPreamble || FPreamble >= HartPreambleLength)) {
      FFrame = TRequestFrame{};
      if (FNeedPreamble) FFrame.Raw.assign(HartPreambleLength, 0xFF);
      FFrame.Raw.push_back(byte);
      FSum = 0;
      FState = TState::Len;
    }
    FPreamble = 0;
    return std::nullopt;
  case TState::Len:
    FFrame.Raw.push_back(byte);
    FSum = static_cast<uint8_t>(FSum + byte);
    // LEN counts ADR and NR, so a value below 2 cannot be a frame. LEN 2 goes straight from NR to
    // CHK.
    if (byte < 2) {
      Reset();
      return std::nullopt;
    }
    FDataLeft = byte - 2u;
    FState = TState::Adr;
    return std::nullopt;
  case TState::Adr:
    FFrame.Raw.push_back(byte);
    FSum = static_cast<uint8_t>(FSum + byte);
    FFrame.Address = static_cast<char>(byte);
    FState = TState::Nr;
    return std::nullopt;
  case TState::Nr:
    FFrame.Raw.push_back(byte);
    FSum = static_cast<uint8_t>(FSum + byte);
    FFrame.Number = byte;
    FState = FDataLeft ? TState::Data : TState::Chk;
    return std::nullopt;
  case TState::Data:
    FFrame.Raw.push_back(byte);
    FSum = static_cast<uint8_t>(FSum + byte);
    FFrame.Data.push_back(byte);
    if (--FDataLeft == 0) FState = TState::Chk;
    return std::nullopt;
  case TState::Chk:
    FFrame.Raw.push_back(byte);
    // The sum plus CHK must give 0xFF. For example, LEN 3, ADR 0x61, NR 1 and data 0x10 sum to
    // 0x75, so CHK is 0x8A. A wrong checksum still returns the frame, with ChecksumOk false.
    FFrame.ChecksumOk = static_cast<uint8_t>(FSum + byte) == 0xFF;
    FState = TState::Etx;
    return std::nullopt;
  case TState::Etx: {
    bool ok = byte == Etx;
    FFrame.Raw.push_back(byte);
    TRequestFrame done = std::move(FFrame);
    Reset();
    // Only a wrong ETX drops the finished frame.
    if (!ok) return std::nullopt;
    return done;
  }
  }
  return std::nullopt;
}

std::vector<uint8_t> EncodeAnswer(char address, uint8_t number, const std::vector<uint8_t>& data,
                                  bool preamble, const TAnswerDefects& defects) {
  std::vector<uint8_t> out;
  if (preamble) out.assign(HartPreambleLength, 0xFF);
  out.push_back(Stx);
  uint8_t len = static_cast<uint8_t>(data.size() + 2);
  // LEN and NR are altered before the sum is taken, so the checksum still matches the bytes sent.
  // Only BadChecksum breaks the checksum itself.
  if (defects.LenShort) --len;
  if (defects.LenLong) ++len;
  uint8_t nr = defects.WrongNumber ? static_cast<uint8_t>(number + 1) : number;
  uint8_t sum = static_cast<uint8_t>(len + static_cast<uint8_t>(address) + nr);
  out.push_back(len);
  out.push_back(static_cast<uint8_t>(address));
  out.push_back(nr);
  for (uint8_t b : data) {
    out.push_back(b);
    sum = static_cast<uint8_t>(sum + b);
  }
  uint8_t chk = static_cast<uint8_t>(~sum);
  if (defects.BadChecksum) chk = static_cast<uint8_t>(chk + 1);
  out.push_back(chk);
  out.push_back(defects.NoEtx ? 0x04 : Etx);
  return out;
}

} // namespace plova::sim
