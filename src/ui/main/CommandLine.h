#pragma once
// The desktop program's command line: plova [--port PATH] [FILE...].
// Options come first; the first argument that is not an option ends them,
// and everything from there on is a file name.

#include <string>
#include <vector>

namespace plova {

struct TCommandLine {
  std::string PortPath;            // --port: the direct serial link for this run only
  std::vector<std::string> Files;  // only the first is opened
  bool Help = false;
  std::string Error;               // not empty: the line could not be read
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* CommandLineUsage();

} // namespace plova
