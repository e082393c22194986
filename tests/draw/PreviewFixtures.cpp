/*
 * Builds test animations and measures rendered pictures: a fixed figure keyed at three frames, an
 * example file loaded and rebased, and colour tests with loose channel thresholds that PixelsWhere
 * applies over a rectangle to gather a count, bounds and centroid.
 */
#include "PreviewFixtures.h"

#include <cmath>
#include <string_view>

namespace kalivor::test {

void BuildStandingFigure(TSeqAnimation& Anim) {
  Anim.Clear();
  Anim.FileKind = 1;
  const char* joints[] = {"pelvis",  "back",     "neck",    "head",       "rtshoulder", "rtelbow", "rtwrist",
                          "lfshoulder", "lfelbow", "lfwrist", "rthip",   "rtknee",     "rtankle", "lfhip",
                          "lfknee",  "lfankle"};
  for (const char* name : joints) Anim.FindOrAddJoint(name).HasRotation = true;
  for (const int32_t n : {0, 10, 20}) {
    for (const char* name : joints) {
      TSeqJoint sample;
      // Only the right elbow's samples carry a rotation, -90 degrees about x at frame 10 and the
      // identity at 0 and 20; every other joint gets a default sample.
      if (std::string_view(name) == "rtelbow") {
        sample.SetRotation(n == 10 ? QuatFromAxisAngleDeg({1, 0, 0}, -90) : QuatIdentity());
        sample.HasRotation = true;
      }
      Anim.SetFrameJoint(n, name, sample);
    }
  }
}

void LoadExample(TSeqAnimation& Anim, const std::string& Name) {
  Anim.LoadFromFile(std::string(KALIVOR_EXAMPLES_DIR) + "/" + Name);
  Anim.RebaseFrameNumbers();
}

bool IsRightColour(QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool IsLeftColour(QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 160; }
bool IsCentreColour(QColor c) {
  return c.red() < 110 && c.green() < 110 && c.blue() < 110 && std::abs(c.red() - c.blue()) < 20;
}
bool IsHighlightColour(QColor c) {
  return c.red() > 200 && c.green() > 120 && c.green() < 210 && c.blue() < 90;
}
bool IsFigureColour(QColor c) { return IsRightColour(c) || IsLeftColour(c) || IsCentreColour(c); }

TPixelStats PixelsWhere(const QImage& Image, const QRect& Area, const std::function<bool(QColor)>& Match) {
  TPixelStats stats;
  double sumX = 0, sumY = 0;
  // Clipping first keeps pixelColor inside the image; an area wholly outside gives a count of 0.
  const QRect area = Area.intersected(Image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!Match(Image.pixelColor(x, y))) continue;
      ++stats.Count;
      sumX += x;
      sumY += y;
      // Uniting with the default null rectangle gives the other one, so the first match starts the
      // bounds.
      stats.Bounds = stats.Bounds.united(QRect(x, y, 1, 1));
    }
  // With no match the centroid stays at its default rather than dividing by zero.
  if (stats.Count > 0) stats.Centroid = QPointF(sumX / stats.Count, sumY / stats.Count);
  return stats;
}

}  // namespace kalivor::test
