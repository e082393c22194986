#pragma once

// The fonts of the forms and small widgets of the viewer's own: a label that keeps its caption as
// set (carriage returns included) and a radio group with an item index.

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>

class QButtonGroup;
class QColor;

namespace kalivor {

// The forms' default font: a sans-serif face at 8 points.
QFont FormFont();
// The fixed-pitch font of the value labels, at 8 points.
QFont ValueFont();
// The form font in Points, bold or regular.
QFont SizedFont(int Points, bool Bold);

// Text for a caption that takes "&" as an access-key marker (menus, group boxes, labels with a
// buddy): every "&" doubled, so that the text shows as it stands.
QString LiteralAmpersands(const QString& Text);

class TqzLabel : public QLabel {
  Q_OBJECT

 public:
  // An AutoSize label takes the size of its text whenever the caption changes; otherwise its size
  // is fixed and the text wraps at word boundaries.
  TqzLabel(QWidget* Parent, bool AutoSize);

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

// A group box whose caption is shown as it stands ("&" included) and, when it is wider than the
// box, cut with an ellipsis, the whole caption then being the box's tooltip.
class TqzGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TqzGroupBox(QWidget* Parent);

  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Caption);
  // The top of the frame line, in the box's coordinates, as the style draws it.
  int FrameTop();

 private:
  QString FCaption;
};

// A label named Name with its top left corner at Left, Top, showing Caption. Given a Width it has
// that size and wraps words; without one it sizes itself to its text.
TqzLabel* NewLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption, int Width = 0,
                   int Height = 0);

class TqzRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TqzRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent);

  // The chosen item, or -1 when none is chosen.
  int ItemIndex() const;
  // -1 clears the choice.
  void SetItemIndex(int Index);
  int Count() const;

 private:
  QButtonGroup* Buttons;
};

}  // namespace kalivor
