// Fuzz target for the recording file reader: the input is a whole ".cvrf"
// file. Any outcome but a clean load or an EOvraError is a fault; a loaded
// recording is also written back and read again.
#include "base/Errors.h"
#include "recording/Recording.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One private folder per process, removed at exit.
struct TScratch {
  std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("plova-fuzz-rec-" + std::to_string(getpid()));
  TScratch() { std::filesystem::create_directories(Dir); }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

std::filesystem::path ScratchFile(const char* name) {
  static TScratch scratch;
  return scratch.Dir / name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto in = ScratchFile("in.cvrf");
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  plova::TRecording r;
  try {
    r.LoadFromFile(in);
  } catch (const plova::EOvraError&) {
    return 0;
  }
  (void)r.ViewSettingsText();
  r.ApplyViewSettingsText(r.ViewSettingsText());
  auto out = ScratchFile("out.cvrf");
  r.SaveToFile(out);
  plova::TRecording again;
  again.LoadFromFile(out);
  if (again.RecordCount != r.RecordCount || again.ChannelCount != r.ChannelCount) __builtin_trap();
  return 0;
}
