#pragma once

// The camera of the skeleton preview and the projection it makes onto an area of a picture.
// World: y up, metres, the figure facing +z with its right side towards -x. The front view looks
// at the figure's face (its right side on the left of the picture); the side view at its right
// side (the figure facing right); the top view down from above (the figure facing down).

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>

#include "geometry/Quaternion.h"

namespace kalivor {

enum class EPreviewView { Front, Side, Top, Persp };

// "front", "side", "top", "persp" and back; nullopt for another text.
std::optional<EPreviewView> PreviewViewFromName(const QString& Name);
QString PreviewViewName(EPreviewView View);

struct TPreviewCamera {
  // The preset last chosen; front, side and top are orthographic, persp has perspective.
  EPreviewView View = EPreviewView::Persp;
  bool Perspective = true;
  // Degrees: yaw turns the camera about the vertical (0: in front of the figure, at +z; -90: at
  // its right, at -x); pitch raises it (90: straight above).
  double Yaw = -35;
  double Pitch = 15;
  // Metres shown from the bottom to the top of the area, at the target's distance.
  double Height = 2.4;
  // The point at the centre of the area (before panning).
  TVec3 Target{0, 0.9, 0};
  // Metres along the picture's right and up directions that the scene is moved by.
  double PanX = 0, PanY = 0;

  static TPreviewCamera Preset(EPreviewView View);

  // Turns the camera about the target; pitch stays within -90 to 90 degrees.
  void Orbit(double DeltaYawDegrees, double DeltaPitchDegrees);
  // Height times Factor, kept between 0.05 and 1000 metres.
  void Zoom(double Factor);
  // Moves the scene by a distance in pixels of an area of AreaHeight pixels.
  void PanByPixels(QPointF Delta, double AreaHeight);

  // Sets Target and Height (and clears the pan) so that every point is inside an area of Width x
  // Height pixels with Margin (a fraction of the area) to spare; at least MinimumHeight metres.
  // Points that are not finite are left out.
  void Fit(std::span<const TVec3> Points, double AreaWidth, double AreaHeight, double Margin = 0.08,
           double MinimumHeight = 0.5);
};

// The projection of a camera onto an area: world points to pixels.
class TViewProjection {
 public:
  TViewProjection(const TPreviewCamera& Camera, const QRectF& Area);

  // The point in pixels; false (and Out unchanged) when it is behind the camera or does not
  // project to finite pixels.
  bool Project(const TVec3& Point, QPointF& Out) const;
  // The distance from the camera along its view, for drawing far things first.
  double Depth(const TVec3& Point) const;
  // The segment in pixels, cut where it passes behind the camera; false when nothing is in front.
  bool ProjectSegment(TVec3 A, TVec3 B, QPointF& OutA, QPointF& OutB) const;
  // Pixels per metre at the target's distance.
  double Scale() const { return PixelsPerMetre; }

 private:
  TVec3 ToCamera(const TVec3& Point) const;

  TVec3 Right, Up, Back;  // unit vectors: picture right, picture up, towards the camera
  TVec3 Target;
  double PanX, PanY;
  bool Perspective;
  double Distance;  // from the eye to the target (perspective)
  double PixelsPerMetre;
  QPointF Centre;
};

}  // namespace kalivor
