// "plova-cli recording picture": the graph of a recording as the picture
// window composes it, written as a JPEG file. The only command that paints,
// so the only one that starts a (windowless) Qt GUI application.
#include "CliRecording.h"

#include "recording/Recording.h"
#include "view/GraphPicture.h"
#include "view/GraphicView.h"
#include "view/JpegFile.h"
#include "view/MinMaxPyramid.h"

#include <QGuiApplication>
#include <QImage>

#include <optional>

namespace plova::cli {

namespace {

constexpr int kMinSide = 64, kMaxSide = 16384;

struct TPictureArgs {
  std::string File, Out;
  int Width = 1200, Height = 800;
  std::optional<std::string> View;  // Latin-1
};

int Side(const std::string& text, const std::string& whole) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    throw EUsageError("bad --size \"" + FromUtf8(whole) + "\" (expected WxH)");
  const int v = std::stoi(text);
  if (v < kMinSide || v > kMaxSide)
    throw EUsageError("--size " + FromUtf8(whole) + ": width and height must be 64...16384");
  return v;
}

TPictureArgs Parse(const std::vector<std::string>& args) {
  TPictureArgs p;
  bool haveOut = false, haveFile = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsOption(a, "--out")) {
      p.Out = OptionValue(args, i, "--out");
      haveOut = true;
    } else if (IsOption(a, "--size")) {
      const std::string v = OptionValue(args, i, "--size");
      const size_t x = v.find_first_of("xX");
      if (x == std::string::npos) throw EUsageError("bad --size \"" + FromUtf8(v) + "\" (expected WxH)");
      p.Width = Side(v.substr(0, x), v);
      p.Height = Side(v.substr(x + 1), v);
    } else if (IsOption(a, "--view")) {
      p.View = FromUtf8(OptionValue(args, i, "--view"));
    } else if (a.size() > 1 && a[0] == '-') {
      throw EUsageError("unknown option \"" + FromUtf8(a) + "\"");
    } else if (!haveFile) {
      p.File = a;
      haveFile = true;
    } else {
      throw EUsageError("expected one FILE");
    }
  }
  if (!haveFile) throw EUsageError("expected one FILE");
  if (!haveOut || p.Out.empty()) throw EUsageError("picture needs --out F.jpg");
  return p;
}

// The saved view of that name; a name the recording does not hold is a
// wrong command line.
std::string SavedView(const TRecording& r, const std::string& name) {
  const TSnapshotCam& cam = r.SnapshotCamera();
  for (int i = 0; i < cam.Count(); ++i)
    if (cam.Item(i).Name == name) return cam.Item(i).Data;
  throw EUsageError("the recording holds no saved view \"" + name + "\"");
}

// Qt needs a GUI application for fonts and images; without a display it
// runs on the offscreen platform.
std::unique_ptr<QGuiApplication> StartGui() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "plova-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int RunPicture(TCliContext& ctx, std::vector<std::string>& args) {
  const TPictureArgs p = Parse(args);
  auto rec = LoadRecordingFile(p.File);
  const std::string viewText = p.View ? SavedView(*rec, *p.View) : std::string();
  auto app = StartGui();
  TGraphicView view;
  view.SetFormat(ctx.Format);
  view.SetRecording(rec.get());
  if (p.View) view.ApplyView(viewText);
  TMinMaxCache cache;
  const QImage picture =
      ComposeGraphPicture(view, cache, QSize(p.Width, p.Height)).convertToFormat(QImage::Format_RGB888);
  WriteJpegFile(p.Out, picture.constBits(), picture.width(), picture.height(),
                static_cast<int>(picture.bytesPerLine()));
  return ExitOk;
}

} // namespace plova::cli
