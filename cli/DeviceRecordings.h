#pragma once
// The recordings actions of "plova-cli device": list and download.
#include "CliCommon.h"

#include <string>
#include <vector>

namespace plova::cli {

extern const char* const kRecordingUsage;
extern const char* const kRecordingUsageTail;
// The command line names a recordings action.
bool IsRecordingAction(const std::vector<std::string>& args);
int RunDeviceRecordings(TCliContext& ctx, std::vector<std::string>& args);

} // namespace plova::cli
