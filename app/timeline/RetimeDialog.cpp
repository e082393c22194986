/*
 * Builds the retime dialog's two choices, a speed factor or a frames-per-second rate, each a radio
 * button beside its own field, and reads back the one that is checked. Prepare resets the dialog
 * before each showing, and Read runs after OK. Typing in a field checks its button, so the field
 * last typed in is the one Read uses.
 */
#include "app/timeline/RetimeDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "model/NumberText.h"
#include "model/PlainText.h"

namespace kalivor {

namespace {

// Value is only written on success. Writing the test as !(v > 0) also refuses a NaN, should the
// parse ever give one.
bool ReadPositive(const QLineEdit* Edit, double& Value) {
  double v = 0;
  if (!ParseDecimal(TrimBlanks(Edit->text().toStdString()), v) || !(v > 0)) return false;
  Value = v;
  return true;
}

// Three decimals, then trailing zeros and a bare point are cut: 29.97 gives "29.970" and then
// "29.97". For 20, "20.000" becomes "20." and then "20"; the loop stops once no point is left, so
// the zero of 20 stays.
QString NumberText(double Value) {
  QString text = QString::number(Value, 'f', 3);
  while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
  return text;
}

}  // namespace

TRetimeDialog::TRetimeDialog(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("RetimeDialog");
  setWindowTitle("Retime");
  auto* grid = new QGridLayout(this);
  rbSpeed = new QRadioButton("&Speed (2 plays twice as fast):", this);
  rbSpeed->setObjectName("rbSpeed");
  edSpeed = new QLineEdit(this);
  edSpeed->setObjectName("edSpeed");
  rbRate = new QRadioButton("&Frames per second:", this);
  rbRate->setObjectName("rbRate");
  edRate = new QLineEdit(this);
  edRate->setObjectName("edRate");
  grid->addWidget(rbSpeed, 0, 0);
  grid->addWidget(edSpeed, 0, 1);
  grid->addWidget(rbRate, 1, 0);
  grid->addWidget(edRate, 1, 1);
  auto* buttons = new QDialogButtonBox(this);
  btOk = buttons->addButton(QDialogButtonBox::Ok);
  btOk->setObjectName("btOk");
  btCancel = buttons->addButton(QDialogButtonBox::Cancel);
  btCancel->setObjectName("btCancel");
  grid->addWidget(buttons, 2, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Typing in a field chooses it.
  connect(edSpeed, &QLineEdit::textEdited, rbSpeed, [this] { rbSpeed->setChecked(true); });
  connect(edRate, &QLineEdit::textEdited, rbRate, [this] { rbRate->setChecked(true); });
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Speed is checked and set to 1 so that OK alone changes nothing. Its text is selected so that
// typing replaces it.
void TRetimeDialog::Prepare(double FramesPerSecond) {
  rbSpeed->setChecked(true);
  edSpeed->setText("1");
  edRate->setText(NumberText(FramesPerSecond));
  edSpeed->setFocus();
  edSpeed->selectAll();
}

// The unchosen value is forced to its neutral value, so callers can tell the mode from Rate > 0.
bool TRetimeDialog::Read(double& Speed, double& Rate) const {
  if (rbRate->isChecked()) {
    Speed = 1;
    return ReadPositive(edRate, Rate);
  }
  Rate = 0;
  return ReadPositive(edSpeed, Speed);
}

}  // namespace kalivor
