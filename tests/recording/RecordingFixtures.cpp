/*
 * Builds test inputs. MakeRecording fills an in-memory recording with predictable channel names,
 * samples and, if asked, consecutive time stamps. MakeRecordingFile assembles a whole recording
 * file as one byte string: a padded text header, the notice lines, the parameter elements, a
 * separator and then the binary part, which tests build with U32 and I16.
 */
#include "RecordingFixtures.h"

namespace plova::test {

std::unique_ptr<TRecording> MakeRecording(int channels, int records, bool timeStamps, uint32_t firstStamp) {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = 4;
  r->SetShape({.ChannelCount = channels, .RecordCount = records, .HasTimeStamps = timeStamps});
  for (int c = 0; c < channels; ++c) {
    auto& ch = r->Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.ColorIndex = c % 10;
    // Sample i of channel c is 100 * c + i, so channel 2, record 5 holds 205.
    for (int i = 0; i < records; ++i) ch.Values[static_cast<size_t>(i)] = 100 * c + i;
  }
  if (timeStamps)
    for (int i = 0; i < records; ++i) r->TimeBase->TimeStamps[static_cast<size_t>(i)] = firstStamp + static_cast<uint32_t>(i);
  r->LeftYAxis = 1;
  r->ResetView();
  return r;
}

std::string MakeRecordingFile(const std::string& parameters, const std::string& binary, const std::string& version) {
  std::string head = "Corvane binary recording file";
  // The first line is cut or padded to 78 characters, so with CRLF it is always 80 bytes.
  head.resize(78, ' ');
  head += "\r\n";
  head +=
      "Attention: This is a binary data file and cannot be modified!\r\n"
      "Achtung: Dies ist eine bin\xE4re Datei und darf nicht ge\xE4ndert werden!\r\n"
      "\x1A\r\n";
  return head + "<CorvaneRecording RecordingVersion=\"" + version + "\">\r\n  <RecordingParameters>\r\n" + parameters +
         "  </RecordingParameters>\r\n</CorvaneRecording>\r\n\x1A" + binary;
}

std::string U32(uint32_t v) {
  std::string s(4, '\0');
  // Least significant byte first, so 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string I16(int16_t v) {
  auto u = static_cast<uint16_t>(v);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

} // namespace plova::test
