// "plova-cli text …": look up language texts (handy for scripts and checks).
#include "CliCommon.h"

#include "base/Texts.h"

namespace plova::cli {

namespace {

// main prints this text itself when --help follows "text", and refers to it after a usage error.
const char* kUsage =
    "usage: plova-cli text main|editor|library ID\n"
    "  prints the text with that id (row) in the selected --language.\n";

// The dispatcher has already erased the group name "text", so exactly a table and an id must
// remain.
int RunText(TCliContext& ctx, std::vector<std::string>& args) {
  if (args.size() != 2) throw EUsageError("expected a table and an id");
  int id;
  try {
    size_t used = 0;
    // stoi skips leading blanks and stops at the first non-digit, so "12x" leaves used at 2 and is
    // refused. No digits, or a value beyond int, throws a std::logic_error subclass.
    id = std::stoi(args[1], &used);
    if (used != args[1].size()) throw EUsageError("bad id");
  } catch (const std::logic_error&) {
    throw EUsageError("bad id \"" + args[1] + "\"");
  }
  // main rejects every language except de, en and fr, so the code here is one of those.
  TLanguage lang = LanguageFromCode(ctx.Language);
  if (args[0] == "main") PrintLine(GetTextIn(lang, id));
  else if (args[0] == "editor") PrintLine(GetKpTextIn(lang, id));
  else if (args[0] == "library") PrintLine(GetLibTextIn(lang, id));
  else throw EUsageError("unknown table \"" + args[0] + "\"");
  return ExitOk;
}

} // namespace

void RegisterTextCommands() {
  CommandGroups().push_back({"text", "print a language text by table and id", kUsage, RunText});
}

} // namespace plova::cli
