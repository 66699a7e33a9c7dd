#pragma once
// The steps of a recording download that look the same whatever the route:
// the device's name for the recovery file, the directory, the header and
// the data transfer, the deletes, and the finished log as the arrays the
// recording model reads. Every step goes through the connection's device
// route (direct line or remote master unit); the recordings page and the
// command line both drive a download through this object, so a transfer
// cut off in one can be resumed in the other.

#include "connection/Connection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plova {

class TOvraSensorDirectory;
class TOvraSensorLog;
class TDeviceLogArrays;

class TRecordingDownload {
public:
  explicit TRecordingDownload(TOvraConnection& connection);
  ~TRecordingDownload();
  TRecordingDownload(const TRecordingDownload&) = delete;
  TRecordingDownload& operator=(const TRecordingDownload&) = delete;

  TOvraConnection& Connection() const { return FConnection; }
  // A directory and a log for the device at the connection's bus address.
  std::unique_ptr<TOvraSensorDirectory> MakeDirectory() const;
  std::unique_ptr<TOvraSensorLog> MakeLog() const;

  // The device's identity, trimmed: the recovery file names its device so.
  std::string DeviceName();
  void ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind);
  void ReadHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index);

  // Starts the data transfer from start on the link's worker and returns at
  // once; the log's OnFinished or OnInterrupted runs on the main thread
  // when it ended, progress (per mille) as it goes. The link counts as busy
  // until then.
  void Start(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index, int start,
             std::function<void(int permille)> progress);
  bool Running() const { return FBusy.has_value(); }
  // Asks the running transfer to stop; it ends through OnInterrupted with
  // the result −2.
  void Abort();

  // Deletes entries (indices into the directory): over the remote master in
  // batches of at most ten file numbers. step(done, total) runs before each
  // file or batch and answers false to stop between them. Raises on the
  // first refused or failed delete.
  void DeleteEntries(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                     const std::function<bool(int done, int total)>& step);
  void DeleteAll(TOvraSensorDirectory& directory);

  // The finished log as the recording model takes it.
  static void FillArrays(const TOvraSensorLog& log, TDeviceLogArrays& arrays);
  // Entry name, "-" and the recording number in five digits.
  static std::string RecordingLabel(const TOvraSensorLog& log);

private:
  void EndTransfer();

  TOvraConnection& FConnection;
  std::optional<TOvraConnection::TBusyGuard> FBusy;
  bool FStarted = false;
};

} // namespace plova
