/*
 * TCaptionLabel keeps the caption exactly as set and derives the visible text in ShowCaption.
 * SetCaption, SetMaximumTextWidth and SetFontStyle each rerun ShowCaption, so the line breaks, the
 * elision, the tooltip and the auto-size always follow the latest caption, width limit and font.
 * NewLabel makes a label auto-sized exactly when no width is given.
 */
#include "app/widgets/CaptionLabel.h"

#include <QColor>
#include <QFontMetrics>
#include <QPalette>

namespace kalivor {

TCaptionLabel::TCaptionLabel(QWidget* Parent, bool AutoSize) : QLabel(Parent), AutoSize(AutoSize) {
  // Captions such as "<none>" must never be taken for markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Fixed-size labels wrap at words; auto-sized labels do not wrap, since they grow to fit their
  // text.
  setWordWrap(!AutoSize);
}

void TCaptionLabel::SetCaption(const QString& Caption) {
  FCaption = Caption;
  ShowCaption();
}

void TCaptionLabel::SetMaximumTextWidth(int Width) {
  MaximumTextWidth = Width;
  ShowCaption();
}

void TCaptionLabel::ShowCaption() {
  QString shown = FCaption;
  // Each carriage return becomes a line feed, so "A\r\nB" shows as A, an empty line, then B.
  shown.replace(QChar('\r'), QChar('\n'));
  QString tip;
  // Elision applies only to auto-sized labels with a positive limit. The tooltip keeps the caption
  // as set, not the converted text.
  if (AutoSize && MaximumTextWidth > 0 && fontMetrics().horizontalAdvance(shown) > MaximumTextWidth) {
    tip = FCaption;
    shown = fontMetrics().elidedText(shown, Qt::ElideRight, MaximumTextWidth);
  }
  setToolTip(tip);
  setText(shown);
  // The size is adjusted after setText so that it matches the new text.
  if (AutoSize) adjustSize();
}

void TCaptionLabel::SetFontStyle(bool Bold, const QColor& Colour) {
  QFont f = font();
  f.setBold(Bold);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Colour);
  setPalette(p);
  // A bold font changes text widths, so the elision and the size are worked out again.
  ShowCaption();
}

TCaptionLabel* NewLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption, int Width,
                       int Height) {
  // A width of 0 selects auto-size: only the position is set, Height is ignored and the label
  // sizes itself from its caption.
  auto* label = new TCaptionLabel(Parent, Width == 0);
  label->setObjectName(Name);
  if (Width == 0)
    label->move(Left, Top);
  else
    label->setGeometry(Left, Top, Width, Height);
  label->SetCaption(Caption);
  return label;
}

}  // namespace kalivor
