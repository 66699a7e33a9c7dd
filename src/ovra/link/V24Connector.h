#pragma once
// The direct device link: every byte between a device service and a serial
// line (or an adapter carrying the line over CAN, I2C or SPI) passes here.
// The connector frames requests, checks answer frames, times and retries
// exchanges, moves long objects in packets and writes the traffic log.
//
// Frame: STX LEN ADR NR DATA CHK ETX with LEN = data length + 2 and CHK the
// complement of the 8-bit sum of LEN, ADR, NR and DATA, so the received
// bytes from LEN to CHK sum to 0xFF. A HART modem line gets five 0xFF bytes
// in front of each request.
//
// Every operation runs on the caller's thread and blocks it; every failure
// raises EOvraLinkError with the link's own English text. The asynchronous
// transfers run one multi-packet transfer on a worker thread the connector
// owns; while it runs no other request may use the connector.

#include "base/AsyncWorker.h"
#include "ovra/link/V24Monitor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Log;
class TOvraV24Port;

// Which log bytes of a request are secrets: answers one flag per data byte
// (true = masked), or an empty vector for none.
using TOvraV24LogMask = std::function<std::vector<bool>(char address, uint8_t number, const uint8_t* data, int length)>;

class TOvraV24Connector {
public:
  enum : uint8_t {
    kPortSerial = 0,
    kPortCanSimulation = 1,
    kPortI2C = 2,
    kPortCanLawicel = 3,
    kPortSpi = 4,
    kPortHart = 5,
  };
  enum : uint8_t { kStateIdle = 0, kStateReceiving = 1, kStateSending = 2, kStateFailed = 3 };
  // Largest payload a frame can carry (LEN is one byte).
  static constexpr int kMaxFrameData = 253;
  // Largest answer of one multi-packet read, and the packet size range of a
  // multi-packet write (4 offset bytes + packet must fit a frame).
  static constexpr int kMultipacketAnswer = 240;
  static constexpr int kMaxSendPacket = kMaxFrameData - 4;
  static constexpr int kTransmitBufferSize = 2049;

  TOvraV24Connector();
  // Aborts and joins a running transfer, then closes the port.
  ~TOvraV24Connector();
  TOvraV24Connector(const TOvraV24Connector&) = delete;
  TOvraV24Connector& operator=(const TOvraV24Connector&) = delete;

  // --- port --------------------------------------------------------------
  // Raises "Serial Open Error <path>: <reason>" or "Serial Init Error <name>, Baudrate %d".
  void Open();
  void Close();
  bool IsOpen() const;
  void OpenPort(const std::string& path, int baudrate);
  int Baudrate() const { return FBaudrate; }
  void SetBaudrate(int baudrate);
  const std::string& PortPath() const { return FPortPath; }
  void SetPortPath(const std::string& path);
  // The device name used in texts ("ttyUSB0").
  std::string PortName() const;
  uint8_t PortType() const { return FPortType; }
  // Replaces the port by the class of the type (closing the old one).
  void SetPortType(uint8_t type);
  // Both reach the current adapter port as well, whichever is set first; a
  // changed CAN bit rate takes effect when the port is next opened.
  int I2CAddress() const { return FI2CAddress; }
  void SetI2CAddress(int address);
  int CanBitrateIndex() const { return FCanBitrateIndex; }
  void SetCanBitrateIndex(int index);
  // Puts another port object in place (tests, or a port built elsewhere);
  // the old one is closed.
  void SetPort(std::unique_ptr<TOvraV24Port> port);
  TOvraV24Port* Port() const { return FPort.get(); }
  static bool PortExists(const std::string& path);
  static bool PortAvailable(const std::string& path);

  int ByteTimeout() const { return FByteTimeout; }
  void SetByteTimeout(int ms) { FByteTimeout = ms; }
  // 5000 ms on a HART line, else 2000 ms.
  void ResetByteTimeout();
  int RetryCount() const { return FRetryCount; }
  int RetryTime() const { return FRetryTime; }

  // --- exchanges -----------------------------------------------------------
  // Sends one request frame and answers the number of answer data bytes,
  // copied to answer. At most kMaxFrameData request bytes.
  int Exchange(char address, uint8_t number, int maxLength, uint8_t* answer, int requestLength,
               const uint8_t* request);
  // An exchange without request data that must answer exactly length bytes.
  void ExchangeExact(char address, uint8_t number, int length, uint8_t* answer);
  // An exchange whose answer is one status byte that must be 0.
  void ExchangeStatus(char address, uint8_t number, int requestLength, const uint8_t* request);
  // Exchange, repeated after a failure while RetryCount and RetryTime allow;
  // −1 when the loop ended through RequestAbort.
  int ExchangeWithRetry(char address, uint8_t number, int maxLength, uint8_t* answer, int requestLength,
                        const uint8_t* request);

  // --- multi-packet transfers -----------------------------------------------
  // Reads an object in packets of up to 240 bytes until an empty answer.
  // A failure ends it quietly: TransferState becomes 3, the bytes so far are
  // answered and LastTransferError keeps the reason (a download cut off by a
  // lost link can be resumed from them).
  int ReceiveMultipacket(char address, uint8_t number, int startOffset, int maxLength, uint8_t* buffer);
  // Writes length bytes in packets of packetSize (1 … 249); answers the last
  // status byte. A failure raises (TransferState 3); an abort ends early and
  // is remembered in LastTransferError.
  int SendMultipacket(char address, uint8_t number, int packetSize, int length, const uint8_t* data);
  // The same for synchronous callers that need the whole object: they raise
  // the kept error when the transfer failed, answered fewer than
  // expectedLength bytes (when given, ≥ 0) or was aborted.
  int ReceiveMultipacketChecked(char address, uint8_t number, int startOffset, int maxLength, uint8_t* buffer,
                                int expectedLength = -1);
  int SendMultipacketChecked(char address, uint8_t number, int packetSize, int length, const uint8_t* data);
  // On the worker thread; OnTransferDone reports the result on the UI
  // thread: the bytes received (also after a failure), 0 for a send or a
  // failed send, −2 after an abort. The buffer must live until then.
  void StartReceiveMultipacket(char address, uint8_t number, int startOffset, int maxLength, uint8_t* buffer);
  void StartSendMultipacket(char address, uint8_t number, int packetSize, int length, const uint8_t* data);
  bool IsTransferActive() const { return FWorker.IsActive(); }
  // Stops a running transfer and waits until its worker is gone, for an
  // owner that goes away with the transfer's buffer. The end is still
  // reported later on the UI thread, through whatever OnTransferDone is
  // then.
  void AbortAndWait() { FWorker.AbortAndWait(); }
  void RequestAbort() { FWorker.RequestAbort(); }
  bool AbortRequested() const { return FWorker.AbortRequested(); }
  int TransferTotal() const { return FTransferTotal.load(); }
  int TransferDone() const { return FTransferDone.load(); }
  uint8_t TransferState() const { return FTransferState.load(); }
  std::string LastTransferError() const;

  // Per-mille progress of a multi-packet transfer; delivered on the UI thread
  // when the transfer runs on the worker.
  std::function<void(int)> OnProgress;
  std::function<void(int)> OnTransferDone;

  // --- identity ------------------------------------------------------------
  // The 14-character identity of a device on a bus, empty when it does not
  // answer a valid one.
  std::string ReceiveSensorId(char address, bool withRequestByte);

  // --- unframed sequences ----------------------------------------------------
  void CancelTransmission();
  void ClearBuffers();
  void TransmitText(const std::string& text, char terminator);
  void TransmitPacketTp(const std::string& text);
  void WriteRaw(const uint8_t* data, int count);
  void SendNullSequence();
  void Send55Sequence();
  void SendBaudrateSync();
  void SendRetrigger();
  double SecondsSinceRetrigger() const;
  double SecondsSinceAnswer() const;

  // --- pacing --------------------------------------------------------------
  // The line time of n characters at the current baud rate in ms, 0 when it
  // is 1 ms or less.
  int PacingMs(int n) const;
  // Sleeps PacingMs(n).
  void WaitForBytes(int n) const;

  // --- traffic log ---------------------------------------------------------
  // The log is not owned; nullptr switches logging off. Detach it before
  // freeing it: detaching waits until a line the transfer worker is
  // writing at that moment is in, so the log can go right after.
  void AttachLog(TOvraV24Log* log);
  TOvraV24Log* Log() const { return FLog.load(); }
  bool IsLogging() const { return FLog.load() != nullptr; }
  void AddLog(const std::string& text);
  // Replaces the secret-masking rule (the default masks the passwords of
  // message 17); an empty function masks nothing.
  void SetLogMask(TOvraV24LogMask mask) { FLogMask = std::move(mask); }
  static std::vector<bool> DefaultLogMask(char address, uint8_t number, const uint8_t* data, int length);
  TOvraV24Monitor& Monitor() { return FMonitor; }

private:
  struct TWorkerJob;

  void PutByte(uint8_t b, bool masked = false);
  void Flush();
  void TransmitFrame(char address, uint8_t number, int length, const uint8_t* data);
  uint8_t ReadByte();
  void ExpectByte(uint8_t expected, const char* description);
  void ReadBlock(uint8_t* dest, int n);
  int ReceiveFrame(char address, uint8_t number, int maxLength, uint8_t* answer);
  int ExchangeInner(char address, uint8_t number, int maxLength, uint8_t* answer, int requestLength,
                    const uint8_t* request);
  void Purge();
  void LogPending();
  void StartPending(const char* head, char address, uint8_t number);
  [[noreturn]] void Fail(const std::string& message);
  [[noreturn]] void Refuse(const std::string& message);
  void ReportProgress();
  void StartWorker(const TWorkerJob& job);
  std::unique_ptr<TOvraV24Port> CreatePort(uint8_t type) const;
  int DoReceive(char address, uint8_t number, int startOffset, int maxLength, uint8_t* buffer);
  int DoSend(char address, uint8_t number, int packetSize, int length, const uint8_t* data);
  void CheckPacketSize(int packetSize, int length);

  std::unique_ptr<TOvraV24Port> FPort;
  std::string FPortPath;
  int FBaudrate = 9600;
  uint8_t FPortType = kPortSerial;
  int FI2CAddress = 0;
  int FCanBitrateIndex = 0;
  int FByteTimeout = 2000;
  int FRetryCount = 0;
  int FRetryTime = 0;

  uint8_t FChecksum = 0;
  uint8_t FTransmitBuffer[kTransmitBufferSize] = {};
  int FTransmitCount = 0;
  std::string FPending;
  // Mask of the last request's data bytes, also applied to its echo.
  std::vector<bool> FRequestMask;
  std::atomic<TOvraV24Log*> FLog{nullptr};
  // Lines being written right now (by the caller's thread or the worker).
  std::atomic<int> FLogWriters{0};
  TOvraV24LogMask FLogMask;
  TOvraV24Monitor FMonitor;
  std::atomic<uint32_t> FOpenTick{0};
  std::atomic<uint32_t> FLastAnswerTick{0};
  std::atomic<uint32_t> FLastRetriggerTick{0};

  std::atomic<int> FTransferTotal{0};
  std::atomic<int> FTransferDone{0};
  std::atomic<uint8_t> FTransferState{kStateIdle};
  // The multi-packet transfer thread, its abort flag and the reason the
  // last transfer failed.
  TAsyncWorker FWorker;
};

} // namespace plova
