#pragma once
// File names from templates such as "%Name_%Nr:3_%Date_%Time": the macros
// expand to placeholders ("%n", "%#", "%YYYY", "%MM", "%DD", "%hh", "%mm",
// "%ss"), each optionally followed by ":" and a digit giving a minimum width
// padded with "0".

#include "base/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace plova {

class TFilenameParser {
public:
  static constexpr int kPresetCount = 4;
  // The preset templates 0 … 3.
  static const char* PresetTemplate(int index);

  void SetTemplate(const std::string& templ);
  void SetTemplateType(int index);
  void SetPattern(const std::string& pattern);
  // The device-supplied name: it can never name another folder, so "/",
  // "\" and control characters become "_", and "", "." and ".." become "_".
  void SetName(const std::string& name);
  void SetNumber(int number) { FNumber = number; }
  void SetDateTime(TDateTime t);

  // Fills the placeholders. Each file name is made by SetPattern (or
  // SetTemplate), the value setters and one GetResult, since the
  // replacement consumes the placeholders.
  std::string GetResult();

  const std::string& Template() const { return FTemplate; }
  const std::string& Pattern() const { return FPattern; }
  const std::string& Name() const { return FName; }

  // Template editing of the naming dialog.
  // The character after the first ":" becomes digit.
  static std::string ApplyDigits(const std::string& templ, char digit);
  // Appends "_" + macro after removing every earlier occurrence of it.
  static std::string InsertMacro(const std::string& templ, const std::string& macro);
  // Replaces the number macro with "%Nr:" + digit.
  static std::string InsertNumberMacro(const std::string& templ, char digit);

  static std::string SafeName(const std::string& name);

private:
  void Replace(const std::string& placeholder, const std::string& value);
  std::string FTemplate, FPattern, FResult, FName;
  int FNumber = 0;
  uint16_t FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMinute = 0, FSecond = 0;
};

// folder / fileName, refused with EFileError when the name would leave the
// folder (an absolute name, or ".." steps out of it).
std::filesystem::path PathInFolder(const std::filesystem::path& folder, const std::string& fileName);

} // namespace plova
