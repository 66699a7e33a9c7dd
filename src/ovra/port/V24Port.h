#pragma once
// The byte pipe under the frame protocol: a serial line opened by its device
// path (real ttys, USB adapters, pseudo-terminals). Adapters for CAN, I2C and
// SPI derive from it and carry the same byte stream over their bus, so the
// connector never knows which one it talks through.
//
// Failures of open and line set-up answer false; a line that disappears
// under an open port (EIO, hang-up) raises EOvraLinkError, because nothing
// the caller can do on this port will help any more.

#include <cstdint>
#include <optional>
#include <string>

namespace plova {

class TOvraV24Port {
public:
  TOvraV24Port() = default;
  virtual ~TOvraV24Port();
  TOvraV24Port(const TOvraV24Port&) = delete;
  TOvraV24Port& operator=(const TOvraV24Port&) = delete;

  // Modem-status lines: true when the line is off. Empty when the device has
  // no such lines (pseudo-terminals, some USB bridges).
  virtual std::optional<bool> CtsOff();
  virtual std::optional<bool> DcdOff();
  virtual std::optional<bool> DsrOff();
  virtual std::optional<bool> RingOff();
  // Drives DTR or RTS; lower = true clears the line.
  virtual void SetDtr(bool lower);
  virtual void SetRts(bool lower);

  // Opens the device for exclusive use. The queue sizes are kept for the
  // flow-control limits; the kernel sizes its own queues. On failure
  // OpenFailure says why.
  virtual bool Open(const std::string& path, int inQueueSize = 16384, int outQueueSize = 1024);
  virtual bool IsOpen() const;
  // Why the last Open failed, as the system words it ("Permission denied",
  // "Inappropriate ioctl for device" for a file that is no serial port);
  // empty after a good open.
  const std::string& OpenFailure() const { return FOpenFailure; }
  // Raw 8N1 at any rate from 300 to 500000 baud. handshake 2 is RTS/CTS;
  // every other value means no flow control.
  virtual bool Init(int baudrate, int handshake);
  // The line settings with an explicit parity (0 none, 1 odd), used for the
  // HART modem.
  virtual bool InitSerial(int baudrate, int handshake, int parity);
  // Bytes written (all of them unless the line stalls), negative on failure.
  virtual int Write(const uint8_t* buf, int count);
  // Reads up to count of the waiting bytes; never blocks.
  virtual int Read(uint8_t* buf, int count);
  // Bytes waiting to be read.
  virtual int InQueueCount();
  virtual bool Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear);
  virtual void Close();

  // Sleeps until input may be waiting or timeoutMs has passed; answers
  // whether input may be waiting. The caller then asks InQueueCount.
  virtual bool WaitForInput(int timeoutMs);
  // The adapter commands and frames exchanged since the last call, for the
  // traffic log; empty for a plain serial line.
  virtual std::string TakeRecord();

  const std::string& Path() const { return FPath; }
  int Handle() const { return FHandle; }

  // Whether path names a character device.
  static bool PortExists(const std::string& path);
  // Whether path can be opened for exclusive use right now (a port held by
  // another program reads as not available).
  static bool PortAvailable(const std::string& path);
  // The name shown to the user: the path without its "/dev/" ("ttyUSB0").
  static std::string DeviceName(const std::string& path);

protected:
  // Raises EOvraLinkError for a line that has gone (EIO, hang-up).
  [[noreturn]] void RaiseLineLost(int err) const;

  int FHandle = -1;
  std::string FPath;
  std::string FOpenFailure;
  int FInQueueSize = 0;
  bool FRtsCtsHandshake = false;
  bool FDtrDsrHandshake = false;
};

} // namespace plova
