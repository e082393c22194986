#pragma once

// Pictures of an animation's poses: one pose, or a contact sheet of several in a grid with their
// frame numbers. The command line's render writes them; the preview GIF is cut from a sheet.

#include <QImage>
#include <QSize>
#include <QString>

#include <span>

#include "draw/PreviewCamera.h"
#include "motion/FigureMotion.h"

namespace kalivor {

struct TSheetLayout {
  int Columns = 1;
  int Rows = 1;
};

// As square as the count allows: ceil(sqrt(Count)) columns, filled row by row. Count >= 1.
TSheetLayout SheetLayoutFor(int Count);

// A frame number as a caption: the shortest decimal text, without an exponent below 1e15 ("12",
// "12.5", "100000"), with one from there ("1e+33").
QString FrameCaption(double Frame);

// One cell of Cell pixels per time, row by row, each pose seen from View. The camera is fitted once
// to every pose (its joints and the ends of its end bones), relative to the root's place on the
// ground, and
// follows the root from cell to cell: the figure keeps one scale and stays in the picture when it
// travels. Captions puts each time's frame number at the top left of its cell.
QImage RenderPoses(const TFigureMotion& Motion, std::span<const double> Times, const TPoseConventions& Conventions,
                   EPreviewView View, QSize Cell, bool Captions);

}  // namespace kalivor
