#pragma once
// Drives ovra-sim from the tests: starts it on a pseudo-terminal, waits for
// "ready", and talks to it with frames built here (independent of both the
// simulator's code and the workstation's).

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plova::test {

using TBytes = std::vector<uint8_t>;

TBytes Bytes(const std::string& s);
TBytes Le32(uint32_t v);
std::string Text(const TBytes& b);

// STX, LEN, ADR, NR, DATA, CHK, ETX with CHK = ~(LEN + ADR + NR + DATA).
TBytes Frame(char address, uint8_t number, const TBytes& data = {});

struct TAnswer {
  char Address = 0;
  uint8_t Number = 0;
  TBytes Data;
};
// Decodes one well-formed frame that fills `bytes` exactly; nullopt when
// anything about it is wrong (checksum, LEN, ETX, trailing bytes).
std::optional<TAnswer> Decode(const TBytes& bytes);

class TSimProcess {
public:
  // Starts ovra-sim with --pty <dir>/tty and the extra arguments.
  explicit TSimProcess(std::vector<std::string> args, bool withControl = false);
  ~TSimProcess();

  const std::string& Link() const { return FLink; }
  const std::string& ControlPath() const { return FControl; }
  pid_t Pid() const { return FPid; }
  // Sends SIGTERM and answers the exit code.
  int Terminate();
  // Runs one control command line and answers the reply line.
  std::string Control(const std::string& json);

private:
  std::string FDir, FLink, FControl;
  pid_t FPid = -1;
  int FOut = -1;
};

// The workstation's end of the line: the slave side opened by the link path.
class TRawLine {
public:
  explicit TRawLine(const std::string& path);
  ~TRawLine();

  void Send(const TBytes& b);
  void Send(const std::string& s) { Send(Bytes(s)); }
  // Reads until `count` bytes came or `ms` passed.
  TBytes Read(size_t count, int ms = 3000);
  // Reads whatever arrives until the line stays quiet for `quietMs`.
  TBytes ReadQuiet(int quietMs = 150);
  // True once the other side has gone (the pty was closed under us).
  bool Hung(int ms = 2000);

  // One request, one answer frame of a plain serial line.
  std::optional<TAnswer> Exchange(char address, uint8_t number, const TBytes& data = {});

private:
  int FFd = -1;
};

} // namespace plova::test
