#pragma once
// Small recordings and hand-made recording files for the tests.

#include "recording/Recording.h"

#include <memory>
#include <string>

namespace plova::test {

// A recording with `channels` 16-bit channels and `records` records; sample
// i of channel c is 100 * c + i; time stamps start at `firstStamp`.
std::unique_ptr<TRecording> MakeRecording(int channels, int records, bool timeStamps, uint32_t firstStamp = 1000);

// Header, notice, the root and parameter elements around `parameters`, the
// separator and `binary`.
std::string MakeRecordingFile(const std::string& parameters, const std::string& binary,
                              const std::string& version = "VDRWIN_V02_E01");

// Little-endian bytes.
std::string U32(uint32_t v);
std::string I16(int16_t v);

} // namespace plova::test
