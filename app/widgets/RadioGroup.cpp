/*
 * TRadioGroup stacks one radio button per item and registers each in a QButtonGroup with its
 * position as the id. As a result, the item index and the button id are the same number: ItemIndex
 * reads the checked id and SetItemIndex checks a button by id.
 */
#include "app/widgets/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalivor {

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent), Buttons(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  for (int i = 0; i < Items.size(); ++i) {
    auto* button = new QRadioButton(Items[i], this);
    button->setObjectName(QString("rgItem%1").arg(i));
    // Id i matches Items[i]. checkedId returns -1 while no button is checked.
    Buttons->addButton(button, i);
    layout->addWidget(button);
  }
}

int TRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

void TRadioGroup::SetItemIndex(int Index) {
  // Any index with no button, -1 or one at or above Count, falls through and clears every button.
  if (QAbstractButton* button = Buttons->button(Index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  Buttons->setExclusive(false);
  for (QAbstractButton* b : Buttons->buttons()) b->setChecked(false);
  // Exclusivity is restored after the clearing, so clicks still leave only one button checked.
  Buttons->setExclusive(true);
}

int TRadioGroup::Count() const { return static_cast<int>(Buttons->buttons().size()); }

}  // namespace kalivor
