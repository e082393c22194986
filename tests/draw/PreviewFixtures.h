#pragma once

// Small figures and picture checks shared by the preview's tests.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <functional>
#include <string>

#include "model/SeqAnimation.h"

namespace kalivor::test {

// A figure of the spine, head, arms and legs, standing still at frames 0 to 20, its right elbow
// bent forward at frame 10 (a key at 0, 10 and 20).
void BuildStandingFigure(TSeqAnimation& Anim);

// An example of the examples folder, loaded and rebased as the viewer opens it.
void LoadExample(TSeqAnimation& Anim, const std::string& Name);

// Kinds of pixel that a picture of a figure holds.
bool IsRightColour(QColor c);
bool IsLeftColour(QColor c);
bool IsCentreColour(QColor c);
bool IsHighlightColour(QColor c);
bool IsFigureColour(QColor c);

struct TPixelStats {
  int Count = 0;
  QRect Bounds;      // of the matching pixels
  QPointF Centroid;  // their mean position
};

// The pixels of Area in Image that Match accepts.
TPixelStats PixelsWhere(const QImage& Image, const QRect& Area, const std::function<bool(QColor)>& Match);

}  // namespace kalivor::test
