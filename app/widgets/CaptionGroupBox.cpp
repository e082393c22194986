#include "app/widgets/CaptionGroupBox.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include "app/widgets/FormFonts.h"

namespace kalivor {

TCaptionGroupBox::TCaptionGroupBox(QWidget* Parent) : QGroupBox(Parent) {}

void TCaptionGroupBox::SetCaption(const QString& Caption) {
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

int TCaptionGroupBox::FrameTop() {
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  // The line's place follows the title's height, which an empty title would not have.
  option.text = QStringLiteral("Xg");
  // The frame's rectangle is the whole box; its top line is drawn just above the contents.
  return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this).top() - 1;
}

}  // namespace kalivor
