// Generates the compiled text tables from texts/<table>.<lang>.txt.
// usage: plova-textgen <texts-dir> <output.cpp>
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
};
const Table kTables[] = {{"main", 887}, {"editor", 462}, {"library", 108}};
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

std::map<int, std::string> ReadTable(const std::string& path, int count, bool required) {
  std::map<int, std::string> texts;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (required) Die(path, 0, "cannot open");
    return texts;
  }
  std::string l;
  int lineNo = 0;
  while (std::getline(in, l)) {
    ++lineNo;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    size_t tab = l.find('\t');
    if (tab == std::string::npos) Die(path, lineNo, "missing TAB after the id");
    int id = -1;
    try {
      size_t used = 0;
      id = std::stoi(l.substr(0, tab), &used);
      if (used != tab) id = -1;
    } catch (...) {
    }
    if (id < 0 || id >= count) Die(path, lineNo, "bad id \"" + l.substr(0, tab) + "\"");
    if (texts.count(id)) Die(path, lineNo, "duplicate id " + std::to_string(id));
    texts[id] = ToLatin1(l.substr(tab + 1), path, lineNo);
  }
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

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: plova-textgen <texts-dir> <output.cpp>\n";
    return 2;
  }
  std::string dir = argv[1];
  std::ostringstream os;
  os << "// Generated from texts/ by plova-textgen. Do not edit.\n"
     << "#include \"base/TextData.h\"\n\nnamespace plova::textdata {\n\n";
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
  }
  os << "} // namespace plova::textdata\n";
  std::string text = os.str();
  // Only touch the output when it changed, so unchanged tables cost no rebuild.
  {
    std::ifstream old(argv[2], std::ios::binary);
    std::string prev((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (prev == text) return 0;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
