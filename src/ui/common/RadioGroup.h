#pragma once
// A framed group of radio buttons filled from a list of item texts, so that
// ApplyTexts can give it its items like a list control.

#include <QGroupBox>

class QButtonGroup;
class QVBoxLayout;

namespace plova {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  // Replaces the buttons; the selection is lost.
  void SetItems(const QStringList& items);
  QStringList Items() const;
  int Count() const;
  // -1 when no button is checked.
  int ItemIndex() const;
  void SetItemIndex(int index);

private:
  QButtonGroup* FGroup;
  QVBoxLayout* FLayout;
};

} // namespace plova
