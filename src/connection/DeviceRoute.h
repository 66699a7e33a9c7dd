#pragma once
// The one way a device service reaches its device: IOvraDeviceRoute. The
// connection object hands out the route of its current mode — the direct
// serial line (TOvraDirectRoute) or a remote master unit over modem or
// network (TOvraRemoteRoute) — and a service talks to it without asking
// which one it has.
//
// The route does the talking; the sensor objects (information, values,
// state, directory, log, input values) hold what the device answered and
// decode it. Where the remote master answers in one aggregated message
// what the direct line gathers in several exchanges, the route takes
// either way and fills the same object.
//
// A new device service is written as one route method: the direct route
// exchanges messages over the serial connector, the remote route asks the
// distributor, and both hand the bytes to the same decoder.
//
// Every method runs on the main thread and may block on the link; link
// failures raise EOvraLinkError, answers that do not decode EOvraError.
// Multi-packet transfers run on the connector's worker and report on the
// main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plova {

class TOvraInputValues;
class TOvraSensorDirectory;
class TOvraSensorInfo;
class TOvraSensorLog;
class TOvraSensorState;
class TOvraSensorValues;
class TOvraTextHandler;

class IOvraDeviceRoute {
public:
  virtual ~IOvraDeviceRoute() = default;

  // --- what the route reaches ----------------------------------------------------
  // The route reaches one device only and answers for it (a remote master
  // unit): there is no bus to search, and the device cannot be swapped
  // between two actions behind the master's back.
  virtual bool ServesOneDevice() const = 0;
  // A text handler for the device at address, fed the way this route feeds
  // it (one text at a time from the device, or in batches by the master).
  virtual std::unique_ptr<TOvraTextHandler> MakeTextHandler(char address) = 0;

  // --- the link ----------------------------------------------------------------------
  // One message and its answer (at most maxAnswer bytes); answers the bytes
  // received. The remote master passes no single device messages: raises
  // EOvraError there.
  virtual int Exchange(char address, uint8_t number, int maxAnswer, uint8_t* answer, int requestSize,
                       const uint8_t* request) = 0;
  // A running multi-packet transfer stops at its next packet.
  virtual void RequestAbort() = 0;
  virtual bool IsTransferActive() const = 0;
  // Progress of multi-packet transfers in per mille; nullptr drops it.
  virtual void SetProgressHandler(std::function<void(int)> handler) = 0;
  // Why the last transfer ended early; empty when the route keeps no reason.
  virtual std::string LastTransferError() const = 0;

  // --- identity and state ---------------------------------------------------------------
  // The identity as the device sends it, "" when none came. With texts the
  // remote master also loads the device's language list into them (isoCode
  // selected when offered) and fetches the status text.
  virtual std::string ReadIdentity(char address, TOvraTextHandler* texts = nullptr,
                                   const std::string& isoCode = "en") = 0;
  // The first word with a device being connected: the direct line asks who
  // answers at the address, cancelling the transmission a silent device
  // leaves open. "" where the identity comes with the state (remote master).
  virtual std::string GreetDevice(char address) = 0;
  // A device being connected: its state into state, its language list into
  // texts (a device without texts keeps none), and its identity when
  // readName is set or the route brings it anyway ("" otherwise). Raises
  // on a link failure.
  virtual std::string IdentifyDevice(char address, bool readName, TOvraSensorState& state, TOvraTextHandler& texts,
                                     const std::string& isoCode) = 0;
  // The device's state now (texts resolve the status text).
  virtual void ReadState(char address, TOvraSensorState& state, TOvraTextHandler* texts,
                         const std::string& isoCode) = 0;
  // The device still answers and is the one info was read from. Raises on
  // a link failure.
  virtual bool IsSameDevice(TOvraSensorInfo& info) = 0;
  // Talking to address "-" switched the line's bus master off, and it is to
  // be switched on again when the device is let go.
  virtual bool BusMasterSwitchedOff(char address) const = 0;
  virtual void ReactivateBusMaster() = 0;

  // --- sensor data --------------------------------------------------------------------------
  // The information memory into info; the device texts its channel names
  // refer to into texts (when given).
  virtual void ReadSensorInfo(TOvraSensorInfo& info, TOvraTextHandler* texts) = 0;
  // The live values; resetRequest 1 resets minimum and maximum where the
  // device can. Answers the length-mismatch flag.
  virtual bool ReadSensorValues(TOvraSensorValues& values, uint8_t resetRequest) = 0;
  // The constellation the unit detects now, then its input values.
  virtual void ReadInputValues(TOvraInputValues& inputs) = 0;

  // --- passwords ------------------------------------------------------------------------------
  // Answers whether the device took the command; raises on a link failure.
  virtual bool PasswordIsFree(char address, TOvraTextHandler* texts) = 0;
  virtual bool Logon(char address, const std::string& password, TOvraTextHandler* texts) = 0;
  virtual bool Logoff(char address, TOvraTextHandler* texts) = 0;
  virtual bool LockPassword(char address, const std::string& password, TOvraTextHandler* texts) = 0;
  virtual bool FreePassword(char address, const std::string& password, TOvraTextHandler* texts) = 0;

  // --- files ------------------------------------------------------------------------------------
  virtual void ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind) = 0;
  // The header of the recording at index into log. A recording the device
  // no longer has raises EOvraError, a failing link EOvraLinkError.
  virtual void ReadRecordingHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) = 0;
  // Starts the data transfer from start on the link's worker and returns at
  // once; the log hears of the end on the main thread (OnFinished or
  // OnInterrupted), progress goes to progress.
  virtual void StartDownload(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index, int start,
                             std::function<void(int permille)> progress) = 0;
  // Drops what StartDownload installed on the link; with running, waits
  // for the worker to end first, so it never reports into a log that is gone.
  virtual void ReleaseDownload(bool running) = 0;
  // Deletes the entries (indices into the directory); step(done, total)
  // runs before each file or batch and answers false to stop between them.
  // Raises on the first refused or failed delete.
  virtual void DeleteFiles(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                           const std::function<bool(int done, int total)>& step) = 0;
  virtual void DeleteAllFiles(TOvraSensorDirectory& directory) = 0;
};

} // namespace plova
