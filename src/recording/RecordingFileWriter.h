#pragma once
// Writes a recording as a ".cvrf" recording file: the 80-byte header, the
// notice, the XML block with every parameter, the separator byte and the
// binary block with the samples (16 or 32 bits per sample as each channel
// says). Any thread; one call uses only its own objects.

#include <filesystem>
#include <iosfwd>
#include <string>

namespace plova {

class TRecording;

class TRecordingFileWriter {
public:
  // The version string a save of r writes now: text imports have their own,
  // device downloads and recordings with a 32-bit channel the wide one.
  static std::string Version(const TRecording& r);
  // Writes r as a whole recording file to out. Raises EFileError when out
  // refuses the bytes.
  static void Write(const TRecording& r, std::ostream& out);
  // Writes r safely to path (a temporary file, then renamed) and marks it
  // saved. Raises EFileError with the reason on failure; the old file and
  // the unsaved state then stay. Does not touch FileName.
  static void Save(TRecording& r, const std::filesystem::path& path);
};

} // namespace plova
