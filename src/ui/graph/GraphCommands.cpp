#include "ui/graph/GraphCommands.h"

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::span<const std::string_view> kBuilt{};
} // namespace

bool TGraphCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

void TGraphCommands::ShowGraph() {}
void TGraphCommands::FullScale() {}
void TGraphCommands::Scale() {}
void TGraphCommands::ScaleSettings() {}
void TGraphCommands::Settings() {}
void TGraphCommands::Magnifier() {}
void TGraphCommands::InverseMagnifier() {}
void TGraphCommands::Hand() {}
void TGraphCommands::Navigation() {}
void TGraphCommands::Back() {}
void TGraphCommands::Forward() {}
void TGraphCommands::Snapshot() {}
void TGraphCommands::SnapshotList() {}
void TGraphCommands::Ruler() {}
void TGraphCommands::Caliper() {}
void TGraphCommands::Tracker() {}
void TGraphCommands::DeltaTracker() {}
void TGraphCommands::Remark() {}
void TGraphCommands::RemarkList() {}
void TGraphCommands::TakePicture() {}

} // namespace plova
