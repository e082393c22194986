#pragma once

#include <QGroupBox>
#include <QString>

namespace kalivor {

// A group box whose caption is shown as it stands ("&" included) and, when it is wider than the
// box, cut with an ellipsis, the whole caption then being the box's tooltip.
class TCaptionGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TCaptionGroupBox(QWidget* Parent);

  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Caption);
  // The top of the frame line, in the box's coordinates, as the style draws it.
  int FrameTop();

 private:
  QString FCaption;
};

}  // namespace kalivor
