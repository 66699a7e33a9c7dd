#pragma once
// A remote master unit on a pseudo-terminal, reached either directly (the
// line carries TP from the start) or through a Hayes-style modem: command
// echo, "\r\nOK\r\n" result framing, GSM or landline, SIM PIN and network
// registration states, every dial result, data mode after CONNECT, the
// "+++" escape and ATH, and a carrier that can be dropped on purpose.

#include "Pollable.h"
#include "RemoteMaster.h"

#include <chrono>
#include <deque>
#include <string>

namespace plova::sim {

struct TModemOptions {
  bool Emulate = true;          // false: direct TP on the line
  bool Gsm = true;
  bool Echo = true;
  std::string Pin;              // the SIM's PIN; empty: the card needs none
  int Registration = 1;         // +CREG status: 1 home, 5 roaming, 0/2/3 not registered
  std::string DialResult = "CONNECT 9600";  // or BUSY, NO CARRIER, NO DIALTONE, NO ANSWER, ERROR, silent
  int ChunkLimit = 2000;
};

class TModemFrontEnd : public TFrontEnd {
public:
  TModemFrontEnd(std::string linkPath, TSimBus& bus, TModemOptions options);
  ~TModemFrontEnd() override;

  void Start() override;
  void CutLink() override;
  void Stop() override;
  bool DropCarrier() override;
  bool SetDialResult(const std::string& result) override;

  void AddPollFds(std::vector<pollfd>& fds) override;
  void HandlePollFds(const pollfd* fds, size_t count) override;
  int TimeoutMs() override;

private:
  using TClock = std::chrono::steady_clock;
  struct TPending {
    TClock::time_point Due;
    std::string Bytes;
    bool CarrierLost = false;
  };

  void OpenPty();
  void ClosePty();
  void FromWire(const std::string& bytes);
  void Command(const std::string& line);
  void Send(const std::string& bytes, int delayMs = 0, bool carrierLost = false);
  void Result(const std::string& text) { Send("\r\n" + text + "\r\n"); }
  void Flush();

  std::string FLinkPath;
  TSimBus& FBus;
  TModemOptions FOptions;
  TRemoteMaster FMaster;
  int FPtyMaster = -1;
  int FSlave = -1;
  bool FDataMode;
  bool FPinReady;
  int FPinFailures = 0;
  int FPluses = 0;
  std::string FLine;
  std::deque<TPending> FOut;
  std::string FWriting;
};

} // namespace plova::sim
