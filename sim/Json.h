#pragma once
// A small JSON reader for the simulator's scenario files and control
// commands. Scenario files are written by hand, so every error names the
// line where the reader gave up.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plova::sim {

class EJsonError : public std::runtime_error {
public:
  EJsonError(const std::string& msg, int line)
      : std::runtime_error("line " + std::to_string(line) + ": " + msg), FLine(line) {}
  int Line() const { return FLine; }

private:
  int FLine;
};

class TJsonValue {
public:
  enum class TKind { Null, Bool, Number, String, Array, Object };

  TJsonValue() = default;
  static TJsonValue MakeBool(bool v, int line);
  static TJsonValue MakeNumber(double v, int line);
  static TJsonValue MakeString(std::string v, int line);
  static TJsonValue MakeArray(int line);
  static TJsonValue MakeObject(int line);

  TKind Kind() const { return FKind; }
  int Line() const { return FLine; }
  bool IsNull() const { return FKind == TKind::Null; }
  bool IsObject() const { return FKind == TKind::Object; }
  bool IsArray() const { return FKind == TKind::Array; }
  bool IsString() const { return FKind == TKind::String; }
  bool IsNumber() const { return FKind == TKind::Number; }

  // Typed access; a value of another kind raises EJsonError naming `what`
  // and the value's line.
  bool AsBool(const std::string& what) const;
  double AsNumber(const std::string& what) const;
  // A whole number within [lo, hi].
  int64_t AsInt(const std::string& what, int64_t lo, int64_t hi) const;
  const std::string& AsString(const std::string& what) const;
  const std::vector<TJsonValue>& AsArray(const std::string& what) const;

  // Object members; Find answers nullptr for a missing member.
  const TJsonValue* Find(const std::string& key) const;
  const std::vector<std::pair<std::string, TJsonValue>>& Members(const std::string& what) const;

  // Building (used by the parser).
  void Append(TJsonValue v) { FArray.push_back(std::move(v)); }
  void Set(std::string key, TJsonValue v) { FMembers.emplace_back(std::move(key), std::move(v)); }

private:
  [[noreturn]] void Mismatch(const std::string& what, const char* expected) const;

  TKind FKind = TKind::Null;
  int FLine = 0;
  bool FBool = false;
  double FNumber = 0;
  std::string FString;
  std::vector<TJsonValue> FArray;
  std::vector<std::pair<std::string, TJsonValue>> FMembers;
};

// Parses one complete JSON text (trailing blanks allowed, nothing else).
TJsonValue ParseJson(const std::string& text);

} // namespace plova::sim
