#pragma once
// The traffic log of the direct link as a plain model: the list of log lines
// and the byte-by-byte detail of a selected line. A window shows it; the
// connector may append from its transfer worker, hence the lock, and the
// window hears of new lines on the UI thread.
//
// Secrets (passwords sent with logon, lock and password messages) never
// reach the lines: the connector writes masked bytes as "**", which the
// detail shows as "*".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Log {
public:
  void Add(const std::string& line);
  void Clear();
  std::vector<std::string> Lines() const;
  size_t Count() const;

  // The detail list of one log line: the bytes of a "Text:" line one per
  // row, or the frame header and the payload of an "Adr" line in groups of
  // four with their 16- and 32-bit values; empty for other lines.
  static std::vector<std::string> DetailLines(const std::string& line);
  // An answer in the same four-byte layout, each group closed by a line of
  // "-" and the whole by a line of "="; "no data" for an empty answer.
  static std::vector<std::string> ByteTable(const std::vector<uint8_t>& data);

  // Called on the UI thread after a line was added (the window scrolls to
  // its end). Set before transfers start.
  std::function<void()> OnLineAdded;

private:
  mutable std::mutex FMutex;
  std::vector<std::string> FLines;
};

} // namespace plova
