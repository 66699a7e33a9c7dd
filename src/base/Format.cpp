/*
 * Formats printf-style texts over typed arguments. ParsePlaceholder splits each conversion into
 * flags, width, precision and conversion character. Format rebuilds a C format from these parts,
 * picks the length modifier from the argument's type, and hands integers and floats to snprintf
 * while padding strings by hand. Arguments are consumed left to right, with a '*' width or
 * precision taking its argument before the value. Every mismatch raises through Bad.
 * PlaceholderSignature reuses the same parser to list conversions without formatting anything.
 */
#include "base/Format.h"

#include "base/Errors.h"

#include <algorithm>
#include <cstdio>

namespace plova {

namespace {

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parts of one conversion as written; width and prec stay text so that "*" can be told apart from
// digits.
struct TPlaceholder {
  std::string flags;
  std::string width;  // digits or "*"
  std::string prec;   // digits or "*"; hasPrec tells whether "." stood
  bool hasPrec = false;
  char conv = 0;
};

// Parses a conversion at fmt[i] (just after '%'); advances i past it.
bool ParsePlaceholder(std::string_view fmt, size_t& i, TPlaceholder& ph) {
  while (i < fmt.size() && IsFlag(fmt[i])) ph.flags += fmt[i++];
  if (i < fmt.size() && fmt[i] == '*') ph.width = fmt[i++];
  else
    while (i < fmt.size() && IsDigit(fmt[i])) ph.width += fmt[i++];
  if (i < fmt.size() && fmt[i] == '.') {
    ph.hasPrec = true;
    ++i;
    if (i < fmt.size() && fmt[i] == '*') ph.prec = fmt[i++];
    else
      while (i < fmt.size() && IsDigit(fmt[i])) ph.prec += fmt[i++];
  }
  // Length modifiers carry no meaning here: the argument types are known.
  while (i < fmt.size() && (fmt[i] == 'l' || fmt[i] == 'h' || fmt[i] == 'L' || fmt[i] == 'z')) ++i;
  // Running out of text before the conversion character fails, as does any character outside the
  // listed set. i has still moved past what was read.
  if (i >= fmt.size()) return false;
  ph.conv = fmt[i++];
  return std::string_view("diuxXocfeEgGs").find(ph.conv) != std::string_view::npos;
}

[[noreturn]] void Bad(std::string_view fmt, const char* why) {
  throw EOvraError(std::string("Format error (") + why + ") in \"" + std::string(fmt) + "\"");
}

} // namespace

std::string Format(std::string_view fmt, std::initializer_list<TFmtArg> args) {
  std::string out;
  auto arg = args.begin();
  // Serves '*' width and precision: there must be an argument, it must be an integer, and the
  // iterator steps past it.
  auto takeInt = [&]() -> int64_t {
    if (arg == args.end()) Bad(fmt, "missing argument");
    if (!arg->IsInt()) Bad(fmt, "argument type");
    return (arg++)->Int();
  };
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    TPlaceholder ph;
    if (!ParsePlaceholder(fmt, i, ph)) Bad(fmt, "unknown placeholder");
    std::string cfmt = "%" + ph.flags;
    int widthVal = -1, precVal = -1;
    bool leftAlign = ph.flags.find('-') != std::string::npos;
    if (ph.width == "*") widthVal = static_cast<int>(takeInt());
    else if (!ph.width.empty()) widthVal = std::stoi(ph.width);
    // A negative '*' width means left alignment with its absolute value, as in C. Example:
    // Format("%*d", {-5, 42}) builds "%-5lld" and gives "42   ".
    if (widthVal < 0 && ph.width == "*") {
      leftAlign = true;
      widthVal = -widthVal;
    }
    // The 400 cap keeps integer and character pieces inside buf; a width of -1 still means none.
    // Floating pieces can be longer and are handled below.
    widthVal = std::min(widthVal, 400);
    if (widthVal >= 0) cfmt += (leftAlign && ph.flags.find('-') == std::string::npos ? "-" : "") + std::to_string(widthVal);
    if (ph.hasPrec) {
      if (ph.prec == "*") precVal = static_cast<int>(takeInt());
      else precVal = ph.prec.empty() ? 0 : std::stoi(ph.prec);
      precVal = std::min(precVal, 400);
      if (precVal >= 0) cfmt += "." + std::to_string(precVal);
    }
    if (arg == args.end()) Bad(fmt, "missing argument");
    const TFmtArg& a = *arg++;
    char buf[512];
    std::string piece;
    switch (ph.conv) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': {
      if (!a.IsInt()) Bad(fmt, "argument type");
      if (ph.conv == 'c') {
        cfmt += 'c';
        // Only the low byte of the integer is printed as the character.
        std::snprintf(buf, sizeof buf, cfmt.c_str(), static_cast<int>(a.Int() & 0xFF));
      } else {
        char conv = ph.conv == 'i' ? 'd' : ph.conv;
        // Integers always use the long long form, so the argument's type, not a length modifier in
        // the text, sets the size.
        cfmt += "ll";
        cfmt += conv;
        std::snprintf(buf, sizeof buf, cfmt.c_str(), static_cast<long long>(a.Int()));
      }
      piece = buf;
      break;
    }
    case 'f': case 'e': case 'E': case 'g': case 'G': {
      double v;
      if (a.IsFloat()) v = a.Float();
      else if (a.IsInt()) v = static_cast<double>(a.Int());
      else Bad(fmt, "argument type");
      // Without a usable precision, %g and %G get 15 significant digits instead of C's 6;
      // Format("%g", {0.1}) still gives "0.1".
      if ((ph.conv == 'g' || ph.conv == 'G') && precVal < 0) cfmt += ".15";
      cfmt += ph.conv;
      int n = std::snprintf(buf, sizeof buf, cfmt.c_str(), v);
      // %f of a large value can need more than 512 characters; snprintf then reports the full
      // length, and the piece is formatted again into a string of that size.
      if (n >= static_cast<int>(sizeof buf)) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), cfmt.c_str(), v);
        big.resize(static_cast<size_t>(n));
        piece = big;
      } else {
        piece = buf;
      }
      break;
    }
    case 's': {
      if (!a.IsString()) Bad(fmt, "argument type");
      std::string s = a.Str();
      // Precision cuts the string to that many bytes before width pads it with blanks on the left
      // or right; no other flag affects strings.
      if (precVal >= 0 && s.size() > static_cast<size_t>(precVal)) s.resize(static_cast<size_t>(precVal));
      size_t w = widthVal > 0 ? static_cast<size_t>(widthVal) : 0;
      if (s.size() < w) {
        if (leftAlign) s.append(w - s.size(), ' ');
        else s.insert(0, w - s.size(), ' ');
      }
      piece = s;
      break;
    }
    }
    out += piece;
  }
  // Each argument must be used; leftovers are an error even when the text printed fine.
  if (arg != args.end()) Bad(fmt, "too many arguments");
  return out;
}

std::string PlaceholderSignature(std::string_view fmt) {
  std::string sig;
  for (size_t i = 0; i < fmt.size();) {
    if (fmt[i] != '%') {
      ++i;
      continue;
    }
    ++i;
    if (i < fmt.size() && fmt[i] == '%') {
      ++i;
      continue;
    }
    TPlaceholder ph;
    bool ok = ParsePlaceholder(fmt, i, ph);
    // A '*' precision is recorded only after a '.', so "%*.*f" gives "**f". A conversion that
    // fails to parse shows as '?'.
    if (ph.width == "*") sig += '*';
    if (ph.prec == "*") sig += '*';
    sig += ok ? ph.conv : '?';
  }
  return sig;
}

std::string FloatToStrG15(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

} // namespace plova
