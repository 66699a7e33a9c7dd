#pragma once
// Reads the ".cvrf" recording file (an 80-byte header, a short notice, an
// XML block with every parameter, a separator byte and the binary block with
// the samples) from a byte stream and answers a complete recording. Every
// count in the file is checked against the bytes the stream still holds
// before anything is allocated for it, so a damaged or hostile file ends in
// a clear error, never in a huge allocation or a read past its end. A reader
// leaves nothing behind on failure: the caller gets a recording or an error.
// Any thread; one call uses only its own objects.

#include <filesystem>
#include <iosfwd>
#include <memory>

namespace plova {

class TRecording;

class TRecordingFileReader {
public:
  // Reads a whole recording file from in, from its current position on.
  // Answers the recording (IsSaved unless the comment named channels, no
  // FileName). Raises EFileError for a stream that is not a recording file
  // ("Unknown File: …"), a refused version or a count the stream cannot
  // hold, EXmlError for a broken XML block or a stream that ends early.
  // The stream must be able to tell its size (files and string streams).
  static std::unique_ptr<TRecording> Read(std::istream& in);
  // Opens path and reads it as Read does; the recording gets path as its
  // FileName and HasFileName. Raises EFileError with the system's reason
  // when the file cannot be opened.
  static std::unique_ptr<TRecording> ReadFile(const std::filesystem::path& path);
};

} // namespace plova
