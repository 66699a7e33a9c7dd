#pragma once
// One recording in memory: up to 32 channels of integer samples sharing one
// time base, optional per-record minimum/maximum values, state words and
// absolute time stamps, plus the view settings the graph and table show.
// Every per-record array is a flat array of RecordCount entries.

#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "base/Vdr3Utils.h"
#include "recording/History.h"
#include "recording/SampleArray.h"
#include "recording/SnapshotCam.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plova {

class TRecording;
class TDeviceLogSource;

constexpr int kMaxChannels = 32;
constexpr int kMaxRemarks = 100;

// Sources a recording can come from.
constexpr int kSourceLegacyFile = 2;
constexpr int kSourceDevice = 4;
constexpr int kSourceTextImport = 5;

struct TRemarkData {
  int RemarkId = 0;
  bool Visible = true;
  int XAxisIndex = 0;
  int XPosition = 0, YPosition = 0;
  std::string Comment;
  int FontColor = 0, FontSize = 0;
  bool IsBold = false, IsItalic = false, IsUnderlined = false;
  bool IsAnchored = false;
  int AnchorIndex = 0, AnchorChannel = 0;
  int BoxWidth = 50;
};

// Base of the parts of a recording: knows its owner.
class TRecordingWrapper {
public:
  explicit TRecordingWrapper(TRecording& owner) : FRecording(&owner) {}
  TRecording& Recording() const { return *FRecording; }

protected:
  TRecording* FRecording;
};

// One channel.
class TRecordingSensorWrapper : public TRecordingWrapper {
public:
  using TRecordingWrapper::TRecordingWrapper;

  TSampleArray Values, MinValues, MaxValues;
  int Style = 0;
  int ColorIndex = 0;
  bool Has32BitSize = false;
  std::string CustomName;
  int32_t DeviceLoRange = 0, DeviceHiRange = 100;
  int32_t FullLoRange = 0, FullHiRange = 100;
  int32_t CurrentLoRange = 0, CurrentHiRange = 100;
  int Decimals = 0;
  std::string MeasureUnit;
  bool Visible = true;
  std::string Comment;
  bool ShowMinMax = false;
  bool NoOriginalSensor = false;
  std::string DeviceName = "Unknown";

  int TimeShift() const { return FTimeShift; }
  // A shift is an edit: the recording becomes unsaved.
  void SetTimeShift(int shift);
  // Used by readers, which must not mark the recording changed.
  void SetTimeShiftRaw(int shift) { FTimeShift = shift; }

  // Samples by record, shifted when the recording applies time shifts; the
  // marker outside the data.
  int32_t Value(int i) const { return At(Values, i); }
  int32_t MinValue(int i) const { return At(MinValues, i); }
  int32_t MaxValue(int i) const { return At(MaxValues, i); }
  std::string FormatValue(int i, const TFormatSettings& fs) const;

  double Normalized(int32_t v) const;
  int32_t FromNormalized(double x) const;
  int32_t ScaleToPixels(int32_t v, int top, int bottom) const;
  void VisibleMinMax(int32_t& lo, int32_t& hi) const;
  void SetCurrentRange(int32_t lo, int32_t hi);
  void ResetCurrentRange() { SetCurrentRange(FullLoRange, FullHiRange); }

  std::string ChannelCaption() const;
  std::string ChannelLongCaption() const;
  std::string UnitCaption() const;

  // Copies every setting and array of other (not the owner).
  void CopyFrom(const TRecordingSensorWrapper& other);

private:
  int32_t At(const TSampleArray& a, int i) const;
  int FTimeShift = 0;
};

// The time base.
class TRecordingTimeWrapper : public TRecordingWrapper {
public:
  using TRecordingWrapper::TRecordingWrapper;

  std::vector<uint32_t> TimeStamps;
  std::unique_ptr<TRecordingSensorWrapper> SubTimes;  // 0.1 ms units
  std::string TimeUnit;
  int TimeFactor = 1, TimeDecimals = 0;
  bool TimeStampHasDate = false;
  int LoRange = 0, HiRange = 100;
  int FirstVisibleIndex = 0, LastVisibleIndex = 0;

  int SubTime(int i) const;
};

class TRecordingStateWrapper : public TRecordingWrapper {
public:
  using TRecordingWrapper::TRecordingWrapper;
  std::vector<uint16_t> StateValues;
  int StateCodeId = 0;
};

// What a recording holds: its channels, its records and which per-record
// arrays exist. Sub-times exist only with time stamps.
struct TRecordingShape {
  int ChannelCount = 0;  // 0…kMaxChannels, without the sub-time channel
  int RecordCount = 0;
  bool HasMinMaxValues = false;
  bool HasTimeStamps = false;
  bool HasSubTimes = false;
  bool HasStates = false;
};

// Compatibility codes of Append.
enum TAppendResult {
  AppendOk = 0,
  AppendTooLarge = 1,
  AppendChannelsDiffer = 2,
  AppendNoTimeStamps = 3,
  AppendMinMaxDiffer = 4,
  AppendStatesDiffer = 5
};

class TRecording {
public:
  TRecording();
  ~TRecording();
  TRecording(const TRecording&) = delete;
  TRecording& operator=(const TRecording&) = delete;

  // --- fields (file names in the recording file where they exist)
  std::filesystem::path FileName;
  std::string SensorId;
  int LastRemarkId = 0;
  int RepairIndex = 0;
  int RepairKind = 0;
  std::vector<std::string> ChannelNames;
  bool HasChannelNames = false;
  int RecordingSource = 0;
  std::string DeviceRecordingName;
  int DeviceRecordingNumber = 0;
  TDateTime StartTime = 0, StopTime = 0;
  int TriggerState = 0;
  TDateTime TriggerTime = 0;
  int RecordingType = 0;
  int SimpleCurvMode = 0;
  std::vector<std::unique_ptr<TRecordingSensorWrapper>> Channels;
  std::unique_ptr<TRecordingTimeWrapper> TimeBase;
  std::unique_ptr<TRecordingStateWrapper> States;
  std::string Comment, Description;
  bool IsSaved = true;
  bool HasFileName = false;
  uint32_t LeftYAxis = 0, RightYAxis = 0;
  int XAxisIndex = -1;
  int ShowTableMinMax = 0;
  int PreTriggerCount = 0;
  int SampleRate = 0;
  int SerialNumber = 0;
  std::vector<TRemarkData> Remarks;
  std::vector<std::string> InfoStrings;
  bool ApplyTimeShift = false;
  // The version string of the file it was read from (empty otherwise).
  std::string FileVersion;

  THistory& History() { return FHistory; }
  TSnapshotCam& SnapshotCamera() { return FSnapshotCamera; }
  const TSnapshotCam& SnapshotCamera() const { return FSnapshotCamera; }

  TRecordingSensorWrapper& Channel(int i) { return *Channels.at(static_cast<size_t>(i)); }
  const TRecordingSensorWrapper& Channel(int i) const { return *Channels.at(static_cast<size_t>(i)); }

  // --- shape
  int ChannelCount() const { return FShape.ChannelCount; }
  int RecordCount() const { return FShape.RecordCount; }
  bool HasMinMaxValues() const { return FShape.HasMinMaxValues; }
  bool HasTimeStamps() const { return FShape.HasTimeStamps; }
  bool HasSubTimes() const { return FShape.HasSubTimes; }
  bool HasStates() const { return FShape.HasStates; }
  const TRecordingShape& Shape() const { return FShape; }

  // --- construction and filling
  // The one way to give a recording its parts: ChannelCount channels of
  // RecordCount zero samples (with minimum and maximum arrays when
  // HasMinMaxValues), the time base (time stamps and sub-times as the flags
  // say) and the state part (HasStates). Parts that existed are replaced.
  // The step of the time base follows RecordingSource and SampleRate as they
  // are now. A count below 0 counts as 0, channels above kMaxChannels are
  // dropped.
  void SetShape(const TRecordingShape& shape);
  // Sets unit, factor and decimals of a record step (see SampleRate).
  void SetupTimeBase();
  void FillFromDeviceLog(const TDeviceLogSource& log, const std::string& sensorId, bool autoName,
                         const std::filesystem::path& folder, const std::filesystem::path& fileName);

  // --- names
  std::string BaseName() const;
  std::string DisplayName() const;
  std::string ListName() const;

  // --- time base
  int64_t RecordTime(int i) const;
  TDateTime RecordDateTime(int i) const;
  std::string TimeText(int i, const TFormatSettings& fs) const;
  std::string StateText(int i) const;
  // Record of time t; upper selects the upper side of a range end.
  int FindRecord(int64_t t, bool upper, int subTime = -1) const;
  void SetViewRange(int64_t from, int64_t to);
  void ResetView();
  std::string StepText() const;
  std::string TotalDurationText(const TFormatSettings& fs) const;

  // --- view settings
  void NormalizeAxes();
  std::string ChannelSettingsText(int channel) const;
  std::string ViewSettingsText() const;
  void ApplyViewSettingsText(const std::string& text);

  // --- edits
  std::unique_ptr<TRecording> Extract() const;
  int Append(const TRecording& other);
  bool DeleteChannel(int index);
  void AddChannel();
  void RemoveLastChannel();
  void ExtendViewsForNewChannel();
  int FindRemark(int remarkId) const;
  void DeleteRemark(int index);
  int NextRemarkId() { return ++LastRemarkId; }
  int RemarkRecord(const TRemarkData& remark) const;
  void SetRemarkRecord(TRemarkData& remark, int displayed) const;
  int CheckTimeStamps();
  void RepairTimeStamps();
  void TakeChannelNamesFromComment(bool force);
  int64_t DataSize() const;

private:
  TRecordingShape FShape;
  THistory FHistory;
  TSnapshotCam FSnapshotCamera;
};

} // namespace plova
