#pragma once
// Captions and list items of a window come from the language tables: each
// control is named after the text ids it shows, "x" + number + "x" + role
// ("x05xFileMenuItem") or, for lists, "x" + first + "x" + last + "x" + role
// ("x10x12xFormatBox"), and the window hands its text base.

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace plova {

using TTextLookup = std::function<std::string(int)>;

// Dynamic property of an embedded frame that applies its own texts with its
// own base: ApplyTexts leaves the frame and everything inside it alone.
inline constexpr char kOwnTextBaseProperty[] = "plovaOwnTextBase";
void MarkOwnTextBase(QWidget* frame);

struct TTextName {
  bool Valid = false;  // a first number was found
  int First = 0;
  bool HasLast = false;  // a list range follows
  int Last = 0;
};
// Reads the text numbers of a control name.
TTextName ParseTextName(std::string_view name);

// Fills every named control of window (children in creation order) with
// lookup(base + number); lists get lookup(base + first) … lookup(base + last).
void ApplyTexts(QWidget* window, int base, const TTextLookup& lookup);
// The same with the main text table (GetText).
void ApplyTexts(QWidget* window, int base);

} // namespace plova
