// Fuzz target for the recording file reader: the input is a whole ".cvrf"
// file. Any outcome but a clean read or an EOvraError is a fault; a recording
// that was read is also written back and must read again with the same
// counts.
#include "base/Errors.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<plova::TRecording> r;
  try {
    r = plova::TRecordingFileReader::Read(in);
  } catch (const plova::EOvraError&) {
    return 0;
  }
  r->ApplyViewSettingsText(r->ViewSettingsText());
  std::stringstream out;
  plova::TRecordingFileWriter::Write(*r, out);
  auto again = plova::TRecordingFileReader::Read(out);
  if (again->RecordCount() != r->RecordCount() || again->ChannelCount() != r->ChannelCount()) __builtin_trap();
  return 0;
}
