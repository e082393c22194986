#pragma once

// A label that keeps its caption as set (carriage returns included), in the forms' fonts.

#include <QLabel>
#include <QString>

class QColor;

namespace kalivor {

class TCaptionLabel : public QLabel {
  Q_OBJECT

 public:
  // An AutoSize label takes the size of its text whenever the caption changes; otherwise its size
  // is fixed and the text wraps at word boundaries.
  TCaptionLabel(QWidget* Parent, bool AutoSize);

  // The caption as set; each carriage return (code 13) shows as a line break.
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Caption);
  // Bold or regular, and the colour of the text.
  void SetFontStyle(bool Bold, const QColor& Colour);
  // An AutoSize label given a width above 0 is never wider: a longer caption is cut with an
  // ellipsis and the whole caption becomes the label's tooltip.
  void SetMaximumTextWidth(int Width);

 private:
  void ShowCaption();

  QString FCaption;
  bool AutoSize;
  int MaximumTextWidth = 0;
};

// A label named Name with its top left corner at Left, Top, showing Caption. Given a Width it has
// that size and wraps words; without one it sizes itself to its text.
TCaptionLabel* NewLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption, int Width = 0,
                       int Height = 0);

}  // namespace kalivor
