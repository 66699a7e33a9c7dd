#pragma once
// What the "recording" commands share: opening a recording file the way the
// workstation opens it, the picture command and the export commands.

#include "CliCommon.h"

#include <memory>
#include <string>
#include <vector>

namespace plova {
class TRecording;
}

namespace plova::cli {

// The recording in path (a .cvrf or a legacy file). Raises EFileError that
// names the file when it cannot be read.
std::unique_ptr<TRecording> LoadRecordingFile(const std::string& path);

// "recording picture FILE --out F.jpg [--size WxH] [--view NAME]"; args
// start with "picture".
int RunPicture(TCliContext& ctx, std::vector<std::string>& args);

// "recording export FILE --out PATH [...]" and "recording export-folder DIR
// --out OUTDIR [...]"; args start with "export" or "export-folder".
int RunExport(TCliContext& ctx, std::vector<std::string>& args);

} // namespace plova::cli
