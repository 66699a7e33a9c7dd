#pragma once
// Runs a program and collects its exit code, stdout and stderr.

#include <string>
#include <vector>

namespace plova::test {

struct TProcessResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "");

} // namespace plova::test
