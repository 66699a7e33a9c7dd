#pragma once
// The process marker: a lock file in the per-user runtime folder, held with a
// shared lock for the life of the process. Outside tools (and scripts) see
// that PLOVA runs by testing for an exclusive lock; a second instance takes
// its own shared lock and is never refused.

#include <filesystem>

namespace plova {

class TProcessMarker {
public:
  // Raises EFileError when the folder or the file cannot be made.
  explicit TProcessMarker(const std::filesystem::path& file = DefaultFileName());
  ~TProcessMarker();
  TProcessMarker(const TProcessMarker&) = delete;
  TProcessMarker& operator=(const TProcessMarker&) = delete;

  static std::filesystem::path DefaultFileName();
  // True when some process holds the marker (tries an exclusive lock on a
  // descriptor of its own).
  static bool IsHeld(const std::filesystem::path& file = DefaultFileName());

private:
  int FFd = -1;
};

} // namespace plova
