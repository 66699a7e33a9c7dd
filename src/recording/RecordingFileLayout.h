#pragma once
// The fixed parts of the ".cvrf" recording file that its reader and writer
// share: the 80-byte header that identifies the format, the notice after it
// and the version strings of the XML block.

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

namespace plova::cvrf {

static_assert(std::endian::native == std::endian::little, "the binary block is read and written in host order");

inline constexpr std::string_view kNotice =
    "Attention: This is a binary data file and cannot be modified!\r\n"
    "Achtung: Dies ist eine bin\xE4re Datei und darf nicht ge\xE4ndert werden!\r\n"
    "\x1A\r\n";
inline constexpr size_t kHeaderSize = 80;
// Only this much of the header tells a recording file from other files.
inline constexpr size_t kHeaderCompared = 40;
// Ends the XML block and starts the binary block.
inline constexpr char kSeparator = '\x1A';

inline constexpr std::string_view kVersionOld = "VDRWIN_V02_E01";
inline constexpr std::string_view kVersionWide = "VDRWIN_V02_E02";
inline constexpr std::string_view kVersionTextImport = "PLOVA_V03_E01";

// The header: the title padded with blanks to 78 characters, then CR LF.
inline std::string Header() {
  std::string h = "Corvane binary recording file";
  h.resize(kHeaderSize - 2, ' ');
  return h + "\r\n";
}

inline bool IsAcceptedVersion(std::string_view v) {
  return v == kVersionOld || v == kVersionWide || v == kVersionTextImport;
}

} // namespace plova::cvrf
