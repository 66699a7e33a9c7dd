/*
 * Builds the manual message window of a direct-link connector. An address, a number and data lines
 * are parsed into one frame that Exchange sends, and its answer is listed as a byte table; three
 * further commands send special sequences and one clears the buffers. Every command runs through
 * RunOnLink, so a std::exception from parsing or from the link ends in an error dialog instead of
 * leaving the handler, and every command is refused while the connector's worker is transferring.
 */
#include "ui/connection/V24MessageForm.h"

#include "base/Errors.h"
#include "ovra/link/V24Connector.h"
#include "ovra/link/V24Log.h"
#include "ovra/link/V24MessageEntry.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/MessageDialog.h"
#include "ui/connection/DeviceText.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace plova {

namespace {

const char* const kCaption = "Ovra-Nachrichten";
// The largest answer a frame can carry.
constexpr int kMaxAnswer = 255;

// While the worker moves an object, the line is its own: a frame or sequence
// typed in between would break the transfer.
void RefuseDuringTransfer(const TOvraV24Connector& connector) {
  if (connector.IsTransferActive()) throw EOvraLinkError("Asynchron Transfer still active!");
}

} // namespace

TOvraV24MessageForm::TOvraV24MessageForm(TOvraV24Connector& connector, QWidget* parent)
    : QWidget(parent, Qt::Window), FConnector(connector) {
  setObjectName("OvraV24MessageForm");
  setWindowTitle(QString::fromLatin1(kCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  FAddressBox = new QComboBox(this);
  FAddressBox->setObjectName("AddressBox");
  // Each address the entry accepts becomes one single-character item, taken as a Latin-1 byte.
  for (char a : TOvraV24MessageEntry::Addresses()) FAddressBox->addItem(QString(QChar::fromLatin1(a)));
  FNumberEdit = new QLineEdit(this);
  FNumberEdit->setObjectName("NumberEdit");
  FDataMemo = new QPlainTextEdit(this);
  FDataMemo->setObjectName("DataMemo");
  FDataMemo->setFont(fixed);
  FDataMemo->setPlaceholderText(QString::fromUtf8("Wert[:Größe]"));
  FAnswerList = new QListWidget(this);
  FAnswerList->setObjectName("AnswerList");
  FAnswerList->setFont(fixed);

  auto* entry = new QFormLayout;
  entry->addRow(QString::fromUtf8("Adresse"), FAddressBox);
  entry->addRow(QString::fromUtf8("Nummer"), FNumberEdit);
  entry->addRow(QString::fromUtf8("Daten"), FDataMemo);

  auto* commands = new QVBoxLayout;
  struct TCommand {
    const char* Name;
    const char* Caption;
    void (TOvraV24MessageForm::*Handler)();
  } const list[] = {
      {"TransmitLabel", "Übertragen", &TOvraV24MessageForm::TransmitLabelClick},
      {"ClearBufferLabel", "Empfangspuffer löschen", &TOvraV24MessageForm::ClearBufferLabelClick},
      {"EscSequenceLabel", "Esc-Sequenz schicken", &TOvraV24MessageForm::EscSequenceLabelClick},
      {"NullSequenceLabel", "Null-Sequenz schicken", &TOvraV24MessageForm::NullSequenceLabelClick},
      {"Sequence55Label", "0x55-Sequenz schicken", &TOvraV24MessageForm::Sequence55LabelClick},
  };
  for (const TCommand& c : list) {
    QLabel* label = MakeCommandLabel(this, c.Name, QString::fromUtf8(c.Caption));
    // The member pointer is copied into the lambda because the table is local to the constructor
    // and gone by the time a label is clicked.
    auto handler = c.Handler;
    OnLabelClick(label, [this, handler] { (this->*handler)(); });
    commands->addWidget(label);
  }
  commands->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addLayout(entry, 1);
  top->addLayout(commands);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FAnswerList, 1);
  resize(520, 520);
}

template <class F>
void TOvraV24MessageForm::RunOnLink(F action) {
  try {
    action();
  } catch (const std::exception& e) {
    ShowMessageDialog(e.what(), kCaption, TMsgIcon::Error, mb::Ok, {}, this);
  }
}

void TOvraV24MessageForm::TransmitLabelClick() {
  RunOnLink([this] {
    // Everything is checked before anything goes on the line.
    const QByteArray addressText = FAddressBox->currentText().toLatin1();
    // An empty address box sends '+'; otherwise the first Latin-1 byte of the text is the address.
    const char address = addressText.isEmpty() ? '+' : addressText[0];
    const uint8_t number = TOvraV24MessageEntry::ParseNumber(FNumberEdit->text().toLatin1().toStdString());
    std::vector<std::string> lines;
    // Each line of the memo becomes one entry for ParseData, as Latin-1 bytes.
    for (const QString& l : FDataMemo->toPlainText().split('\n')) lines.push_back(l.toLatin1().toStdString());
    const std::vector<uint8_t> data = TOvraV24MessageEntry::ParseData(lines);
    // The transfer check follows the parsing, so bad input is reported even during a transfer, and
    // the previous answer stays listed when either step fails.
    RefuseDuringTransfer(FConnector);
    FAnswerList->clear();
    // Exchange may fill up to kMaxAnswer bytes; the buffer is cut to the count it returns, and a
    // negative count leaves an empty table.
    std::vector<uint8_t> answer(kMaxAnswer);
    int n = FConnector.Exchange(address, number, kMaxAnswer, answer.data(), static_cast<int>(data.size()),
                                data.data());
    answer.resize(static_cast<size_t>(n < 0 ? 0 : n));
    for (const std::string& line : TOvraV24Log::ByteTable(answer)) FAnswerList->addItem(DeviceTextToQString(line));
  });
}

void TOvraV24MessageForm::ClearBufferLabelClick() {
  RunOnLink([this] {
    RefuseDuringTransfer(FConnector);
    FConnector.ClearBuffers();
  });
}

// Each sequence command only checks for a running transfer before handing the job to the
// connector.
void TOvraV24MessageForm::EscSequenceLabelClick() {
  RunOnLink([this] {
    RefuseDuringTransfer(FConnector);
    FConnector.CancelTransmission();
  });
}

void TOvraV24MessageForm::NullSequenceLabelClick() {
  RunOnLink([this] {
    RefuseDuringTransfer(FConnector);
    FConnector.SendNullSequence();
  });
}

void TOvraV24MessageForm::Sequence55LabelClick() {
  RunOnLink([this] {
    RefuseDuringTransfer(FConnector);
    FConnector.Send55Sequence();
  });
}

} // namespace plova
