#pragma once
// Shared conventions of plova-cli's commands:
// - results on stdout in UTF-8 (texts converted from Latin-1), messages on stderr;
// - exit 0 success, 1 device or link error, 2 usage error, 3 file error;
// - the global --language de|en|fr selects texts and formats;
// - the configuration file is never read or written.

#include "base/Errors.h"
#include "base/FormatSettings.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plova::cli {

enum TExitCode { ExitOk = 0, ExitDevice = 1, ExitUsage = 2, ExitFile = 3 };

// Raised by a command for a wrong command line; main prints it and exits 2.
using plova::EUsageError;

struct TCliContext {
  std::string Language = "en";
  TFormatSettings Format;
};

// Latin-1 → UTF-8.
std::string ToUtf8(const std::string& latin1);
// UTF-8 → Latin-1 for texts that come from the command line (characters
// outside Latin-1 become '?').
std::string FromUtf8(const std::string& utf8);

// Writes a result line (Latin-1 text) to stdout as UTF-8.
void PrintLine(const std::string& latin1);
// Writes a message line (Latin-1 text) to stderr as UTF-8.
void PrintError(const std::string& latin1);

// One subcommand group ("recording", "device", …).
struct TCommandGroup {
  std::string Name;
  std::string Summary;  // one line for --help
  std::string Usage;    // full usage text of the group
  std::function<int(TCliContext&, std::vector<std::string>&)> Run;
};

// Groups register themselves at start-up (see main.cpp).
std::vector<TCommandGroup>& CommandGroups();

} // namespace plova::cli
