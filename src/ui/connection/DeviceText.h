#pragma once
// 8-bit text of the link (log lines, device bytes) as the windows show it:
// Windows-1252, which is Latin-1 but for 0x80–0x9F, where devices put the
// euro sign, typographic quotes and the like. Bytes that code page leaves
// unassigned show as a blank, as control characters do in the byte tables.

#include <QString>

#include <string>

namespace plova {

QString DeviceTextToQString(const std::string& text);

} // namespace plova
