#pragma once
// Writes a picture as a baseline JPEG file through libjpeg, with an error
// manager that returns instead of ending the program. The file is written
// safely: a failure raises EFileError with the reason and leaves no partial
// file (an existing file of that name stays as it was).
// Plain C++; any thread.

#include <cstdint>
#include <filesystem>

namespace plova {

// rgb: height rows of width × 3 bytes, each row stride bytes apart.
// quality 1…100.
void WriteJpegFile(const std::filesystem::path& fileName, const uint8_t* rgb, int width, int height,
                   int stride, int quality = 90);

} // namespace plova
