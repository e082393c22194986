#pragma once

// The kinds of control that the inspector's panes are made of, each at a designed place in the
// form's fonts.

class QWidget;
class QFont;

namespace kalivor {

class TCaptionGroupBox;
class TCaptionLabel;

// A label named Name in Font; an AutoSize label takes the size of its text.
TCaptionLabel* MakeLabel(QWidget* Parent, const char* Name, bool AutoSize, const QFont& Font);
// A fixed-size value label in the fixed-pitch font.
TCaptionLabel* MakeValueLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height);
// A "key" marker: bold red, sized to its text.
TCaptionLabel* MakeKeyMarker(QWidget* Parent, const char* Name, int Left, int Top);
TCaptionGroupBox* MakeGroupBox(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height);
// Moves Marker, a child of Box, below the box's frame line when the style draws the title over it.
void PlaceBelowFrameLine(TCaptionGroupBox& Box, TCaptionLabel& Marker);

}  // namespace kalivor
