#pragma once
// The manual message window: one frame sent by hand to a device on the
// direct link (address, number, data lines "value[:size]") and its answer
// decoded byte by byte, plus the link's special sequences.

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace plova {

class TOvraV24Connector;

class TOvraV24MessageForm : public QWidget {
  Q_OBJECT
public:
  // Closing the window frees it.
  explicit TOvraV24MessageForm(TOvraV24Connector& connector, QWidget* parent = nullptr);

  // Command handlers, named after their labels. A refused entry or a failed
  // exchange shows its text in the answer list (and nothing is sent for a
  // refused entry).
  void TransmitLabelClick();
  void ClearBufferLabelClick();
  void EscSequenceLabelClick();
  void NullSequenceLabelClick();
  void Sequence55LabelClick();

  QComboBox* AddressBox() const { return FAddressBox; }
  QLineEdit* NumberEdit() const { return FNumberEdit; }
  QPlainTextEdit* DataMemo() const { return FDataMemo; }
  QListWidget* AnswerList() const { return FAnswerList; }

private:
  // Runs one connector action, showing a link failure as the answer.
  template <class F>
  void RunOnLink(F action);

  TOvraV24Connector& FConnector;
  QComboBox* FAddressBox;
  QLineEdit* FNumberEdit;
  QPlainTextEdit* FDataMemo;
  QListWidget* FAnswerList;
};

} // namespace plova
