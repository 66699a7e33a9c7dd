// Generates the compiled text tables from texts/<table>.<lang>.txt and the
// header of named text ids from texts/<table>.ids.
// usage: plova-textgen <texts-dir> <output.cpp> <output-ids.h>
// Fails (exit 1, with file and line) on a malformed table, a character
// outside Latin-1, or a names file that names a free or missing id, repeats
// a name or gives one id two names.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Table {
  const char* name;
  int count;
  const char* idNamespace;  // of the generated names, inside plova::
};
const Table kTables[] = {{"main", 887, "txt"}, {"editor", 462, "kptxt"}, {"library", 108, "lib"}};
const char kFree[] = "!free!";
const char* const kLangs[] = {"de", "en", "fr"};

[[noreturn]] void Die(const std::string& file, int line, const std::string& msg) {
  std::cerr << file << ":" << line << ": error: " << msg << "\n";
  std::exit(1);
}

// UTF-8 -> Latin-1, with the escapes \n, \t and \\ resolved.
std::string ToLatin1(const std::string& s, const std::string& file, int line) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n') out += '\n';
      else if (n == 't') out += '\t';
      else if (n == '\\') out += '\\';
      else Die(file, line, std::string("unknown escape \\") + n);
      i += 2;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      if (cp > 0xFF) Die(file, line, "character U+" + std::to_string(cp) + " is not in Latin-1");
      out += static_cast<char>(cp);
      i += 2;
    } else {
      Die(file, line, "character outside Latin-1 (or invalid UTF-8)");
    }
  }
  return out;
}

// Calls row(lineNo, idText, rest) for each "<id><TAB><rest>" line of a text
// or names file; blank lines and '#' comments are skipped. Answers false
// when the file cannot be opened.
template <class F>
bool ForEachRow(const std::string& path, F&& row) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string l;
  int lineNo = 0;
  while (std::getline(in, l)) {
    ++lineNo;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    const size_t tab = l.find('\t');
    if (tab == std::string::npos) Die(path, lineNo, "missing TAB after the id");
    row(lineNo, l.substr(0, tab), l.substr(tab + 1));
  }
  return true;
}

// A decimal id, or -1.
int ParseId(const std::string& text) {
  const bool digits = !text.empty() && text.size() < 6 && text.find_first_not_of("0123456789") == std::string::npos;
  return digits ? std::stoi(text) : -1;
}

std::map<int, std::string> ReadTable(const std::string& path, int count, bool required) {
  std::map<int, std::string> texts;
  const bool opened = ForEachRow(path, [&](int lineNo, const std::string& idText, const std::string& text) {
    const int id = ParseId(idText);
    if (id < 0 || id >= count) Die(path, lineNo, "bad id \"" + idText + "\"");
    if (texts.count(id)) Die(path, lineNo, "duplicate id " + std::to_string(id));
    texts[id] = ToLatin1(text, path, lineNo);
  });
  if (!opened && required) Die(path, 0, "cannot open");
  if (required && static_cast<int>(texts.size()) != count)
    Die(path, 0, "has " + std::to_string(texts.size()) + " of " + std::to_string(count) + " ids");
  return texts;
}

std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

struct Name {
  int id;
  std::string name;
};

bool IsIdentifier(const std::string& s) {
  if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

// texts/<table>.ids: "<id><TAB><Name>" per line, '#' comments. Every name
// stands for one id and every id has one name, so that one name never means
// two texts in two places.
std::vector<Name> ReadNames(const std::string& path, const std::map<int, std::string>& en) {
  std::vector<Name> names;
  std::map<std::string, int> lineOfName;
  std::map<int, int> lineOfId;
  const bool opened = ForEachRow(path, [&](int lineNo, const std::string& idText, const std::string& name) {
    const int id = ParseId(idText);
    auto text = en.find(id);
    if (text == en.end()) Die(path, lineNo, "no text with id \"" + idText + "\"");
    if (!IsIdentifier(name)) Die(path, lineNo, "\"" + name + "\" is not a name (letters, digits, _; capital first)");
    // A block's first id may be a free slot: its captions follow it.
    const bool blockStart = name.size() > 5 && name.compare(name.size() - 5, 5, "First") == 0;
    if (text->second == kFree && !blockStart) Die(path, lineNo, "id " + idText + " is a free slot (" + kFree + ")");
    if (auto seen = lineOfName.find(name); seen != lineOfName.end())
      Die(path, lineNo, "name " + name + " repeats line " + std::to_string(seen->second));
    if (auto seen = lineOfId.find(id); seen != lineOfId.end())
      Die(path, lineNo, "id " + idText + " is already named on line " + std::to_string(seen->second));
    lineOfName[name] = lineNo;
    lineOfId[id] = lineNo;
    names.push_back({id, name});
  });
  if (!opened) Die(path, 0, "cannot open");
  return names;
}

// The start of an English text as a one-line UTF-8 comment.
std::string CommentOf(const std::string& latin1) {
  std::string out;
  size_t shown = 0;
  for (unsigned char c : latin1) {
    if (++shown > 60) return out + " ...";
    if (c < 0x20) out += ' ';
    else if (c < 0x80) out += static_cast<char>(c);
    else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // A comment line ending in a backslash would swallow the next line.
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

void WriteIds(std::ostream& os, const Table& t, const std::vector<Name>& names, const std::map<int, std::string>& en) {
  os << "// texts/" << t.name << ".ids\nnamespace " << t.idNamespace << " {\n";
  for (const Name& n : names)
    os << "inline constexpr int " << n.name << " = " << n.id << ";  // " << CommentOf(en.at(n.id)) << "\n";
  os << "} // namespace " << t.idNamespace << "\n\n";
}

// Only touches the output when it changed, so unchanged tables cost no rebuild.
bool WriteIfChanged(const std::string& path, const std::string& text) {
  {
    std::ifstream old(path, std::ios::binary);
    std::string prev((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (prev == text) return true;
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: plova-textgen <texts-dir> <output.cpp> <output-ids.h>\n";
    return 2;
  }
  std::string dir = argv[1];
  std::ostringstream os, ids;
  os << "// Generated from texts/ by plova-textgen. Do not edit.\n"
     << "#include \"base/TextData.h\"\n\nnamespace plova::textdata {\n\n";
  ids << "#pragma once\n"
      << "// The named text ids, generated from texts/<table>.ids by plova-textgen.\n"
      << "// Do not edit: to name a text, add \"<id><TAB><Name>\" to texts/<table>.ids.\n\n"
      << "namespace plova {\n\n";
  for (const Table& t : kTables) {
    auto en = ReadTable(dir + "/" + t.name + ".en.txt", t.count, true);
    os << "const char* const k" << char(t.name[0] - 32) << (t.name + 1) << "[3][" << t.count << "] = {\n";
    for (const char* lang : kLangs) {
      auto texts = std::string(lang) == "en" ? en : ReadTable(dir + "/" + t.name + "." + lang + ".txt", t.count, false);
      os << "  { // " << lang << "\n";
      for (int id = 0; id < t.count; ++id) {
        auto it = texts.find(id);
        os << "    " << Literal(it != texts.end() ? it->second : en[id]) << ",\n";
      }
      os << "  },\n";
    }
    os << "};\n\n";
    WriteIds(ids, t, ReadNames(dir + "/" + t.name + ".ids", en), en);
  }
  os << "} // namespace plova::textdata\n";
  ids << "} // namespace plova\n";
  return WriteIfChanged(argv[2], os.str()) && WriteIfChanged(argv[3], ids.str()) ? 0 : 1;
}
