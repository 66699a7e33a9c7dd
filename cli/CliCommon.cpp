/*
 * Holds the helpers that plova-cli's commands share: Latin-1 and UTF-8 conversion, result and
 * message output, mapping an exception to an exit code, choosing between English and table texts,
 * option parsing, and the registry of command groups. Both print functions convert through ToUtf8.
 * PrintError flushes stdout first, so results written earlier appear before the message when both
 * streams share a terminal.
 */
#include "CliCommon.h"

#include "base/Texts.h"

#include <cstdio>

namespace plova::cli {

std::string ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Bytes 0x80 to 0xFF become two bytes: 0xE9 gives 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string FromUtf8(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // The lead byte decides the number of extra bytes, and a stray continuation byte gives 0, so
    // it becomes '?'. A complete sequence above 0xFF is consumed whole and becomes one '?': E2 82
    // AC decodes to 0x20AC.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    unsigned cp = extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
    bool ok = extra > 0 && i + static_cast<size_t>(extra) < utf8.size() + 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= utf8.size()) {
        ok = false;
        break;
      }
      unsigned char n = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3Fu);
    }
    if (ok) i += static_cast<size_t>(extra);
    out += (ok && cp <= 0xFF) ? static_cast<char>(cp) : '?';
  }
  return out;
}

void PrintLine(const std::string& latin1) {
  std::string s = ToUtf8(latin1);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stdout);
}

void PrintError(const std::string& latin1) {
  std::fflush(stdout);
  std::string s = ToUtf8(latin1);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stderr);
}

int ExitCodeOf(const std::exception& e) {
  // The first match decides, so these checks must stay in this order.
  if (dynamic_cast<const EUsageError*>(&e)) return ExitUsage;
  if (dynamic_cast<const EFileError*>(&e)) return ExitFile;
  if (dynamic_cast<const EOvraError*>(&e)) return ExitDevice;
  // A decoder's index or count that a device answer could not satisfy.
  if (dynamic_cast<const std::logic_error*>(&e)) return ExitDevice;
  // What is left comes from the standard library: streams and file systems.
  return ExitFile;
}

std::string CliText(int id, const std::string& english) {
  return CurrentLanguage() == TLanguage::English ? english : GetText(id);
}

std::string CliLead(int id, const std::string& english) {
  std::string text = CliText(id, english);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name) {
  const std::string& a = args[i];
  // "--out=x" answers "x" and leaves i unchanged; "--out x" answers the next argument and moves i
  // onto it.
  if (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0) return a.substr(name.size() + 1);
  if (i + 1 >= args.size()) throw EUsageError(name + " needs a value");
  return args[++i];
}

bool IsOption(const std::string& a, const std::string& name) {
  return a == name || a.rfind(name + "=", 0) == 0;
}

std::vector<TCommandGroup>& CommandGroups() {
  static std::vector<TCommandGroup> groups;
  return groups;
}

} // namespace plova::cli
