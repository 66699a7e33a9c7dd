#include "ui/recording/EditCommands.h"

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::span<const std::string_view> kBuilt{};
} // namespace

bool TEditCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

void TEditCommands::ExtractRecording() {}
void TEditCommands::CurvesOverlay() {}
void TEditCommands::TimeShift() {}
void TEditCommands::CalculatedChannel() {}
void TEditCommands::FilteredChannel() {}
void TEditCommands::DeleteChannel() {}

} // namespace plova
