#pragma once
// Exception classes of the whole system. Messages are the system's own
// English texts; the user-facing layer maps them to language texts.

#include <stdexcept>
#include <string>

namespace plova {

// Every technical failure of the device library, the file formats and the
// conversions.
class EOvraError : public std::runtime_error {
public:
  explicit EOvraError(const std::string& msg) : std::runtime_error(msg) {}
};

// A failure of the device link (time-out, bad frame, dropped line).
class EOvraLinkError : public EOvraError {
public:
  explicit EOvraLinkError(const std::string& msg) : EOvraError(msg) {}
};

// A number or text that could not be converted (the tolerant parsers).
class EConvertError : public EOvraError {
public:
  explicit EConvertError(const std::string& msg) : EOvraError(msg) {}
};

// A malformed XML stream or scrambled file.
class EXmlError : public EOvraError {
public:
  explicit EXmlError(const std::string& msg) : EOvraError(msg) {}
};

// A file that could not be read or written.
class EFileError : public EOvraError {
public:
  explicit EFileError(const std::string& msg) : EOvraError(msg) {}
};

} // namespace plova
