#pragma once
// The program's texts, settings and device names are Latin-1 bytes; these
// are the two conversions to and from what the widgets show.

#include <QString>

#include <string>
#include <string_view>

namespace plova {

inline QString L1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ToL1(const QString& s) { return s.toLatin1().toStdString(); }

} // namespace plova
