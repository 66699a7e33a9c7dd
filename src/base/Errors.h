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
// The message is the system's English words (logs, plova-cli); where a
// window tells the user in a main-table text of its own instead, textId
// names that text (-1: none).
class EFileError : public EOvraError {
public:
  explicit EFileError(const std::string& msg, int textId = -1) : EOvraError(msg), FTextId(textId) {}
  int TextId() const { return FTextId; }

private:
  int FTextId;
};

// A command line that cannot be carried out as written: a missing or
// unknown option, a value out of range.
class EUsageError : public std::runtime_error {
public:
  explicit EUsageError(const std::string& msg) : std::runtime_error(msg) {}
};

// Runs action and drops an error of class E (and only of E: anything else
// still passes), for a step whose failure the caller may rightly pass over.
// `why` says why being quiet is right there; it is the reader's note, kept
// in the call so the reason stands where the error is swallowed.
// Answers whether the action completed.
template <class E, class F>
bool IgnoreFailure([[maybe_unused]] const char* why, F&& action) {
  try {
    action();
    return true;
  } catch (const E&) {
    return false;
  }
}

} // namespace plova
