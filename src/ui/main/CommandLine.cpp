/*
 * Reads the program's arguments into a TCommandLine. Options are read until "--" or the first
 * argument that is not an option, and every argument left over becomes a file name. An unknown
 * option, or --port without a value, stops the parsing with Error set.
 */
#include "ui/main/CommandLine.h"

namespace plova {

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine out;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // The "--" itself is skipped, so the argument after it is the first file, even if it starts
      // with '-'.
      ++i;
      break;
    }
    if (a == "--help" || a == "-h") {
      out.Help = true;
    } else if (a == "--port") {
      if (i + 1 >= args.size()) {
        out.Error = "--port needs a device path";
        return out;
      }
      out.PortPath = args[++i];
    } else if (a.rfind("--port=", 0) == 0) {
      // "--port=/dev/ttyS0" keeps everything after the seven characters of "--port=".
      out.PortPath = a.substr(7);
    } else if (a.size() > 1 && a[0] == '-') {
      out.Error = "unknown option " + a;
      return out;
    } else {
      break;
    }
  }
  out.Files.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return out;
}

const char* CommandLineUsage() {
  return "usage: plova [--port PATH] [FILE]\n"
         "  --port PATH  connect directly over this serial device for this run\n"
         "  FILE         a recording, configuration, constellation or program file to open\n";
}

} // namespace plova
