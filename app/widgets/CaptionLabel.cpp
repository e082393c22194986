#include "app/widgets/CaptionLabel.h"

#include <QButtonGroup>
#include <QColor>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QPalette>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalivor {

TqzLabel::TqzLabel(QWidget* Parent, bool AutoSize) : QLabel(Parent), AutoSize(AutoSize) {
  // Captions such as "<none>" must never be taken for markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(!AutoSize);
}

void TqzLabel::SetCaption(const QString& Caption) {
  FCaption = Caption;
  ShowCaption();
}

void TqzLabel::SetMaximumTextWidth(int Width) {
  MaximumTextWidth = Width;
  ShowCaption();
}

void TqzLabel::ShowCaption() {
  QString shown = FCaption;
  shown.replace(QChar('\r'), QChar('\n'));
  QString tip;
  if (AutoSize && MaximumTextWidth > 0 && fontMetrics().horizontalAdvance(shown) > MaximumTextWidth) {
    tip = FCaption;
    shown = fontMetrics().elidedText(shown, Qt::ElideRight, MaximumTextWidth);
  }
  setToolTip(tip);
  setText(shown);
  if (AutoSize) adjustSize();
}

TqzGroupBox::TqzGroupBox(QWidget* Parent) : QGroupBox(Parent) {}

void TqzGroupBox::SetCaption(const QString& Caption) {
  FCaption = Caption;
  // The room the style leaves for the title: the box less the title's margins on both sides.
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  option.text = QStringLiteral("x");
  const QRect title = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
  const int room = width() - 2 * std::max(8, title.left());
  QString shown = Caption;
  QString tip;
  if (fontMetrics().horizontalAdvance(Caption) > room) {
    tip = Caption;
    shown = fontMetrics().elidedText(Caption, Qt::ElideRight, room);
  }
  setToolTip(tip);
  setTitle(LiteralAmpersands(shown));
}

int TqzGroupBox::FrameTop() {
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  // The line's place follows the title's height, which an empty title would not have.
  option.text = QStringLiteral("Xg");
  // The frame's rectangle is the whole box; its top line is drawn just above the contents.
  return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this).top() - 1;
}

QString LiteralAmpersands(const QString& Text) {
  QString literal = Text;
  literal.replace(QChar('&'), QStringLiteral("&&"));
  return literal;
}

void TqzLabel::SetFontStyle(bool Bold, const QColor& Colour) {
  QFont f = font();
  f.setBold(Bold);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Colour);
  setPalette(p);
  ShowCaption();
}

TqzLabel* NewLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption, int Width,
                   int Height) {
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
    Buttons->addButton(button, i);
    layout->addWidget(button);
  }
}

int TqzRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

void TqzRadioGroup::SetItemIndex(int Index) {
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
  QFont f = FormFont();
  f.setPointSize(Points);
  f.setBold(Bold);
  return f;
}

}  // namespace kalivor
