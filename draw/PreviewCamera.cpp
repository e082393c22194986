/*
 * Places the preview camera and projects world points to pixels. TPreviewCamera holds yaw, pitch,
 * target, pan and Height, the height of world the area shows. Orbit, Zoom, PanByPixels and Fit
 * change those values. TViewProjection takes a snapshot of a camera for one area: it turns points
 * into camera coordinates along the axes from CameraAxes, then into pixels, orthographic or
 * perspective. A projection does not follow later changes to its camera and must be built again.
 * Fit builds projections itself to widen a perspective view.
 */
#include "draw/PreviewCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalivor {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Vertical field of view of the perspective camera.
constexpr double kFieldOfViewDegrees = 40;
// Nothing nearer to the eye than this is drawn.
constexpr double kNearPlane = 0.05;

double Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Scaled(const TVec3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
TVec3 Sum(const TVec3& a, const TVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVec3 Difference(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct TAxes {
  TVec3 Right, Up, Back;
};

// Back points from the target toward the eye. Example: yaw 0 and pitch 0 give Back (0,0,1), Right
// (1,0,0) and Up (0,1,0); pitch 90 gives Back (0,1,0) and Up (0,0,-1).
TAxes CameraAxes(double YawDegrees, double PitchDegrees) {
  const double yaw = YawDegrees * kPi / 180, pitch = PitchDegrees * kPi / 180;
  TAxes axes;
  axes.Back = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  axes.Right = {std::cos(yaw), 0, -std::sin(yaw)};
  axes.Up = Cross(axes.Back, axes.Right);
  return axes;
}

// The eye's distance at which the 40-degree vertical field spans Height at the target. tan 20° ≈
// 0.364, so Height 2 gives about 2.75.
double DistanceFor(double Height) { return (Height / 2) / std::tan(kFieldOfViewDegrees * kPi / 360); }

}  // namespace

std::optional<EPreviewView> PreviewViewFromName(const QString& Name) {
  if (Name == QLatin1String("front")) return EPreviewView::Front;
  if (Name == QLatin1String("side")) return EPreviewView::Side;
  if (Name == QLatin1String("top")) return EPreviewView::Top;
  if (Name == QLatin1String("persp")) return EPreviewView::Persp;
  return std::nullopt;
}

QString PreviewViewName(EPreviewView View) {
  switch (View) {
    case EPreviewView::Front: return QStringLiteral("front");
    case EPreviewView::Side: return QStringLiteral("side");
    case EPreviewView::Top: return QStringLiteral("top");
    // Persp, and any value outside the enumeration, leaves the switch and gets "persp".
    case EPreviewView::Persp: break;
  }
  return QStringLiteral("persp");
}

TPreviewCamera TPreviewCamera::Preset(EPreviewView View) {
  TPreviewCamera camera;
  camera.View = View;
  camera.Perspective = View == EPreviewView::Persp;
  switch (View) {
    case EPreviewView::Front: camera.Yaw = 0, camera.Pitch = 0; break;
    case EPreviewView::Side: camera.Yaw = -90, camera.Pitch = 0; break;
    case EPreviewView::Top: camera.Yaw = 0, camera.Pitch = 90; break;
    case EPreviewView::Persp: camera.Yaw = -35, camera.Pitch = 15; break;
  }
  return camera;
}

void TPreviewCamera::Orbit(double DeltaYawDegrees, double DeltaPitchDegrees) {
  // remainder keeps yaw within -180 to 180: 170 + 30 gives -160. Non-finite deltas are ignored.
  if (std::isfinite(DeltaYawDegrees)) Yaw = std::remainder(Yaw + DeltaYawDegrees, 360.0);
  // Pitch is clamped to straight up or straight down.
  if (std::isfinite(DeltaPitchDegrees)) Pitch = std::clamp(Pitch + DeltaPitchDegrees, -90.0, 90.0);
}

void TPreviewCamera::Zoom(double Factor) {
  // A factor above 1 widens the view. Height stays from 0.05 to 1000, and non-positive or
  // non-finite factors are ignored.
  if (std::isfinite(Factor) && Factor > 0) Height = std::clamp(Height * Factor, 0.05, 1000.0);
}

void TPreviewCamera::PanByPixels(QPointF Delta, double AreaHeight) {
  if (AreaHeight <= 0) return;
  const double metresPerPixel = Height / AreaHeight;
  PanX += Delta.x() * metresPerPixel;
  // Screen y grows downward while camera up is positive, hence the subtraction.
  PanY -= Delta.y() * metresPerPixel;
}

void TPreviewCamera::Fit(std::span<const TVec3> Points, double AreaWidth, double AreaHeight, double Margin,
                         double MinimumHeight) {
  // The pan is cleared even when there is nothing to fit.
  PanX = PanY = 0;
  if (Points.empty() || AreaWidth <= 0 || AreaHeight <= 0) return;
  const TAxes axes = CameraAxes(Yaw, Pitch);
  constexpr double kBig = std::numeric_limits<double>::max();
  double minX = kBig, maxX = -kBig, minY = kBig, maxY = -kBig, minZ = kBig, maxZ = -kBig;
  bool any = false;
  for (const TVec3& p : Points) {
    // Each point's coordinates along the camera's axes; a point with any non-finite coordinate is
    // skipped.
    const double x = Dot(p, axes.Right), y = Dot(p, axes.Up), z = Dot(p, axes.Back);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    any = true;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
    minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
  }
  if (!any) return;
  // The target is the centre of the box of those coordinates, turned back into world coordinates.
  Target = Sum(Sum(Scaled(axes.Right, (minX + maxX) / 2), Scaled(axes.Up, (minY + maxY) / 2)),
               Scaled(axes.Back, (minZ + maxZ) / 2));
  const double aspect = AreaWidth / AreaHeight;
  const double usable = std::max(0.1, 1 - 2 * Margin);
  // Example: an area of 400 by 200 (aspect 2) with margin 0.1 leaves usable 0.8. Extents of 1.6
  // across and 1 up give max(1.25, 1.0, MinimumHeight). Usable never drops below 0.1.
  Height = std::max({(maxY - minY) / usable, (maxX - minX) / aspect / usable, MinimumHeight});
  if (!Perspective) return;
  // Nearer points look larger in perspective: widen until every point is inside the margins.
  const QRectF area(0, 0, AreaWidth, AreaHeight);
  const QRectF inner = area.adjusted(AreaWidth * Margin, AreaHeight * Margin, -AreaWidth * Margin, -AreaHeight * Margin);
  // Each failed attempt widens by 10%, for at most 40 attempts (about 45 times). After the last
  // attempt the height stands as it is.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const TViewProjection projection(*this, area);
    bool inside = true;
    for (const TVec3& p : Points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      QPointF at;
      // A point in front of the near plane, which cannot be projected, also counts as outside.
      if (!projection.Project(p, at) || !inner.contains(at)) {
        inside = false;
        break;
      }
    }
    if (inside) return;
    Height *= 1.1;
  }
}

TViewProjection::TViewProjection(const TPreviewCamera& Camera, const QRectF& Area)
    : Target(Camera.Target),
      PanX(Camera.PanX),
      PanY(Camera.PanY),
      Perspective(Camera.Perspective),
      Distance(DistanceFor(Camera.Height)),
      PixelsPerMetre(Area.height() / Camera.Height),
      Centre(Area.center()) {
  const TAxes axes = CameraAxes(Camera.Yaw, Camera.Pitch);
  Right = axes.Right;
  Up = axes.Up;
  Back = axes.Back;
}

TVec3 TViewProjection::ToCamera(const TVec3& Point) const {
  const TVec3 d = Difference(Point, Target);
  return {Dot(d, Right), Dot(d, Up), Dot(d, Back)};
}

double TViewProjection::Depth(const TVec3& Point) const {
  const TVec3 c = ToCamera(Point);
  // Greater means farther in both modes, but the perspective and orthographic values are not on
  // the same scale.
  return Perspective ? Distance - c.z : -c.z;
}

bool TViewProjection::Project(const TVec3& Point, QPointF& Out) const {
  const TVec3 c = ToCamera(Point);
  double factor = 1;
  if (Perspective) {
    const double depth = Distance - c.z;
    // The negated test also rejects a NaN depth.
    if (!(depth >= kNearPlane)) return false;
    // The factor is 1 at the target's depth and grows for nearer points.
    factor = Distance / depth;
  }
  // Pan is added after the perspective factor, so it moves the picture by a fixed number of pixels
  // whatever the depth.
  const QPointF at(Centre.x() + (c.x * factor + PanX) * PixelsPerMetre, Centre.y() - (c.y * factor + PanY) * PixelsPerMetre);
  // A point of a damaged pose, or one too far away to draw, is not drawn.
  if (!std::isfinite(at.x()) || !std::isfinite(at.y())) return false;
  Out = at;
  return true;
}

bool TViewProjection::ProjectSegment(TVec3 A, TVec3 B, QPointF& OutA, QPointF& OutB) const {
  if (Perspective) {
    const double depthA = Depth(A), depthB = Depth(B);
    // A segment wholly in front of the near plane is not drawn.
    if (depthA < kNearPlane && depthB < kNearPlane) return false;
    // Cut at the near plane.
    if (depthA < kNearPlane || depthB < kNearPlane) {
      // A little in front of the plane, so that rounding cannot put the cut behind it.
      const double u = (kNearPlane * 1.01 - depthA) / (depthB - depthA);
      const TVec3 cut = Sum(A, Scaled(Difference(B, A), u));
      (depthA < kNearPlane ? A : B) = cut;
    }
  }
  // Fails if either end cannot be projected.
  return Project(A, OutA) && Project(B, OutB);
}

}  // namespace kalivor
