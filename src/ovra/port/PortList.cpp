/*
 * Builds the list of serial ports: it walks the tty entries under the given sysfs folder, keeps
 * those with a device link, and drops 8250 slots whose type reads "0". Those entries are sorted by
 * name. User paths from the setting and from PLOVA_EXTRA_PORTS come after them, in that order,
 * each path once.
 */
#include "ovra/port/PortList.h"

#include "ovra/port/V24Port.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

namespace plova {

namespace fs = std::filesystem;

namespace {

// An unreadable or missing file gives an empty line.
std::string FirstLine(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

// Splits on ':' and trims blanks and tabs, dropping empty pieces; " /dev/pts/3 : :/dev/ttyX" gives
// "/dev/pts/3" and "/dev/ttyX", and an empty text gives nothing.
std::vector<std::string> SplitPaths(const std::string& text) {
  std::vector<std::string> paths;
  size_t start = 0;
  // The "<=" lets the last piece after a final colon be handled; it is empty and so dropped.
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    std::string p = text.substr(start, end - start);
    while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.pop_back();
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.erase(p.begin());
    if (!p.empty()) paths.push_back(p);
    start = end + 1;
  }
  return paths;
}

} // namespace

std::vector<TOvraPortInfo> TOvraPortList::Scan(const std::string& extraPortsSetting, const fs::path& sysClassTty) {
  std::vector<TOvraPortInfo> ports;
  std::error_code ec;
  // A folder that cannot be read leaves ec set and the loop empty, so the scan still answers the
  // user paths.
  for (const auto& entry : fs::directory_iterator(sysClassTty, ec)) {
    fs::path device = entry.path() / "device";
    if (!fs::exists(device, ec)) continue;
    fs::path real = fs::canonical(device, ec);
    if (ec) continue;
    // When the driver link cannot be resolved, the name is empty, and the entry is kept.
    std::string driver = fs::canonical(device / "driver", ec).filename().string();
    // The 8250 driver lists every legacy slot; type 0 means no UART there.
    if (driver == "serial8250" && FirstLine(entry.path() / "type") == "0") continue;
    TOvraPortInfo info;
    info.Name = entry.path().filename().string();
    info.Path = "/dev/" + info.Name;
    // An entry counts as USB when its resolved device path runs through a "/usb" component.
    info.Usb = real.string().find("/usb") != std::string::npos;
    ports.push_back(info);
  }
  std::sort(ports.begin(), ports.end(), [](const TOvraPortInfo& a, const TOvraPortInfo& b) { return a.Name < b.Name; });

  std::set<std::string> seen;
  for (auto& p : ports) seen.insert(p.Path);
  std::vector<std::string> extras = SplitPaths(extraPortsSetting);
  if (const char* env = std::getenv("PLOVA_EXTRA_PORTS")) {
    auto more = SplitPaths(env);
    extras.insert(extras.end(), more.begin(), more.end());
  }
  for (auto& path : extras) {
    // A path already listed, from sysfs or an earlier extra, is skipped; extras are not sorted and
    // keep Usb false.
    if (!seen.insert(path).second) continue;
    TOvraPortInfo info;
    info.Path = path;
    info.Name = TOvraV24Port::DeviceName(path);
    info.Extra = true;
    ports.push_back(info);
  }
  return ports;
}

} // namespace plova
