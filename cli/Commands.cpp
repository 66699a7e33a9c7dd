// The command groups of plova-cli. Each group lives in its own file and
// registers here.
#include "CliCommon.h"

namespace plova::cli {
void RegisterTextCommands();
void RegisterRecordingCommands();
void RegisterLinkCommands();
void RegisterDeviceCommands();
} // namespace plova::cli

void RegisterCommandGroups() {
  plova::cli::RegisterTextCommands();
  plova::cli::RegisterRecordingCommands();
  plova::cli::RegisterLinkCommands();
  plova::cli::RegisterDeviceCommands();
}
