#include "ovra/link/V24Log.h"

#include "base/Format.h"
#include "base/MainThread.h"

#include <cstdint>
#include <optional>

namespace plova {

void TOvraV24Log::Add(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FLines.push_back(line);
  }
  if (OnLineAdded) PostToMainThread(OnLineAdded);
}

void TOvraV24Log::Clear() {
  std::lock_guard<std::mutex> lock(FMutex);
  FLines.clear();
}

std::vector<std::string> TOvraV24Log::Lines() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FLines;
}

size_t TOvraV24Log::Count() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FLines.size();
}

namespace {

// One logged byte: two hexadecimal digits, or "**" for a masked one.
struct TLoggedByte {
  bool Masked = false;
  uint8_t Value = 0;
};

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// The 3-character groups " XX" from pos on; stops at the first group that
// is not a byte.
std::vector<TLoggedByte> LoggedBytes(const std::string& line, size_t pos) {
  std::vector<TLoggedByte> bytes;
  for (; pos + 3 <= line.size(); pos += 3) {
    if (line[pos] != ' ') break;
    if (line[pos + 1] == '*' && line[pos + 2] == '*') {
      bytes.push_back({true, 0});
      continue;
    }
    auto hi = HexDigit(line[pos + 1]);
    auto lo = HexDigit(line[pos + 2]);
    if (!hi || !lo) break;
    bytes.push_back({false, static_cast<uint8_t>(*hi * 16 + *lo)});
  }
  return bytes;
}

std::string ByteRow(int index, const TLoggedByte& b) {
  if (b.Masked) return Format("%3d:  %2s  %1s  %3s", {index, "**", "*", "***"});
  std::string ch = b.Value < 0x20 ? " " : std::string(1, static_cast<char>(b.Value));
  return Format("%3d:  %2x  %1s  %3d", {index, static_cast<int>(b.Value), ch, static_cast<int>(b.Value)});
}

const char* const kEqualsLine = "======================================";

// The payload in groups of four: each byte, the 16-bit value after bytes 1
// and 3 of a group and the 32-bit value after byte 3; groupEnd closes a group.
// Masked bytes hide every value they take part in.
void AppendByteTable(std::vector<std::string>& out, const std::vector<TLoggedByte>& data, const char* groupEnd) {
  auto value = [&](size_t i) -> int64_t { return data[i].Value; };
  bool anyMasked = false;
  for (size_t i = 0; i < data.size(); ++i) {
    size_t g = i % 4;
    if (g == 0) anyMasked = false;
    anyMasked = anyMasked || data[i].Masked;
    std::string row = ByteRow(static_cast<int>(i), data[i]);
    if (g == 1 && !data[i].Masked && !data[i - 1].Masked)
      row += Format("  %6d", {static_cast<int>(value(i - 1) | value(i) << 8)});
    if (g == 3 && !anyMasked) {
      int v16 = static_cast<int>(value(i - 1) | value(i) << 8);
      int32_t v32 = static_cast<int32_t>(
          static_cast<uint32_t>(value(i - 3) | value(i - 2) << 8 | value(i - 1) << 16 | value(i) << 24));
      row += Format("  %6d  %12d", {v16, v32});
    }
    out.push_back(row);
    if (g == 1) out.push_back(" -----------------------");
    if (g == 3) out.push_back(groupEnd);
  }
}

} // namespace

std::vector<std::string> TOvraV24Log::ByteTable(const std::vector<uint8_t>& data) {
  std::vector<std::string> out;
  if (data.empty()) {
    out.push_back("no data");
  } else {
    std::vector<TLoggedByte> bytes;
    for (uint8_t b : data) bytes.push_back({false, b});
    AppendByteTable(out, bytes, "--------------------------------------");
  }
  out.push_back(kEqualsLine);
  return out;
}

std::vector<std::string> TOvraV24Log::DetailLines(const std::string& line) {
  std::vector<std::string> out;
  // Character positions count from 1 in the line "%8.3fs: <text>".
  if (line.size() >= 25 && line.compare(20, 5, "Text:") == 0) {
    auto bytes = LoggedBytes(line, 25);
    for (size_t i = 0; i < bytes.size(); ++i) out.push_back(ByteRow(static_cast<int>(i) + 1, bytes[i]));
    return out;
  }
  if (line.size() >= 25 && line.compare(19, 6, " Adr \"") == 0) {
    out.push_back(line.substr(0, 36));
    out.push_back(Format("%4s %3s %2s %4s %7s %13s", {"Adr", "Hex", "Ch", "8bit", "16bit", "32bit"}));
    out.push_back(kEqualsLine);
    size_t colon = line.find(" :", 25);
    std::vector<TLoggedByte> frame = colon == std::string::npos ? std::vector<TLoggedByte>{} : LoggedBytes(line, colon + 3);
    // After " : " come STX LEN ADR NR, the payload, CHK and ETX.
    if (frame.size() <= 6) {
      out.push_back("no data");
      return out;
    }
    std::vector<TLoggedByte> data(frame.begin() + 4, frame.end() - 2);
    AppendByteTable(out, data, kEqualsLine);
    return out;
  }
  return out;
}

} // namespace plova
