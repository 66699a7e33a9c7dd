/*
 * Implements the JSON value type and a recursive-descent reader that builds it. The As accessors
 * check the kind and raise EJsonError with the value's own line, so a caller's type complaint
 * points at the right place in the file. TParser walks the text once, keeping a position and a
 * line counter, and each value records the line it began on. Object members keep their file order
 * in a vector, and the parser refuses a repeated name.
 */
#include "Json.h"

#include <cmath>
#include <cstdlib>

namespace plova::sim {

TJsonValue TJsonValue::MakeBool(bool v, int line) {
  TJsonValue j;
  j.FKind = TKind::Bool;
  j.FBool = v;
  j.FLine = line;
  return j;
}

TJsonValue TJsonValue::MakeNumber(double v, int line) {
  TJsonValue j;
  j.FKind = TKind::Number;
  j.FNumber = v;
  j.FLine = line;
  return j;
}

TJsonValue TJsonValue::MakeString(std::string v, int line) {
  TJsonValue j;
  j.FKind = TKind::String;
  j.FString = std::move(v);
  j.FLine = line;
  return j;
}

TJsonValue TJsonValue::MakeArray(int line) {
  TJsonValue j;
  j.FKind = TKind::Array;
  j.FLine = line;
  return j;
}

TJsonValue TJsonValue::MakeObject(int line) {
  TJsonValue j;
  j.FKind = TKind::Object;
  j.FLine = line;
  return j;
}

void TJsonValue::Mismatch(const std::string& what, const char* expected) const {
  throw EJsonError(what + " must be " + expected, FLine);
}

bool TJsonValue::AsBool(const std::string& what) const {
  if (FKind != TKind::Bool) Mismatch(what, "true or false");
  return FBool;
}

double TJsonValue::AsNumber(const std::string& what) const {
  if (FKind != TKind::Number) Mismatch(what, "a number");
  return FNumber;
}

// Rejects fractions and values outside the range before casting: with lo 0 and hi 255, 2.5 and 300
// raise EJsonError, while 3.0 becomes 3.
int64_t TJsonValue::AsInt(const std::string& what, int64_t lo, int64_t hi) const {
  double v = AsNumber(what);
  if (std::floor(v) != v || v < static_cast<double>(lo) || v > static_cast<double>(hi))
    throw EJsonError(what + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi),
                     FLine);
  return static_cast<int64_t>(v);
}

const std::string& TJsonValue::AsString(const std::string& what) const {
  if (FKind != TKind::String) Mismatch(what, "a string");
  return FString;
}

const std::vector<TJsonValue>& TJsonValue::AsArray(const std::string& what) const {
  if (FKind != TKind::Array) Mismatch(what, "an array");
  return FArray;
}

const std::vector<std::pair<std::string, TJsonValue>>& TJsonValue::Members(
    const std::string& what) const {
  if (FKind != TKind::Object) Mismatch(what, "an object");
  return FMembers;
}

// Linear search in member order. The parser refuses duplicate names, so at most one member can
// match.
const TJsonValue* TJsonValue::Find(const std::string& key) const {
  for (const auto& [k, v] : FMembers)
    if (k == key) return &v;
  return nullptr;
}

namespace {

// Recursive descent over the text; nesting is bounded so a hostile file
// cannot exhaust the stack.
class TParser {
public:
  explicit TParser(const std::string& text) : FText(text) {}

  // Parses exactly one value. Anything but blanks after it is an error, so "1 2" fails at the 2.
  TJsonValue Document() {
    TJsonValue v = Value(0);
    SkipBlanks();
    if (FPos < FText.size()) Fail("unexpected text after the end of the document");
    return v;
  }

private:
  static constexpr int MaxDepth = 64;

  [[noreturn]] void Fail(const std::string& msg) const { throw EJsonError(msg, FLine); }

  // SkipBlanks is the only place that counts newlines, which is how FLine stays in step with FPos.
  // Spaces, tabs and CR are passed without counting.
  void SkipBlanks() {
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (c == '\n') {
        ++FLine;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++FPos;
    }
  }

  char Peek() {
    SkipBlanks();
    if (FPos >= FText.size()) Fail("unexpected end of the document");
    return FText[FPos];
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++FPos;
  }

  // The top level is depth 0, and each enclosing object or array adds one. A value at depth 65
  // fails before any recursion, which bounds the stack.
  TJsonValue Value(int depth) {
    if (depth > MaxDepth) Fail("nested too deeply");
    char c = Peek();
    // Read after Peek has skipped blanks, so this is the line the value itself starts on.
    int line = FLine;
    if (c == '{') return Object(depth);
    if (c == '[') return Array(depth);
    if (c == '"') return TJsonValue::MakeString(String(), line);
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    if (Word("true")) return TJsonValue::MakeBool(true, line);
    if (Word("false")) return TJsonValue::MakeBool(false, line);
    if (Word("null")) return TJsonValue();
    Fail(std::string("unexpected character '") + c + "'");
  }

  // Compares at FPos without skipping blanks, since Peek already did. compare stops at the end of
  // the text, so a truncated "tru" does not match.
  bool Word(const char* w) {
    std::string s(w);
    if (FText.compare(FPos, s.size(), s) != 0) return false;
    FPos += s.size();
    return true;
  }

  TJsonValue Object(int depth) {
    TJsonValue obj = TJsonValue::MakeObject(FLine);
    Expect('{');
    // "{}" is handled before the loop. Inside the loop every member needs a quoted name, so "{,}"
    // and a trailing comma fail.
    if (Peek() == '}') {
      ++FPos;
      return obj;
    }
    for (;;) {
      if (Peek() != '"') Fail("expected a member name in quotes");
      std::string key = String();
      if (obj.Find(key)) Fail("member \"" + key + "\" appears twice");
      Expect(':');
      obj.Set(std::move(key), Value(depth + 1));
      // Consumes the separator whatever it is, and only '}' or ',' let parsing go on.
      char c = Peek();
      ++FPos;
      if (c == '}') return obj;
      if (c != ',') Fail("expected ',' or '}'");
    }
  }

  TJsonValue Array(int depth) {
    TJsonValue arr = TJsonValue::MakeArray(FLine);
    Expect('[');
    if (Peek() == ']') {
      ++FPos;
      return arr;
    }
    for (;;) {
      arr.Append(Value(depth + 1));
      char c = Peek();
      ++FPos;
      if (c == ']') return arr;
      if (c != ',') Fail("expected ',' or ']'");
    }
  }

  // Accepts an optional minus, then digits, then an optional fraction and an optional exponent,
  // each of which needs at least one digit. "1.", "1e" and a lone "-" fail. The checked text then
  // goes to strtod.
  TJsonValue Number() {
    int line = FLine;
    size_t start = FPos;
    if (FText[FPos] == '-') ++FPos;
    auto digits = [&] {
      size_t from = FPos;
      while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
      return FPos > from;
    };
    if (!digits()) Fail("malformed number");
    if (FPos < FText.size() && FText[FPos] == '.') {
      ++FPos;
      if (!digits()) Fail("malformed number");
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      ++FPos;
      if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
      if (!digits()) Fail("malformed number");
    }
    std::string s = FText.substr(start, FPos - start);
    return TJsonValue::MakeNumber(std::strtod(s.c_str(), nullptr), line);
  }

  // Strings become Latin-1 bytes: \u escapes above 0xFF are refused, raw
  // bytes pass through unchanged (scenario files may be Latin-1 or UTF-8).
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (FPos >= FText.size()) Fail("unterminated string");
      char c = FText[FPos++];
      if (c == '"') return out;
      // A raw newline is refused. This also keeps FLine right, because String never counts lines.
      if (c == '\n') Fail("line break inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (FPos >= FText.size()) Fail("unterminated string");
      char e = FText[FPos++];
      switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (FPos + 4 > FText.size()) Fail("short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
          char h = FText[FPos++];
          v <<= 4;
          if (h >= '0' && h <= '9') v |= static_cast<unsigned>(h - '0');
          else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned>(h - 'a' + 10);
          else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned>(h - 'A' + 10);
          else Fail("bad hexadecimal digit in \\u escape");
        }
        if (v > 0xFF) Fail("\\u escape beyond Latin-1");
        out += static_cast<char>(v);
        break;
      }
      default: Fail(std::string("unknown escape \\") + e);
      }
    }
  }

  // Holds a reference, so the text must outlive the parser; ParseJson meets this by using the
  // parser only as a temporary.
  const std::string& FText;
  size_t FPos = 0;
  int FLine = 1;
};

} // namespace

TJsonValue ParseJson(const std::string& text) {
  return TParser(text).Document();
}

} // namespace plova::sim
