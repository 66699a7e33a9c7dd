#pragma once
// Common ground of the CAN adapters: the connector's byte stream is cut into
// CAN frames of up to 8 bytes; received frames fill the receive ring. With
// the handshake on, the device acknowledges every frame with an empty frame
// and the port acknowledges every frame it receives the same way, so a
// frame is never sent into a full device buffer.

#include "ovra/port/AdapterRing.h"
#include "ovra/port/V24Port.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TOvraV24CanPort : public TOvraV24Port {
public:
  static constexpr uint32_t kExtendedId = 0x20000000u;

  // The last transmitted frame in bracket notation, then forgotten.
  virtual std::string LastFrameText() = 0;
  // Switches the device behind a bridge into the link protocol; answers
  // whether it reported "Started".
  virtual bool StartBridge() = 0;

  void SetBitrateIndex(int index) { FBitrateIndex = index; }
  int BitrateIndex() const { return FBitrateIndex; }
  void SetTransmitId(uint32_t id) { FTransmitId = id; }
  void SetReceiveId(uint32_t id) { FReceiveId = id; }
  bool Handshake() const { return FHandshake; }
  // On after Open; a bridge runs without it until it has started.
  void SetHandshake(bool on) { FHandshake = on; }

  int Read(uint8_t* buf, int count) override;
  int InQueueCount() override;
  bool WaitForInput(int timeoutMs) override;
  std::string TakeRecord() override;
  // The ring is the adapter's own input queue and goes with the line's.
  bool Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) override;

  // For tests of the wrap.
  TOvraAdapterRing& Ring() { return FRing; }

protected:
  // One received frame, already split into its fields.
  struct TCanFrame {
    bool Extended = false;
    uint32_t Id = 0;
    std::vector<uint8_t> Data;
  };

  // Reads the waiting line bytes and hands each finished frame text to
  // ParseFrame; an unfinished frame stays for the next call.
  void ParseInput();
  // Whether c begins a frame, and whether it ends one.
  virtual bool StartsFrame(char c) const = 0;
  virtual bool EndsFrame(char c) const = 0;
  // Splits a finished frame text; raises the adapter's error texts.
  virtual TCanFrame ParseFrame(const std::string& text) = 0;
  // Acknowledges a received frame with data.
  virtual void Acknowledge() = 0;
  // Takes one frame: identifier filter, ring, empty-frame flag, acknowledgement.
  void Deliver(const TCanFrame& frame);
  void ResetReceiveState(bool purgeLine);
  // Waits up to ms for the device's empty frame; answers whether it came.
  bool WaitForEmptyFrame(int ms);
  // Waits until at least n line bytes wait or ms passed; answers the count.
  int WaitLineCount(int n, int ms);
  // The line's own operations, bypassing the ring.
  int LineWrite(const std::string& text);
  int LineCount() { return TOvraV24Port::InQueueCount(); }
  int LineRead(uint8_t* buf, int n) { return TOvraV24Port::Read(buf, n); }
  // Splits count bytes into CAN frames of up to 8 bytes (one empty frame for 0).
  static std::vector<std::vector<uint8_t>> SplitFrames(const uint8_t* buf, int count);
  static uint32_t ParseHex(const std::string& text, size_t pos, size_t digits);

  TOvraAdapterRing FRing;
  std::string FPartial;
  bool FCollecting = false;
  bool FEmptyFrameReceived = false;
  bool FLastWasStandard = true;
  int FBitrateIndex = 5;
  bool FHandshake = true;
  uint32_t FTransmitId = 0;
  uint32_t FReceiveId = 1;
  std::string FLastReceivedText;
  std::string FLastTransmitText;
  bool FUnread = false;
  uint32_t FLastReceivedId = 0;
  std::string FRecord;
};

} // namespace plova
