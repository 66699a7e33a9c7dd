#pragma once
// Shared conventions of plova-cli's commands:
// - results on stdout in UTF-8 (texts converted from Latin-1), messages on stderr;
// - exit 0 success, 1 device or link error, 2 usage error, 3 file error,
//   decided once in main by the class of the error a command raises
//   (EUsageError, EFileError, any other EOvraError): commands raise, they
//   do not catch to choose the code;
// - the global --language de|en|fr selects texts, formats and, where the
//   text tables hold them, the messages;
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

// The exit code for an error of this class.
int ExitCodeOf(const std::exception& e);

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

// A message that the main text table also holds: the English wording is
// plova-cli's own (scripts match it), German and French take the table's
// text `id`. Answers Latin-1.
std::string CliText(int id, const std::string& english);
// CliText without its closing full stop, for a message that goes on with
// details ("File x can't be opened: <reason>").
std::string CliLead(int id, const std::string& english);

// "--name value" or "--name=value" at args[i]; answers the value and moves
// i past it. Raises EUsageError when the value is missing.
std::string OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name);
// a is the option name, alone or with "=value".
bool IsOption(const std::string& a, const std::string& name);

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
