/*
 * Builds the stretching dialog: a factor edit, a walking check box and a tag range choice, at
 * designed positions that move down as the labels' text needs room. Accept checks the factor
 * through ReadStretchingFactor and closes only when it parses and is at least 0.1; after that the
 * factor, IsWalking and TagLimit hold the answer. Plain Escape takes the same path as accept.
 */
#include "app/dialogs/StretchingDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

#include "app/dialogs/Dialogs.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"
#include "app/widgets/NumberFormat.h"
#include "app/widgets/RadioGroup.h"

namespace kalivor {

namespace {

// Factors below this are refused; 0.1 itself is accepted.
constexpr double kLowestStretch = 0.1;

}  // namespace

TStretchingDialog::TStretchingDialog(TDialogs& Dialogs, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Dialogs(Dialogs) {
  setObjectName("StretchingDialog");
  setWindowTitle("Stretching factor");
  setFont(FormFont());
  setFixedSize(273, 331);

  Label1 = NewLabel(
      this, "Label1", 8, 8,
      "To maintain the present speed, set the stretching factor to 1. To accellerate make it smaller, to slow down "
      "the animation make it larger.  Eg: 2 is twice as slow, 0.5 is twice as fast.  Lowest limit = 0.1 (10 x "
      "faster)",
      257, 73);

  edFactor = new QLineEdit("1.0", this);
  edFactor->setObjectName("edFactor");
  edFactor->setGeometry(96, 80, 73, 21);

  Label2 = NewLabel(
      this, "Label2", 8, 112,
      "If this is a Walk animation made with real translations on stage (most old SEQ animations are), you must "
      "checkmark this box:",
      257, 41);

  IsWalking = new QCheckBox("avatar is walking on stage", this);
  IsWalking->setObjectName("IsWalking");
  IsWalking->setGeometry(56, 152, 185, 17);

  Label3 = NewLabel(
      this, "Label3", 8, 176,
      "Traditional SEQs have 30 tags. AW 3.3 and 3.4  extended them to 42, but they do not work with Tarvel text "
      "files in AW 3.3.",
      257, 41);

  rgTags = new TRadioGroup("Tags",
                             {"allow any tag (don't validate)", "allow tags 1 to 30 (traditional)",
                              "allow tags 1 to 42 (AW 3.4 upwards)"},
                             this);
  rgTags->setObjectName("rgTags");
  rgTags->setGeometry(8, 216, 257, 73);
  // Starts on tags 1 to 30.
  rgTags->SetItemIndex(1);

  btOk = new QPushButton("accept", this);
  btOk->setObjectName("btOk");
  btOk->setGeometry(40, 304, 75, 17);
  btOk->setDefault(true);
  connect(btOk, &QPushButton::clicked, this, &TStretchingDialog::OkClicked);

  btCancel = new QPushButton("cancel", this);
  btCancel->setObjectName("btCancel");
  btCancel->setGeometry(152, 304, 75, 17);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Each label takes the height its text needs in this font (the designed heights cut the last
  // word of Label2 here); what lies below it moves down and the dialog grows.
  int grown = 0;
  for (TCaptionLabel* label : {Label1, Label2, Label3}) {
    // Positive when the wrapped text needs more height at this width than was designed.
    const int extra = label->heightForWidth(label->width()) - label->height();
    if (extra <= 0) continue;
    // Widgets whose top lies at or below the label's bottom less 2 move down: if Label2 needs 54
    // instead of 41, extra is 13, bottom is 151, and IsWalking at 152, Label3, rgTags and the
    // buttons move by 13, the dialog becoming 344 high; later labels are measured at their moved
    // places.
    const int bottom = label->y() + label->height() - 2;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != label && w->y() >= bottom) w->move(w->x(), w->y() + extra);
    label->resize(label->width(), label->height() + extra);
    grown += extra;
  }
  setFixedSize(273, 331 + grown);

  setTabOrder(btOk, btCancel);
  setTabOrder(btCancel, edFactor);
  setTabOrder(edFactor, IsWalking);
  setTabOrder(IsWalking, rgTags);
  // btOk comes first in the tab order and holds the focus.
  btOk->setFocus();
}

double TStretchingDialog::ReadStretchingFactor() const {
  // Blanks around the text are trimmed; any exception from parsing goes to the caller, as does the
  // out_of_range for a factor below 0.1.
  const double factor = StrToFloat(TrimBlanks(edFactor->text().toStdString()));
  if (factor < kLowestStretch) throw std::out_of_range("");
  return factor;
}

int32_t TStretchingDialog::TagLimit() const {
  // Index 0 means no validation and gives -1; 2 gives 42, and any other index, 1 included, gives
  // 30.
  switch (rgTags->ItemIndex()) {
    case 0:
      return -1;
    case 2:
      return 42;
    default:
      return 30;
  }
}

void TStretchingDialog::OkClicked() {
  try {
    // The factor is only checked here, not kept.
    ReadStretchingFactor();
  } catch (const std::exception&) {
    // After the warning the dialog stays open.
    Dialogs.ShowMessage("Not a valid number or out of range!", TMessageKind::Warning);
    return;
  }
  accept();
}

void TStretchingDialog::keyPressEvent(QKeyEvent* Event) {
  // Plain Escape clicks accept, so it checks the factor and closes as OK does; with a modifier, or
  // for any other key, QDialog handles the key as usual.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    btOk->click();
    return;
  }
  QDialog::keyPressEvent(Event);
}

}  // namespace kalivor
