/*
 * Builds the graph settings dialog as tabs. Tab 0 is a general page for the time range, date
 * display, min/max mode, left and right axis sets and X axis, and tab c+1 is the page of channel
 * c. Time texts are written, read and checked in one of three forms, and all three helpers choose
 * that form from the recording. CheckEdits validates one tab at a time, both when the user leaves
 * a tab and for every tab on OK. Only when all tabs pass and some active channel is not the X axis
 * does Apply copy the controls into the recording.
 */
#include "ui/graph/SettingsForm.h"

#include "base/DataUtils.h"
#include "base/DateTimeFormat.h"
#include "base/InputChecks.h"
#include "base/Texts.h"
#include "base/Vdr3Utils.h"
#include "recording/Recording.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/EntryChecks.h"
#include "ui/common/Latin1.h"
#include "ui/graph/GraphDialogParts.h"
#include "view/CommonView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plova {

namespace {

// Full ranges keep at least ten raw steps between their ends.
constexpr int32_t kFullLoHighest = kVdr3ValueLimit - 10;
// ApplyChannel uses this to keep FullHi at least this many raw steps above FullLo.
constexpr int32_t kMinFullSpan = 10;
// The int32 bound for times: date stamps are clamped to 0…this before the uint32 cast, and spans
// to ±this.
constexpr int64_t kTimeLimit = 2147483647;
// The number of line style entries. FillStyleCombo draws one sample per entry, and stored channel
// styles are clamped below this count.
constexpr int kLineStyles = 3;

// How the time range is typed: record times of a plain recording as numbers
// of the time unit, device time stamps as date and time, and stamps of a
// device whose clock was not set (the first is 0) as time spans.
enum class TTimeForm { Number, DateTime, Span };

// The form depends on the recording alone, so TimeValueText, TimeValue and TimeCheck agree on it
// for the same recording.
TTimeForm TimeFormOf(const TRecording& r) {
  if (!r.HasTimeStamps()) return TTimeForm::Number;
  return r.RecordTime(0) == 0 ? TTimeForm::Span : TTimeForm::DateTime;
}

std::string TimeValueText(const TRecording& r, int64_t t, const TFormatSettings& fs) {
  const auto& tb = *r.TimeBase;
  switch (TimeFormOf(r)) {
  case TTimeForm::DateTime:
    // The clamp keeps negative or too-large times from wrapping in the uint32 cast.
    return DateTimeToStr(SecondsToCalendar(static_cast<uint32_t>(std::clamp<int64_t>(t, 0, kTimeLimit))), fs);
  case TTimeForm::Span:
    // Spans may be negative; the clamp keeps them inside int32.
    return TimeSpanToStr(static_cast<int32_t>(std::clamp<int64_t>(t, -kTimeLimit, kTimeLimit)));
  case TTimeForm::Number:
    break;
  }
  // The time is shifted so the trigger record reads as zero, then scaled by TimeFactor into a
  // fixed-point value with TimeDecimals decimals.
  return ConvertOvraFixValueToStr(tb.TimeDecimals, true, (t - r.PreTriggerCount) * tb.TimeFactor, fs);
}

// The record time a checked entry names.
int64_t TimeValue(const TRecording& r, const std::string& text, const TFormatSettings& fs) {
  const auto& tb = *r.TimeBase;
  switch (TimeFormOf(r)) {
  case TTimeForm::DateTime: {
    TDateTime d = StrToDateTime(text, fs);
    // A time alone means that time on the recording's first day.
    if (d < 1) d += std::floor(SecondsToCalendar(static_cast<uint32_t>(r.RecordTime(0))));
    return ConvertFloatToOvraDateTime(d);
  }
  case TTimeForm::Span:
    return StrToTimeSpan(text);
  case TTimeForm::Number:
    break;
  }
  // This reverses TimeValueText. With TimeDecimals 2, TimeFactor 5 and PreTriggerCount 100, the
  // text "1.00" gives 1.00 × 100 = 100, then 100 / 5 = 20, then 20 + 100 = record time 120.
  const double fixed = StrToFloatEx(text, fs) * static_cast<double>(OvraPowerOfTen(tb.TimeDecimals));
  // std::max keeps a TimeFactor of 0 or less from dividing by zero or flipping the sign; llround
  // picks the nearest record time.
  return std::llround(fixed / std::max(tb.TimeFactor, 1)) + r.PreTriggerCount;
}

// Returns the error message, or an empty string when the text is valid. Each form passes its upper
// bound before its lower one, matching the ranges that TimeValueText clamps to.
std::string TimeCheck(const TRecording& r, const std::string& text, const TFormatSettings& fs) {
  switch (TimeFormOf(r)) {
  case TTimeForm::DateTime:
    return CheckDateTime(text, OvraDateTimeToCalendar(kOvraMaxSeconds), OvraDateTimeToCalendar(0), fs);
  case TTimeForm::Span:
    return CheckTimeSpan(text, -kTimeLimit, kTimeLimit);
  case TTimeForm::Number:
    break;
  }
  return CheckFixValue(text, r.TimeBase->TimeDecimals, kTimeLimit, -kTimeLimit, fs);
}

// Only reached from Apply, after CheckChannel has accepted the same text with the same decimals.
int32_t RangeValue(const QLineEdit* edit, int decimals, const TFormatSettings& fs) {
  return StrToSample(ToL1(edit->text()), decimals, fs);
}

QLabel* Caption(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, const std::string& text) {
  auto* e = new QLineEdit(L1(text), parent);
  e->setObjectName(name);
  return e;
}

// low, "to", high and the unit in one row of grid.
void AddRangeRow(QGridLayout* grid, int row, const char* captionName, QLineEdit* lo, QLineEdit* hi,
                 const std::string& unit) {
  // The parent comes from the grid, so the grid must already be installed on its page before rows
  // are added.
  QWidget* parent = grid->parentWidget();
  grid->addWidget(Caption(parent, captionName), row, 0);
  grid->addWidget(lo, row, 1);
  grid->addWidget(Caption(parent, "x12xToLabel"), row, 2);
  grid->addWidget(hi, row, 3);
  grid->addWidget(new QLabel(L1(unit), parent), row, 4);
}

// A caption and a drop-down list in one row of grid.
QComboBox* AddComboRow(QGridLayout* grid, int row, const char* captionName, const char* name) {
  QWidget* parent = grid->parentWidget();
  grid->addWidget(Caption(parent, captionName), row, 0);
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  // The list spans columns 1 to 3, lining up with the low, "to" and high columns of the range
  // rows.
  grid->addWidget(combo, row, 1, 1, 3);
  return combo;
}

// Each entry shows a 48-pixel sample of its pen pattern beside its name. Item index s is the style
// number that ApplyChannel stores, so the pen order and LineStyleTextId(s) must describe the same
// style.
void FillStyleCombo(QComboBox* combo) {
  const int h = combo->fontMetrics().height();
  const QSize sample(48, h);
  combo->setIconSize(sample);
  const Qt::PenStyle pens[kLineStyles] = {Qt::SolidLine, Qt::DotLine, Qt::DashDotLine};
  for (int s = 0; s < kLineStyles; ++s) {
    QPixmap pm(sample);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1, pens[s]));
    p.drawLine(2, h / 2, sample.width() - 3, h / 2);
    // The painter is ended so the drawing is finished before the pixmap becomes an icon.
    p.end();
    combo->addItem(QIcon(pm), L1(GetText(LineStyleTextId(s))));
  }
}

// Adds one checkable item per channel, in channel order; bit c of bits checks channel c. The mask
// holds 32 channels, so channels from 32 on start unchecked.
QListWidget* AxisList(QWidget* parent, const char* name, const TRecording& r, uint32_t bits) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  for (int c = 0; c < r.ChannelCount(); ++c) {
    auto* item = new QListWidgetItem(L1(r.Channel(c).ChannelCaption()), list);
    // The c < 32 test comes first, so the shift never reaches 32 or more, which would be undefined
    // for a 32-bit value.
    item->setCheckState(c < 32 && (bits >> c) & 1u ? Qt::Checked : Qt::Unchecked);
  }
  return list;
}

// The inverse of AxisList: a checked item c sets bit c, and items from 32 on are ignored. For
// example, items 0 and 2 checked give 0b101 = 5.
uint32_t AxisBits(const QListWidget* list) {
  uint32_t bits = 0;
  for (int c = 0; c < list->count() && c < 32; ++c)
    if (list->item(c)->checkState() == Qt::Checked) bits |= 1u << c;
  return bits;
}

} // namespace

// Tabs are added general page first, then channels in order. CheckTab, CheckEdits and the
// constructor's start tab all rely on tab = channel + 1.
TSettingsForm::TSettingsForm(TRecording& recording, int channel, const TFormatSettings& fs, QWidget* parent)
    : QDialog(parent), FRecording(recording), FFormat(fs) {
  setObjectName("SettingsForm");
  QWidget* main = AddTitleAndMainPanel(this);
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  FTabs = new QTabWidget(main);
  FTabs->setObjectName("PageControl");
  layout->addWidget(FTabs);
  QWidget* general = BuildGeneralPage();
  FTabs->addTab(general, L1(GetText(txt::GraphSettingsGeneral)));
  for (int c = 0; c < recording.ChannelCount(); ++c) {
    FChannels.push_back(BuildChannelPage(c));
    FTabs->addTab(FChannels.back().Page, L1(recording.Channel(c).DeviceName));
  }
  // OK goes through OkLabelClick, which accepts only after every check passes.
  AddOkCancelPanel(this, [this] { OkLabelClick(); });

  ApplyTexts(this, txt::GraphSettingsFirst);
  // The list of min/max modes came from the texts: select the stored one.
  FMinMaxMode->setCurrentIndex(std::clamp(recording.ShowTableMinMax, 0, FMinMaxMode->count() - 1));
  // Greys out the axis entries before the dialog shows, so they match the X axis and active boxes
  // from the start.
  UpdateAxisLists();
  StyleDialogWindow(this);

  // Channel c opens tab c+1; -1, -2 or an out-of-range value opens the general tab. The tab is
  // selected before the signal is connected, so the initial selection runs no check.
  FShownTab = channel >= 0 && channel < recording.ChannelCount() ? channel + 1 : 0;
  FTabs->setCurrentIndex(FShownTab);
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
  adjustSize();
}

QWidget* TSettingsForm::BuildGeneralPage() {
  const TRecording& r = FRecording;
  auto* page = new QWidget;
  page->setObjectName("GeneralPage");
  auto* grid = new QGridLayout(page);
  // An empty unit adds no brackets.
  const std::string unit = r.TimeBase->TimeUnit.empty() ? std::string() : "[" + r.TimeBase->TimeUnit + "]";
  auto* timeCaption = new QLabel(L1(GetText(txt::TimeCaption) + " " + unit), page);
  timeCaption->setObjectName("TimeCaptionLabel");
  QFont bold = timeCaption->font();
  bold.setBold(true);
  timeCaption->setFont(bold);
  grid->addWidget(timeCaption, 0, 0, 1, 5);

  grid->addWidget(Caption(page, "x10xRecordTimeLabel"), 1, 0);
  // The recording's full time span is shown as read-only labels in the same form as the editable
  // range below.
  auto* fullFrom = new QLabel(L1(TimeValueText(r, r.RecordTime(0), FFormat)), page);
  fullFrom->setObjectName("FullTimeLoLabel");
  auto* fullTo = new QLabel(L1(TimeValueText(r, r.RecordTime(r.RecordCount()), FFormat)), page);
  fullTo->setObjectName("FullTimeHiLabel");
  grid->addWidget(fullFrom, 1, 1);
  grid->addWidget(Caption(page, "x12xToLabel"), 1, 2);
  grid->addWidget(fullTo, 1, 3);

  // The edits start at the current view range, in the form TimeValue reads back in Apply.
  FTimeLo = Edit(page, "TimeLoEdit", TimeValueText(r, r.TimeBase->LoRange, FFormat));
  FTimeHi = Edit(page, "TimeHiEdit", TimeValueText(r, r.TimeBase->HiRange, FFormat));
  AddRangeRow(grid, 2, "x11xCurrentTimeLabel", FTimeLo, FTimeHi, std::string());
  // A date and time fits without scrolling.
  for (QLineEdit* e : {FTimeLo, FTimeHi})
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->text() + "00") + 2 * kStandardMargin);

  FWithDate = new QCheckBox(page);
  FWithDate->setObjectName("x13xWithDateCheckBox");
  FWithDate->setChecked(r.TimeBase->TimeStampHasDate);
  // Hidden unless stamps are dates, yet its state is always written back to TimeStampHasDate in
  // Apply.
  FWithDate->setVisible(TimeFormOf(r) == TTimeForm::DateTime);
  grid->addWidget(FWithDate, 3, 1, 1, 4);

  auto* minMaxLabel = Caption(page, "x17xMinMaxLabel");
  FMinMaxMode = new QComboBox(page);
  FMinMaxMode->setObjectName("x18x20xMinMaxCombo");
  // Without min/max values the mode is hidden, and Apply then leaves ShowTableMinMax unchanged.
  minMaxLabel->setVisible(r.HasMinMaxValues());
  FMinMaxMode->setVisible(r.HasMinMaxValues());
  grid->addWidget(minMaxLabel, 4, 0);
  grid->addWidget(FMinMaxMode, 4, 1, 1, 4);

  grid->addWidget(Caption(page, "x14xLeftAxisLabel"), 5, 0, 1, 2);
  grid->addWidget(Caption(page, "x15xRightAxisLabel"), 5, 3, 1, 2);
  FLeftAxes = AxisList(page, "LeftAxisList", r, r.LeftYAxis);
  FRightAxes = AxisList(page, "RightAxisList", r, r.RightYAxis);
  grid->addWidget(FLeftAxes, 6, 0, 1, 2);
  grid->addWidget(FRightAxes, 6, 3, 1, 2);

  grid->addWidget(Caption(page, "x16xXAxisLabel"), 7, 0);
  FXAxis = new QComboBox(page);
  FXAxis->setObjectName("XAxisCombo");
  FXAxis->addItem(L1(GetText(txt::TimeCaption)));
  for (int c = 0; c < r.ChannelCount(); ++c) FXAxis->addItem(L1(r.Channel(c).ChannelCaption()));
  // Item 0 is time and item c+1 is channel c, so XAxisIndex -1 selects time; out-of-range stored
  // values are clamped.
  FXAxis->setCurrentIndex(std::clamp(r.XAxisIndex + 1, 0, r.ChannelCount()));
  grid->addWidget(FXAxis, 7, 1, 1, 4);
  // A change of X axis refreshes which channels may sit on the Y axes.
  connect(FXAxis, &QComboBox::currentIndexChanged, this, [this] { UpdateAxisLists(); });
  // Only the row of axis lists grows when the dialog is resized.
  grid->setRowStretch(6, 1);
  return page;
}

// Range edits show raw samples with the channel's decimals, the same decimals CheckChannel and
// RangeValue use to read them back.
TSettingsForm::TChannelPage TSettingsForm::BuildChannelPage(int channel) {
  const TRecordingSensorWrapper& ch = FRecording.Channel(channel);
  TChannelPage p;
  p.Page = new QWidget;
  p.Page->setObjectName("ChannelPage");
  auto* grid = new QGridLayout(p.Page);
  auto* caption = new QLabel(L1(ch.ChannelLongCaption() + " " + ch.UnitCaption()), p.Page);
  caption->setObjectName("ChannelCaptionLabel");
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  grid->addWidget(caption, 0, 0, 1, 5);

  grid->addWidget(Caption(p.Page, "x2xNameLabel"), 1, 0);
  p.CustomName = Edit(p.Page, "CustomNameEdit", ch.CustomName);
  grid->addWidget(p.CustomName, 1, 1, 1, 4);
  grid->addWidget(Caption(p.Page, "x9xCommentLabel"), 2, 0, Qt::AlignTop);
  p.Comment = new QPlainTextEdit(MemoText(ch.Comment), p.Page);
  p.Comment->setObjectName("CommentMemo");
  // Caps the comment box at about four text lines.
  p.Comment->setMaximumHeight(4 * p.Comment->fontMetrics().height());
  grid->addWidget(p.Comment, 2, 1, 1, 4);

  const std::string unit = ch.UnitCaption();
  grid->addWidget(Caption(p.Page, "x3xDeviceRangeLabel"), 3, 0);
  auto* device = new QLabel(L1(SampleToStr(ch.DeviceLoRange, ch.Decimals, FFormat) + " .. " +
                               SampleToStr(ch.DeviceHiRange, ch.Decimals, FFormat) + " " + unit),
                            p.Page);
  device->setObjectName("DeviceRangeLabel");
  grid->addWidget(device, 3, 1, 1, 4);
  auto edit = [&](const char* name, int32_t v) { return Edit(p.Page, name, SampleToStr(v, ch.Decimals, FFormat)); };
  p.FullLo = edit("FullLoEdit", ch.FullLoRange);
  p.FullHi = edit("FullHiEdit", ch.FullHiRange);
  p.CurrentLo = edit("CurrentLoEdit", ch.CurrentLoRange);
  p.CurrentHi = edit("CurrentHiEdit", ch.CurrentHiRange);
  AddRangeRow(grid, 4, "x4xFullRangeLabel", p.FullLo, p.FullHi, unit);
  AddRangeRow(grid, 5, "x5xCurrentRangeLabel", p.CurrentLo, p.CurrentHi, unit);

  p.Color = AddComboRow(grid, 6, "x7xColorLabel", "ColorCombo");
  FillColorCombo(p.Color);
  // Stored indices outside the lists are clamped, so a bad value selects the nearest entry instead
  // of none.
  p.Color->setCurrentIndex(std::clamp(ch.ColorIndex, 0, kColorCount - 1));
  p.Style = AddComboRow(grid, 7, "x8xStyleLabel", "StyleCombo");
  FillStyleCombo(p.Style);
  p.Style->setCurrentIndex(std::clamp(ch.Style, 0, kLineStyles - 1));

  p.Active = new QCheckBox(p.Page);
  p.Active->setObjectName("x6xActiveCheckBox");
  p.Active->setChecked(ch.Visible);
  grid->addWidget(p.Active, 8, 1, 1, 4);
  // Toggling visibility changes which axis entries are usable.
  connect(p.Active, &QCheckBox::toggled, this, [this] { UpdateAxisLists(); });
  p.MinMax = new QCheckBox(p.Page);
  p.MinMax->setObjectName("x22xMinMaxCheckBox");
  p.MinMax->setChecked(ch.ShowMinMax);
  // Hidden without min/max values, but ApplyChannel still writes its state.
  p.MinMax->setVisible(FRecording.HasMinMaxValues());
  grid->addWidget(p.MinMax, 9, 1, 1, 4);
  grid->setRowStretch(10, 1);
  return p;
}

// Only the item flags change. An unusable entry loses ItemIsEnabled but keeps its check state, so
// AxisBits in Apply still reads a check set earlier. Both lists hold one item per channel,
// matching FChannels.
void TSettingsForm::UpdateAxisLists() {
  // An axis can only hold a channel that is drawn and that is not the X axis.
  const int x = FXAxis->currentIndex() - 1;
  for (int c = 0; c < static_cast<int>(FChannels.size()); ++c) {
    const bool usable = FChannels[static_cast<size_t>(c)].Active->isChecked() && c != x;
    for (QListWidget* list : {FLeftAxes, FRightAxes}) {
      QListWidgetItem* item = list->item(c);
      item->setFlags(usable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
    }
  }
}

// Walks the edits in order and stops when ReportEntryCheck rejects one. Before reporting, it
// switches to the tab so the marked edit is visible; an empty message means the text is valid.
bool TSettingsForm::CheckEdits(int tab, std::initializer_list<QLineEdit*> edits,
                               const std::function<std::string(const std::string&)>& check) {
  for (QLineEdit* e : edits) {
    const std::string message = check(ToL1(e->text()));
    if (!message.empty()) FTabs->setCurrentIndex(tab);
    if (!ReportEntryCheck(e, message)) return false;
  }
  return true;
}

bool TSettingsForm::CheckChannel(const TChannelPage& page, int channel) {
  const int decimals = FRecording.Channel(channel).Decimals;
  return CheckEdits(channel + 1, {page.FullLo, page.FullHi, page.CurrentLo, page.CurrentHi},
                    [&](const std::string& text) {
                      // All four edits share the ±kVdr3ValueLimit bounds; ApplyChannel narrows the
                      // full range further.
                      return CheckFixValue(text, decimals, kVdr3ValueLimit, -kVdr3ValueLimit, FFormat);
                    });
}

bool TSettingsForm::CheckTimeRange() {
  return CheckEdits(0, {FTimeLo, FTimeHi},
                    [this](const std::string& text) { return TimeCheck(FRecording, text, FFormat); });
}

bool TSettingsForm::CheckTab(int tab) {
  // Blocked so that switching to the faulty tab inside CheckEdits does not re-enter TabChanged.
  const QSignalBlocker quiet(FTabs);
  const bool valid = tab == 0 ? CheckTimeRange() : CheckChannel(FChannels.at(static_cast<size_t>(tab - 1)), tab - 1);
  // The faulty tab stays the shown one, so leaving it again repeats the check.
  if (!valid) FShownTab = tab;
  return valid;
}

void TSettingsForm::TabChanged(int index) {
  // On failure the check has already switched back to the faulty tab; on success the newly chosen
  // tab becomes the one checked on the next change.
  if (CheckTab(FShownTab)) FShownTab = index;
}

// Uses the same index shift as UpdateAxisLists: with time as the X axis, every active channel
// counts.
bool TSettingsForm::AnyChannelBesidesX() const {
  const int x = FXAxis->currentIndex() - 1;
  for (int c = 0; c < static_cast<int>(FChannels.size()); ++c)
    if (c != x && FChannels[static_cast<size_t>(c)].Active->isChecked()) return true;
  return false;
}

void TSettingsForm::OkLabelClick() {
  // Tabs are checked in order, so the first faulty tab is the one left showing.
  for (int tab = 0; tab < FTabs->count(); ++tab)
    if (!CheckTab(tab)) return;
  if (!AnyChannelBesidesX()) {
    ShowErrorText(this, txt::NoChannelVisible);
    return;
  }
  Apply();
  accept();
}

void TSettingsForm::ApplyChannel(const TChannelPage& page, int channel) {
  TRecordingSensorWrapper& ch = FRecording.Channel(channel);
  ch.CustomName = ToL1(page.CustomName->text().trimmed());
  ch.Comment = TextFromMemo(page.Comment);
  // FullLo is capped at kVdr3ValueLimit - 10, so the lower clamp bound FullLo + 10 never exceeds
  // the upper one. For example, raw entries 50 and 55 give FullHi 60.
  ch.FullLoRange = std::clamp(RangeValue(page.FullLo, ch.Decimals, FFormat), -kVdr3ValueLimit, kFullLoHighest);
  ch.FullHiRange =
      std::clamp(RangeValue(page.FullHi, ch.Decimals, FFormat), ch.FullLoRange + kMinFullSpan, kVdr3ValueLimit);
  ch.SetCurrentRange(RangeValue(page.CurrentLo, ch.Decimals, FFormat),
                     RangeValue(page.CurrentHi, ch.Decimals, FFormat));
  ch.ColorIndex = page.Color->currentIndex();
  ch.Style = page.Style->currentIndex();
  ch.Visible = page.Active->isChecked();
  ch.ShowMinMax = page.MinMax->isChecked();
}

void TSettingsForm::Apply() {
  TRecording& r = FRecording;
  // Channels are written before the axis masks and the X axis.
  for (int c = 0; c < static_cast<int>(FChannels.size()); ++c) ApplyChannel(FChannels[static_cast<size_t>(c)], c);
  r.LeftYAxis = AxisBits(FLeftAxes);
  r.RightYAxis = AxisBits(FRightAxes);
  r.XAxisIndex = FXAxis->currentIndex() - 1;
  // The time texts are read back in the form TimeValueText wrote them.
  r.SetViewRange(TimeValue(r, ToL1(FTimeLo->text()), FFormat), TimeValue(r, ToL1(FTimeHi->text()), FFormat));
  r.TimeBase->TimeStampHasDate = FWithDate->isChecked();
  if (r.HasMinMaxValues()) r.ShowTableMinMax = FMinMaxMode->currentIndex();
  // Runs after every axis, X axis and visibility field has been written.
  r.NormalizeAxes();
  // The recording is marked unsaved even when no entry changed.
  r.IsSaved = false;
}

} // namespace plova
