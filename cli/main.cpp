// plova-cli: PLOVA's capabilities without windows, for scripts, batch work
// and tests.
#include "CliCommon.h"

#include "base/Errors.h"
#include "base/Texts.h"

#include <csignal>
#include <cstdio>
#include <iostream>

using namespace plova;
using namespace plova::cli;

namespace {

const char* kVersion = "0.1.0";

void PrintHelp() {
  std::string text =
      "usage: plova-cli [--language de|en|fr] COMMAND [ARGS...]\n"
      "       plova-cli --help | --version\n"
      "\n"
      "PLOVA without windows: recordings, device work and monitoring programs\n"
      "for scripts and batch jobs.\n"
      "\n"
      "Global options (allowed anywhere on the line):\n"
      "  --language de|en|fr   language of texts and number/date formats (default en)\n"
      "  --help                this text; after a command, that command's usage\n"
      "  --version             program version\n"
      "\n"
      "Commands:\n";
  for (const auto& g : CommandGroups()) text += "  " + g.Name + std::string(12 - std::min<size_t>(g.Name.size(), 11), ' ') + g.Summary + "\n";
  if (CommandGroups().empty()) text += "  (none yet)\n";
  text +=
      "\n"
      "Exit codes: 0 success, 1 device or link error, 2 usage error, 3 file error.\n"
      "The configuration file is never read or written. Secrets are never\n"
      "arguments: the SIM PIN comes from PLOVA_PIN, device passwords from\n"
      "PLOVA_PASSWORD or a prompt.\n";
  std::fputs(text.c_str(), stdout);
}

// In German and French the text table's caption of the error's category
// leads the system's own English reason; English keeps the reason alone.
std::string MessageOf(const std::exception& e) {
  std::string caption;
  if (dynamic_cast<const EOvraLinkError*>(&e)) caption = CliText(txt::CommunicationError, "");
  else if (dynamic_cast<const EOvraError*>(&e) && !dynamic_cast<const EFileError*>(&e))
    caption = CliText(txt::DeviceError, "");
  return caption.empty() ? e.what() : caption + ": " + e.what();
}

// The one place where an error of a command becomes its message and exit
// code. A wrong command line gets a pointer to the group's usage, not the
// usage itself.
int Report(const std::string& group, const std::exception& e) {
  const int code = ExitCodeOf(e);
  if (code == ExitUsage) {
    PrintError("plova-cli " + group + ": " + e.what());
    PrintError("see plova-cli " + group + " --help");
  } else {
    PrintError(MessageOf(e));
  }
  return code;
}

} // namespace

void RegisterCommandGroups();

int main(int argc, char** argv) {
  // A device or pipe that goes away is a write error, not a silent exit.
  std::signal(SIGPIPE, SIG_IGN);
  RegisterCommandGroups();
  TCliContext ctx;
  std::vector<std::string> args;
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--language" || a.rfind("--language=", 0) == 0) {
      std::string v;
      if (a == "--language") {
        if (i + 1 >= argc) {
          PrintError("plova-cli: --language needs a value (de, en or fr)");
          return ExitUsage;
        }
        v = argv[++i];
      } else {
        v = a.substr(11);
      }
      if (v != "de" && v != "en" && v != "fr") {
        PrintError("plova-cli: unknown language \"" + FromUtf8(v) + "\" (de, en or fr)");
        return ExitUsage;
      }
      ctx.Language = v;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else {
      args.push_back(a);
    }
  }
  ctx.Format = TFormatSettings::ForLanguage(ctx.Language);
  SelectLanguage(ctx.Language);

  if (version) {
    std::printf("plova-cli %s\n", kVersion);
    return ExitOk;
  }
  if (args.empty()) {
    PrintHelp();
    return help ? ExitOk : ExitUsage;
  }
  for (auto& g : CommandGroups()) {
    if (g.Name != args[0]) continue;
    if (help) {
      std::fputs(g.Usage.c_str(), stdout);
      return ExitOk;
    }
    args.erase(args.begin());
    try {
      return g.Run(ctx, args);
    } catch (const std::exception& e) {
      return Report(g.Name, e);
    }
  }
  PrintError("plova-cli: unknown command \"" + FromUtf8(args[0]) + "\"; see plova-cli --help");
  return ExitUsage;
}
