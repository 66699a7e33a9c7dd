#pragma once
// The link to a remote master unit: a GSM or landline modem on the serial
// port, a plain serial line that already speaks the remote transport
// protocol (TP), or TCP. The connector sets the link up (AT dialogue, PIN,
// network registration, dialling, TCP connect), takes it down (escape
// sequences and ATH), supervises it and moves single TP packets;
// TOvraTpMasterConnector builds request/answer exchanges on top.
//
// Every failure raises EOvraLinkError(text), after the receive timeout is
// back at its default and the text is in the log as "TOvraTpConnector: " +
// text (the log is for the developer; the message reaches the user).
// The serial connector is used, not owned: its port carries the bytes and
// its log takes the lines. Secrets stay out of the log: the SIM PIN is
// written as "*" per digit, and packets whose data the log mask flags
// (passwords of the console messages) show their data as "*".

#include "ovra/link/TpPacket.h"
#include "ovra/link/TpTcpClient.h"
#include "ovra/link/V24Connector.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Log;

// The fixed pauses of the modem dialogue, in ms. Real modems need them to
// settle; a simulator on a pseudo-terminal does not.
struct TOvraTpPauses {
  int Settle = 1000;        // after raising DTR/RTS, between modem checks, after "+++"
  int AfterPin = 5000;      // the SIM card's start before the registration check
  int AfterConnect = 5000;  // the far end's start after CONNECT
  int AfterHangUp = 2000;   // after ATH0
  TOvraTpPauses Scaled(int percent) const;
};

class TOvraTpConnector {
public:
  enum : int { kLinkDirect = 0, kLinkModem = 1, kLinkTcp = 2, kLinkNone = 3 };
  static constexpr int kDefaultReceiveTimeout = 20000;
  static constexpr int kTcpConnectLimit = 30000;
  static constexpr int kIdleLimit = 300000;
  static constexpr int kOwnChunkLimit = 2000;

  // serial may be nullptr for a connector that only ever uses TCP.
  explicit TOvraTpConnector(TOvraV24Connector* serial);
  virtual ~TOvraTpConnector();
  TOvraTpConnector(const TOvraTpConnector&) = delete;
  TOvraTpConnector& operator=(const TOvraTpConnector&) = delete;

  // --- link ------------------------------------------------------------------
  // Sets up a modem link on the serial connector's open port. pin may be
  // empty (a SIM without PIN, or a landline modem); otherwise 4 to 8 digits.
  // The phone number must hold no control character and no ";".
  bool Dial(const std::string& phone, const std::string& pin);
  // A serial line that already carries TP (a master unit on the cable).
  void ConnectDirect();
  bool ConnectTcp(const std::string& host, int port);
  // Takes over a connected socket as a TCP link (tests).
  void AdoptTcp(int fd);
  // Leaves the modem's data mode and hangs up; timeoutMs bounds each read.
  void HangUp(int timeoutMs);
  // Closes the TCP connection; a serial link stays as it is.
  void Disconnect();
  bool IsConnected() const;
  int LinkType() const { return FLinkType.load(); }
  void RequestAbort() { FAbort = true; }
  bool AbortRequested() const { return FAbort.load(); }

  // --- AT dialogue (serial links) ---------------------------------------------
  void TransmitText(const std::string& text, char terminator);
  std::string ReceiveText(char terminator, int maximum);
  void SetReceiveTimeout(int ms);
  void ResetReceiveTimeout();
  int ReceiveTimeout() const { return FReceiveTimeout; }
  void SetPauses(const TOvraTpPauses& p) { FPauses = p; }
  // Start-symbol and end-symbol limits of packet reception on non-modem
  // links (5000 and 3000 ms); tests shorten them.
  void SetPacketTimeouts(int startMs, int endMs);

  // --- supervision -------------------------------------------------------------
  double SecondsSinceAnswer() const;
  double SecondsSinceRetrigger() const;
  // Whether the network link has been idle past its deadline (the caller
  // then asks the user whether to end it).
  bool IdleDeadlinePassed() const;

  // --- packets ------------------------------------------------------------------
  void SendPacket(const TOvraTpHeader& header, std::string_view chunk);
  // Receives one packet, checking it against maxAnswer (see DecodeTpPacket).
  TOvraTpPacket ReceivePacket(int64_t maxAnswer);

  // Connect and hang-up steps: percent and text, for a progress window.
  std::function<void(int, const std::string&)> OnStep;

  void AttachLog(TOvraV24Log* log) { FLog = log; }
  void SetLogMask(TOvraV24LogMask mask) { FLogMask = std::move(mask); }
  void AddLog(const std::string& text);

protected:
  // The raw failure: inner code throws EOvraLinkError with the bare text,
  // the public operations prefix it once through Fail.
  [[noreturn]] void Fail(const std::string& text);
  void ClearBuffers();
  void Step(int percent, const std::string& text);
  void MarkAnswer();
  void MarkRetrigger();
  bool ModemLink() const { return FLinkType.load() == kLinkModem; }
  void WaitMs(int ms);

  std::atomic<bool> FAbort{false};

private:
  int ReadByteRaw(int timeoutMs);
  int ReadByteOrFail();
  void WriteBytes(const std::string& bytes);
  std::string ReadLine(int maximum, bool* timedOut);
  std::vector<std::string> AtCommand(const std::string& command, const std::string& logged);
  void DialSteps(const std::string& phone, const std::string& pin);
  void CheckModemState();
  bool IsGsmModem();
  void CheckPinAndNetwork(const std::string& pin);
  void DialNumber(const std::string& phone);
  void ReceiveBody(std::string& body);
  void CheckModemDrop(const std::string& seen);
  std::string MaskedPacket(const TOvraTpHeader& header, std::string_view chunk, const std::string& packet) const;
  TOvraV24Port* SerialPort() const;

  TOvraV24Connector* FSerial;
  TOvraTpTcpClient FTcp;
  std::atomic<int> FLinkType{kLinkNone};
  std::atomic<bool> FConnected{false};
  int FReceiveTimeout = kDefaultReceiveTimeout;
  int FStartTimeout = 5000;
  int FEndTimeout = 3000;
  TOvraTpPauses FPauses;
  std::atomic<uint32_t> FIdleDeadline{0};
  std::atomic<uint32_t> FLastAnswerTick{0};
  std::atomic<uint32_t> FLastRetriggerTick{0};
  std::atomic<TOvraV24Log*> FLog{nullptr};
  TOvraV24LogMask FLogMask;
  // The PIN while its command runs: the modem's echo repeats it.
  std::string FLogSecret;
  uint8_t FSerialBuf[4096];
  int FSerialHead = 0, FSerialTail = 0;
};

} // namespace plova
