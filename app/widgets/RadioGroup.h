#pragma once

// A group of radio buttons with an item index, as the dialogs' choices use it.

#include <QGroupBox>
#include <QString>
#include <QStringList>

class QButtonGroup;

namespace kalivor {

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent);

  // The chosen item, or -1 when none is chosen.
  int ItemIndex() const;
  // -1 clears the choice.
  void SetItemIndex(int Index);
  int Count() const;

 private:
  QButtonGroup* Buttons;
};

}  // namespace kalivor
