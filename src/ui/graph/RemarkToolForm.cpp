/*
 * The dialog edits a copy of one remark, FRemark, taken from the recording's list when index >= 0
 * or built from the view's presets at the clicked x position when index < 0. The channel list
 * offers the visible channels other than the x-axis channel as anchor choices and keeps exactly
 * one checked once any is. The value line shows the anchor record's x value and the checked
 * channel's value there. OK validates through EntryFault, copies the controls into FRemark, fixes
 * its record, hands it to the view and, when a click position was given, moves it there.
 */
#include "ui/graph/RemarkToolForm.h"

#include "base/Texts.h"
#include "base/Vdr3Utils.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/MessageDialog.h"
#include "ui/graph/GraphDialogParts.h"
#include "view/GraphicView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace {

// Default text of an anchored remark; AnchorToggled puts it into an empty memo and removes it
// while it is still unchanged.
constexpr char kAnchorText[] = "%T: %V";
// Sizes 6 to 60 are accepted and 6 to 18 are listed; 8 stands in for an entry that is not a
// number.
constexpr int kSmallestSize = 6;
constexpr int kLargestSize = 60;
constexpr int kDefaultSize = 8;
constexpr int kLargestListedSize = 18;
constexpr int kNewBoxWidth = 100;
constexpr int kListedChannelRows = 6;  // more channels wrap into a second column

std::string WithUnit(const std::string& value, const std::string& unit) {
  return unit.empty() ? value : value + " " + unit;
}

QCheckBox* CheckBox(QWidget* parent, const char* name) {
  auto* b = new QCheckBox(parent);
  b->setObjectName(name);
  return b;
}

QLabel* Caption(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

} // namespace

TRemarkToolForm::TRemarkToolForm(TGraphicView& view, int index, int x, int y, QWidget* parent)
    : QDialog(parent), FView(view), FRecording(*view.Recording()), FIndex(index), FX(x), FY(y) {
  setObjectName("RemarkToolForm");
  QWidget* main = AddTitleAndMainPanel(this);
  auto* grid = new QGridLayout(main);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(MakeHeadingLabel(main, "x1xInfoLabel"), 0, 0);
  FText = new QPlainTextEdit(main);
  FText->setObjectName("TextMemo");
  FText->setTabChangesFocus(true);
  grid->addWidget(FText, 1, 0, 3, 1);
  auto* hint = Caption(main, "x4xHintLabel");
  hint->setWordWrap(true);
  grid->addWidget(hint, 4, 0);
  FVisible = CheckBox(main, "x5xVisibleCheckBox");
  FAnchor = CheckBox(main, "x9xAnchorCheckBox");
  grid->addWidget(FVisible, 5, 0);
  grid->addWidget(FAnchor, 6, 0);
  FChannels = new QListWidget(main);
  FChannels->setObjectName("CheckListBox1");
  // Two columns of channel names.
  FChannels->setFlow(QListView::TopToBottom);
  FChannels->setWrapping(true);
  FChannels->setResizeMode(QListView::Adjust);
  grid->addWidget(FChannels, 7, 0);
  FValue = new QLabel(main);
  FValue->setObjectName("ValueLabel");
  FValue->setTextFormat(Qt::PlainText);
  grid->addWidget(FValue, 8, 0);

  auto* style = new QVBoxLayout;
  style->addWidget(MakeHeadingLabel(main, "x2xStyleLabel"));
  style->addWidget(Caption(main, "x3xSizeLabel"));
  FSize = new QComboBox(main);
  FSize->setObjectName("SizeCombo");
  FSize->setEditable(true);
  // Only 6 to 18 are listed; the editable box takes other values, which OK checks against 6 and
  // 60.
  for (int s = kSmallestSize; s <= kLargestListedSize; ++s) FSize->addItem(QString::number(s));
  style->addWidget(FSize);
  style->addWidget(Caption(main, "x6xColorLabel"));
  FColor = new QComboBox(main);
  FColor->setObjectName("ColorCombo");
  FillColorCombo(FColor);
  style->addWidget(FColor);
  style->addWidget(Caption(main, "x13xFontStyleLabel"));
  FBold = CheckBox(main, "x14xBoldCheckBox");
  FItalic = CheckBox(main, "x15xItalicCheckBox");
  FUnderline = CheckBox(main, "x16xUnderlineCheckBox");
  for (QCheckBox* b : {FBold, FItalic, FUnderline}) style->addWidget(b);
  QLabel* preset = MakeTextCommandLabel(main, "x7xDefaultLabel", [this] { DefaultLabelClick(); });
  style->addWidget(preset);
  style->addStretch(1);
  grid->addLayout(style, 0, 1, 9, 1);
  grid->setColumnStretch(0, 1);

  QWidget* bottom = AddOkCancelPanel(this, [this] { OkLabelClick(); });
  FDelete = MakeTextCommandLabel(bottom, "x8xDeleteLabel", [this] { DeleteLabelClick(); });
  // Delete goes in front of the OK and Cancel labels in the bottom band.
  static_cast<QHBoxLayout*>(bottom->layout())->insertWidget(0, FDelete);

  ApplyTexts(this, txt::RemarkFirst);
  StyleClickableLabels({preset, FDelete});
  BuildChannelList();
  // The list is sized for six rows, each the first row's size hint or the font height if that is
  // larger; e.g. rows of 18 and a frame of 1 give 6*18+2+2 = 112 pixels.
  const int row = std::max(FChannels->sizeHintForRow(0), FChannels->fontMetrics().height());
  FChannels->setFixedHeight(kListedChannelRows * row + 2 * FChannels->frameWidth() + 2);
  // ShowRemark runs before the signal connections, so filling the controls calls no handler; it
  // updates the value line and preview itself.
  ShowRemark();
  connect(FChannels, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ChannelChanged(item); });
  connect(FAnchor, &QCheckBox::toggled, this, [this](bool on) { AnchorToggled(on); });
  for (QCheckBox* b : {FBold, FItalic, FUnderline})
    connect(b, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(FColor, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  connect(FSize, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
  StyleDialogWindow(this);
  FText->setFocus();
  adjustSize();
}

void TRemarkToolForm::BuildChannelList() {
  const int x = FView.XAxisChannel();
  for (int c = 0; c < FRecording.ChannelCount(); ++c) {
    auto* item = new QListWidgetItem(L1(FView.ChannelName(c)), FChannels);
    // Hidden channels and the x-axis channel lack ItemIsEnabled: they stay listed but greyed out,
    // and the user cannot check them.
    const bool usable = FRecording.Channel(c).Visible && c != x;
    item->setFlags(usable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TRemarkToolForm::ShowRemark() {
  int anchorChannel = -1;
  // The first enabled channel, or -1 when there is none, is a new remark's anchor and decides
  // whether anchoring is offered.
  for (int c = 0; c < FChannels->count() && anchorChannel < 0; ++c)
    if (FChannels->item(c)->flags() & Qt::ItemIsEnabled) anchorChannel = c;
  if (FIndex < 0) {
    const TRemarkPresets& presets = FView.RemarkPresets();
    FRemark = TRemarkData();
    FRemark.RemarkId = FRecording.NextRemarkId();
    FRemark.Visible = true;
    FRemark.FontColor = presets.FontColor;
    FRemark.FontSize = presets.FontSize;
    FRemark.IsBold = presets.IsBold;
    FRemark.IsItalic = presets.IsItalic;
    FRemark.IsUnderlined = presets.IsUnderlined;
    FRemark.XAxisIndex = FView.XAxisChannel();
    // With no usable channel the anchor channel falls back to 0, but the remark is not anchored.
    FRemark.AnchorChannel = std::max(anchorChannel, 0);
    FRemark.IsAnchored = anchorChannel >= 0 && FView.XIsTime();
    if (FRemark.IsAnchored) FRemark.Comment = kAnchorText;
    // The anchor record comes from the click's share of the view width, e.g. x 300 on a width of
    // 1200 gives fraction 0.25; a width of 0 counts as 1.
    FAnchorRecord = FView.RecordAtFraction(static_cast<double>(FX) / std::max(FView.Width(), 1));
    FRecording.SetRemarkRecord(FRemark, FAnchorRecord);
    FRemark.BoxWidth = kNewBoxWidth;
    FDelete->hide();
  } else {
    FRemark = FRecording.Remarks.at(static_cast<size_t>(FIndex));
    FAnchorRecord = FRecording.RemarkRecord(FRemark);
  }
  // Blocking FAnchor's signals keeps setChecked from running AnchorToggled; the memo text is set
  // from the remark just before.
  const QSignalBlocker quiet(FAnchor);
  FVisible->setChecked(FRemark.Visible);
  FText->setPlainText(MemoText(FRemark.Comment));
  FAnchor->setChecked(FRemark.IsAnchored);
  FAnchor->setEnabled(anchorChannel >= 0 && FView.XIsTime());
  FBold->setChecked(FRemark.IsBold);
  FItalic->setChecked(FRemark.IsItalic);
  FUnderline->setChecked(FRemark.IsUnderlined);
  // A stored colour index beyond the combo's entries is clamped to the last entry.
  FColor->setCurrentIndex(std::clamp(FRemark.FontColor, 0, FColor->count() - 1));
  FSize->setCurrentText(QString::number(FRemark.FontSize));
  // The anchor channel is the checked one, when it can be chosen.
  if (FRemark.AnchorChannel >= 0 && FRemark.AnchorChannel < FChannels->count()) {
    QListWidgetItem* item = FChannels->item(FRemark.AnchorChannel);
    if (item->flags() & Qt::ItemIsEnabled) item->setCheckState(Qt::Checked);
  }
  UpdateValueLine();
  UpdatePreview();
}

int TRemarkToolForm::CheckedCount() const {
  int n = 0;
  for (int c = 0; c < FChannels->count(); ++c) n += FChannels->item(c)->checkState() == Qt::Checked;
  return n;
}

int TRemarkToolForm::CheckedChannel() const {
  // A channel is returned only when exactly one is checked; none or several give -1.
  if (CheckedCount() != 1) return -1;
  for (int c = 0; c < FChannels->count(); ++c)
    if (FChannels->item(c)->checkState() == Qt::Checked) return c;
  return -1;
}

void TRemarkToolForm::ChannelChanged(QListWidgetItem* item) {
  // FSettingChecks stops the itemChanged signals raised by the setCheckState calls below from
  // running this handler again.
  if (FSettingChecks) return;
  FSettingChecks = true;
  // One channel at most, and once one is checked one stays checked.
  if (item->checkState() == Qt::Checked) {
    for (int c = 0; c < FChannels->count(); ++c)
      if (FChannels->item(c) != item) FChannels->item(c)->setCheckState(Qt::Unchecked);
  } else if (CheckedCount() == 0) {
    // Unchecking the only checked channel checks it again.
    item->setCheckState(Qt::Checked);
  }
  FSettingChecks = false;
  UpdateValueLine();
}

void TRemarkToolForm::AnchorToggled(bool on) {
  const QString text = FText->toPlainText();
  if (on && text.isEmpty()) FText->setPlainText(kAnchorText);
  if (!on && text == kAnchorText) FText->clear();
}

void TRemarkToolForm::UpdateValueLine() {
  const auto& tb = *FRecording.TimeBase;
  // The record is clamped into the visible range; when LastVisibleIndex is below
  // FirstVisibleIndex, the max makes both ends FirstVisibleIndex so the clamp has a valid range.
  const int record = std::clamp(FAnchorRecord, tb.FirstVisibleIndex, std::max(tb.FirstVisibleIndex, tb.LastVisibleIndex));
  std::string line = WithUnit(FView.XValueText(record), FView.XUnitText());
  const int c = CheckedChannel();
  // E.g. an x text "1.5" in "s" and a checked channel reading "20" in "V" give "1.5 s: 20 V"; an
  // empty unit adds no space.
  if (c >= 0) line += ": " + WithUnit(FView.ValueText(c, record), FView.ChannelUnit(c));
  FValue->setText(L1(line));
}

int TRemarkToolForm::EnteredSize() const {
  bool ok = false;
  const int size = FSize->currentText().trimmed().toInt(&ok);
  // An entry that is not an integer, such as empty text or "8.5", counts as 8.
  return ok ? size : kDefaultSize;
}

void TRemarkToolForm::UpdatePreview() {
  QFont f = FText->font();
  // The preview clamps the size to 6..60 so any entry still draws; OK rejects an out-of-range
  // entry instead.
  f.setPointSize(std::clamp(EnteredSize(), kSmallestSize, kLargestSize));
  f.setBold(FBold->isChecked());
  f.setItalic(FItalic->isChecked());
  f.setUnderline(FUnderline->isChecked());
  FText->setFont(f);
  QPalette pal = FText->palette();
  pal.setColor(QPalette::Text, QColor::fromRgb(ChannelColorRgb(FColor->currentIndex())));
  FText->setPalette(pal);
}

int TRemarkToolForm::EntryFault() const {
  const bool anchored = FAnchor->isChecked();
  const int checked = CheckedChannel();
  // The anchor value checks come first, so a checked channel with no value or a value outside its
  // current range is reported before a missing text.
  if (anchored && checked >= 0) {
    const TRecordingSensorWrapper& ch = FRecording.Channel(checked);
    const int32_t v = ch.Value(FAnchorRecord);
    if (v == kVdr3NoValue) return txt::RemarkAnchorNoValue;
    if (v < ch.CurrentLoRange || v > ch.CurrentHiRange) return txt::RemarkAnchorOutside;
  }
  if (FText->toPlainText().trimmed().isEmpty()) return txt::RemarkNoText;
  if (anchored && checked < 0) return txt::RemarkNoAnchorChannel;
  if (EnteredSize() < kSmallestSize) return txt::RemarkSizeTooSmall;
  if (EnteredSize() > kLargestSize) return txt::RemarkSizeTooLarge;
  return 0;
}

void TRemarkToolForm::OkLabelClick() {
  // EntryFault gives 0 when the entries are acceptable, otherwise the id of the text to show.
  if (const int fault = EntryFault()) {
    ShowErrorText(this, fault);
    return;
  }
  FRemark.Visible = FVisible->isChecked();
  FRemark.Comment = TextFromMemo(FText);
  FRemark.IsBold = FBold->isChecked();
  FRemark.IsItalic = FItalic->isChecked();
  FRemark.IsUnderlined = FUnderline->isChecked();
  FRemark.FontColor = FColor->currentIndex();
  FRemark.FontSize = EnteredSize();
  // A remark stays unanchored on a non-time x axis even if the box is checked.
  FRemark.IsAnchored = FView.XIsTime() && FAnchor->isChecked();
  if (const int c = CheckedChannel(); c >= 0) FRemark.AnchorChannel = c;
  // The anchor stays on the record shown, whatever the channel's shift.
  FRecording.SetRemarkRecord(FRemark, FAnchorRecord);
  FView.PutRemark(FRemark, FIndex);
  // Only a dialog opened at a click position moves the remark; for a new remark the index passed
  // is the last one in the list after PutRemark.
  if (FX >= 0) FView.MoveRemark(FIndex >= 0 ? FIndex : static_cast<int>(FRecording.Remarks.size()) - 1, FX, FY);
  accept();
}

void TRemarkToolForm::DeleteLabelClick() {
  // Delete is hidden for a new remark, so this runs on an existing index.
  FRecording.DeleteRemark(FIndex);
  FView.MarkViewChanged();
  accept();
}

void TRemarkToolForm::DefaultLabelClick() {
  // The current style becomes the view's presets, which ShowRemark reads for later new remarks;
  // the size is stored clamped to 6..60.
  TRemarkPresets& presets = FView.RemarkPresets();
  presets.IsBold = FBold->isChecked();
  presets.IsItalic = FItalic->isChecked();
  presets.IsUnderlined = FUnderline->isChecked();
  presets.FontColor = FColor->currentIndex();
  presets.FontSize = std::clamp(EnteredSize(), kSmallestSize, kLargestSize);
  ShowMessageDialog(GetText(txt::RemarkStyleIsDefault), {}, TMsgIcon::Information, mb::Ok, {}, this);
}

} // namespace plova
