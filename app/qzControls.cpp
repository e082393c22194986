/*
 * Small widget helpers: a plain-text label that can size itself to its caption, a factory that
 * places one by coordinates, a radio group keyed by item index, and the fonts of the forms. A
 * label made with width 0 is AutoSize. It is moved rather than given a geometry, does not wrap,
 * and resizes after each caption or font change.
 */
#include "app/qzControls.h"

#include <QButtonGroup>
#include <QColor>
#include <QPalette>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalivor {

TqzLabel::TqzLabel(QWidget* Parent, bool AutoSize) : QLabel(Parent), AutoSize(AutoSize) {
  // Captions such as "<none>" must never be taken for markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A fixed-size label wraps its text instead; an auto-sized one grows to fit each caption line.
  setWordWrap(!AutoSize);
}

void TqzLabel::SetCaption(const QString& Caption) {
  FCaption = Caption;
  QString shown = Caption;
  // A carriage return is shown as a line break, while FCaption keeps the text as given.
  shown.replace(QChar('\r'), QChar('\n'));
  setText(shown);
  if (AutoSize) adjustSize();
}

void TqzLabel::SetFontStyle(bool Bold, const QColor& Colour) {
  QFont f = font();
  f.setBold(Bold);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Colour);
  setPalette(p);
  if (AutoSize) adjustSize();
}

TqzLabel* NewLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption, int Width,
                   int Height) {
  // A Width of 0 selects AutoSize, and Height is then unused.
  auto* label = new TqzLabel(Parent, Width == 0);
  label->setObjectName(Name);
  if (Width == 0)
    label->move(Left, Top);
  else
    label->setGeometry(Left, Top, Width, Height);
  label->SetCaption(Caption);
  return label;
}

TqzRadioGroup::TqzRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent), Buttons(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  for (int i = 0; i < Items.size(); ++i) {
    auto* button = new QRadioButton(Items[i], this);
    button->setObjectName(QString("rgItem%1").arg(i));
    // Each button's id is its index, so checkedId and button(Index) map straight to the items.
    Buttons->addButton(button, i);
    layout->addWidget(button);
  }
}

// -1 when no button is checked.
int TqzRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

void TqzRadioGroup::SetItemIndex(int Index) {
  // An index with no button, such as -1, falls through and unchecks every button.
  if (QAbstractButton* button = Buttons->button(Index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  Buttons->setExclusive(false);
  for (QAbstractButton* b : Buttons->buttons()) b->setChecked(false);
  Buttons->setExclusive(true);
}

int TqzRadioGroup::Count() const { return static_cast<int>(Buttons->buttons().size()); }

QFont FormFont() {
  // When this family is missing, Qt picks a replacement by the style hint.
  QFont f("DejaVu Sans");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  return f;
}

QFont ValueFont() {
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPointSize(8);
  // Set explicitly, so that a value label inside a bold group box stays regular.
  f.setBold(false);
  return f;
}

QFont SizedFont(int Points, bool Bold) {
  // The form font's family at another size and weight.
  QFont f = FormFont();
  f.setPointSize(Points);
  f.setBold(Bold);
  return f;
}

}  // namespace kalivor
