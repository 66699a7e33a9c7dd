#pragma once
// printf-style formatting of language texts with type checking. The texts
// come from tables that translators edit, so a placeholder that does not fit
// its argument must raise a clear error instead of reading the wrong type.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plova {

class TFmtArg {
public:
  TFmtArg(int v) : FValue(static_cast<int64_t>(v)) {}
  TFmtArg(long v) : FValue(static_cast<int64_t>(v)) {}
  TFmtArg(long long v) : FValue(static_cast<int64_t>(v)) {}
  TFmtArg(unsigned v) : FValue(static_cast<int64_t>(v)) {}
  TFmtArg(unsigned long v) : FValue(static_cast<int64_t>(v)) {}
  TFmtArg(unsigned long long v) : FValue(static_cast<int64_t>(v)) {}
  TFmtArg(char v) : FValue(static_cast<int64_t>(static_cast<unsigned char>(v))) {}
  TFmtArg(double v) : FValue(v) {}
  TFmtArg(const char* v) : FValue(std::string(v ? v : "")) {}
  TFmtArg(std::string v) : FValue(std::move(v)) {}
  TFmtArg(std::string_view v) : FValue(std::string(v)) {}

  bool IsInt() const { return std::holds_alternative<int64_t>(FValue); }
  bool IsFloat() const { return std::holds_alternative<double>(FValue); }
  bool IsString() const { return std::holds_alternative<std::string>(FValue); }
  int64_t Int() const { return std::get<int64_t>(FValue); }
  double Float() const { return std::get<double>(FValue); }
  const std::string& Str() const { return std::get<std::string>(FValue); }

private:
  std::variant<int64_t, double, std::string> FValue;
};

// Formats fmt with args. Conversions: d i u x X o c (integer), f e E g G
// (floating; an integer argument is accepted), s (string), %% ; flags, width
// and precision as in C, "*" taking an integer argument. A "%g" without
// precision prints up to 15 significant digits. Raises EOvraError naming the
// format when a placeholder is unknown, lacks its argument or gets the wrong
// type, or when arguments are left over.
std::string Format(std::string_view fmt, std::initializer_list<TFmtArg> args);

// The sequence of conversion characters of a format ("%s %5.2f %%" → "sf"),
// with "*" contributing a "*". Used to compare translations.
std::string PlaceholderSignature(std::string_view fmt);

// General notation with up to 15 significant digits ("%.15g"), '.' separator.
std::string FloatToStrG15(double v);

} // namespace plova
