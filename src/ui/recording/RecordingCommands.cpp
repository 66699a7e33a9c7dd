#include "ui/recording/RecordingCommands.h"

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::span<const std::string_view> kBuilt{};
} // namespace

bool TRecordingCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

void TRecordingCommands::Import() {}
void TRecordingCommands::MergeRecordings() {}
void TRecordingCommands::ShowRecordedData() {}
void TRecordingCommands::ShowDescription() {}

} // namespace plova
