/*
 * Builds the controls that the inspector's panes are made of. Each maker names the widget, sets
 * its font and places it, and MakeValueLabel and MakeKeyMarker both build on MakeLabel.
 * PlaceBelowFrameLine runs as a later step, once a group box exists, to fix the place of a key
 * marker inside it.
 */
#include "app/window/InspectorControls.h"

#include <QColor>
#include <QFont>

#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"

namespace kalivor {

TCaptionLabel* MakeLabel(QWidget* Parent, const char* Name, bool AutoSize, const QFont& Font) {
  auto* label = new TCaptionLabel(Parent, AutoSize);
  label->setObjectName(Name);
  label->setFont(Font);
  return label;
}

TCaptionLabel* MakeValueLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  TCaptionLabel* label = MakeLabel(Parent, Name, false, ValueFont());
  label->setGeometry(Left, Top, Width, Height);
  return label;
}

TCaptionLabel* MakeKeyMarker(QWidget* Parent, const char* Name, int Left, int Top) {
  // Key markers size themselves to their text (AutoSize), so only their position is set. Value
  // labels get a fixed geometry instead.
  TCaptionLabel* label = MakeLabel(Parent, Name, true, SizedFont(10, true));
  label->move(Left, Top);
  label->SetFontStyle(true, Qt::red);
  label->SetCaption("key");
  return label;
}

TCaptionGroupBox* MakeGroupBox(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* box = new TCaptionGroupBox(Parent);
  box->setObjectName(Name);
  box->setGeometry(Left, Top, Width, Height);
  return box;
}

void PlaceBelowFrameLine(TCaptionGroupBox& Box, TCaptionLabel& Marker) {
  // The group boxes' titles stand above their frame line: the markers go below it.
  const int below = Box.FrameTop() + 2;
  if (Marker.y() < below) Marker.move(Marker.x(), below);
}

}  // namespace kalivor
