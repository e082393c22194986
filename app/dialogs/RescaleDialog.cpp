/*
 * Builds the rescale dialog at fixed designed positions: three axis rows of label, edit and note,
 * two flat preset buttons, and accept and cancel. The edits all start at 1 and only the preset
 * buttons change them; the dialog reads none of them, leaving the factors in its public edits for
 * whoever showed it.
 */
#include "app/dialogs/RescaleDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"

namespace kalivor {

namespace {

QLineEdit* MakeEdit(QWidget* Parent, const char* Name, int Left, int Top) {
  auto* edit = new QLineEdit("1", Parent);
  edit->setObjectName(Name);
  // Every edit is 89 by 17 pixels at its given place.
  edit->setGeometry(Left, Top, 89, 17);
  return edit;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Caption, int Left, int Top, int Height) {
  auto* button = new QPushButton(Caption, Parent);
  button->setObjectName(Name);
  button->setGeometry(Left, Top, 73, Height);
  return button;
}

}  // namespace

TRescaleDialog::TRescaleDialog(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("RescaleDialog");
  setWindowTitle("rescale location and altitude");
  setFont(FormFont());

  Label4 = NewLabel(this, "Label4", 8, 16, "West-East, X");
  Label6 = NewLabel(this, "Label6", 8, 40, "Altitude, Y");
  Label5 = NewLabel(this, "Label5", 8, 64, "South-North, Z");
  // The edits start at 88 unless the axis names need more room in this font; the right-hand column
  // and the dialog's width move with them.
  const int shift = std::max(0, std::max({Label4->width(), Label6->width(), Label5->width()}) + 8 + 4 - 88);
  setFixedSize(321 + shift, 170);
  edX = MakeEdit(this, "edX", 88 + shift, 16);
  edY = MakeEdit(this, "edY", 88 + shift, 40);
  edZ = MakeEdit(this, "edZ", 88 + shift, 64);
  // The notes pair the altitude row with Z and the south-north row with Y.
  Label1 = NewLabel(this, "Label1", 192 + shift, 16, "X for Accutrans 3D");
  Label3 = NewLabel(this, "Label3", 192 + shift, 40, "Z for Accutrans 3D");
  Label2 = NewLabel(this, "Label2", 192 + shift, 64, "Y for Accutrans 3D");

  btScaleUp = MakeButton(this, "btScaleUp", "up: x 10", 72, 96, 22);
  btScaleDown = MakeButton(this, "btScaleDown", "down: x 0.1", 176, 96, 22);
  for (QPushButton* flat : {btScaleUp, btScaleDown}) {
    flat->setFlat(true);
    flat->setFocusPolicy(Qt::NoFocus);
    // Not focusable and not auto-default, so Enter still reaches btOk, the default button.
    flat->setAutoDefault(false);
  }
  connect(btScaleUp, &QPushButton::clicked, this, &TRescaleDialog::btScaleUpClick);
  connect(btScaleDown, &QPushButton::clicked, this, &TRescaleDialog::btScaleDownClick);

  btOk = MakeButton(this, "btOk", "accept", 72, 136, 17);
  btOk->setDefault(true);
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  btCancel = MakeButton(this, "btCancel", "cancel", 176, 136, 17);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(edX, edY);
  setTabOrder(edY, edZ);
  setTabOrder(edZ, btOk);
  setTabOrder(btOk, btCancel);
  // Focus starts in the X field.
  edX->setFocus();
}

void TRescaleDialog::btScaleUpClick() {
  for (QLineEdit* edit : {edX, edY, edZ}) edit->setText("10");
}

void TRescaleDialog::btScaleDownClick() {
  for (QLineEdit* edit : {edX, edY, edZ}) edit->setText("0.1");
}

}  // namespace kalivor
