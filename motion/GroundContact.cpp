#include "motion/GroundContact.h"

#include <cmath>
#include <string_view>

#include "geometry/NameFolding.h"

namespace kalivor {

namespace {

// One leg's joints by their tags, from the hip down.
struct TLegTags {
  std::string_view Hip, Knee, Ankle, Toes;
};
constexpr TLegTags kLegs[] = {{"rthip", "rtknee", "rtankle", "rttoes"}, {"lfhip", "lfknee", "lfankle", "lftoes"}};

// Position of the placed joint named Name, or -1.
int PlacedJoint(const TFigure& Figure, std::string_view Name) {
  const int i = Figure.IndexOf(Name);
  return i >= 0 && Figure.Joint(i).Placed ? i : -1;
}

}  // namespace

std::vector<TContactPoint> FootPoints(const TFigure& Figure) {
  std::vector<int> joints;
  bool anyLeg = false;
  for (const TLegTags& leg : kLegs) {
    const int hip = PlacedJoint(Figure, leg.Hip), knee = PlacedJoint(Figure, leg.Knee);
    const int ankle = PlacedJoint(Figure, leg.Ankle), toes = PlacedJoint(Figure, leg.Toes);
    anyLeg = anyLeg || hip >= 0 || knee >= 0 || ankle >= 0 || toes >= 0;
    if (ankle >= 0 || toes >= 0) {
      for (const int foot : {ankle, toes})
        if (foot >= 0) joints.push_back(foot);
    } else if (knee >= 0 || hip >= 0) {
      // The leg's last joint: its end bone reaches where the foot would be.
      joints.push_back(knee >= 0 ? knee : hip);
    }
  }
  if (!anyLeg)
    for (int i = 0; i < Figure.Count(); ++i)
      if (Figure.Joint(i).Placed) joints.push_back(i);

  // In the figure's order, whatever the order of the tags.
  std::vector<bool> chosen(static_cast<size_t>(Figure.Count()), false);
  for (const int j : joints) chosen[static_cast<size_t>(j)] = true;
  std::vector<TContactPoint> points;
  for (int i = 0; i < Figure.Count(); ++i) {
    if (!chosen[static_cast<size_t>(i)]) continue;
    points.push_back({i, false});
    if (Figure.Joint(i).HasEnd) points.push_back({i, true});
  }
  return points;
}

TVec3 ContactPointIn(const TPose& Pose, const TContactPoint& Point) {
  const TJointPose& joint = Pose.Joints[static_cast<size_t>(Point.FigureJoint)];
  return Point.End ? joint.End : joint.Position;
}

bool TouchesGround(const TVec3& From, const TVec3& To, double Seconds) {
  if (!(Seconds > 0)) return false;
  if (!(From.y <= kContactHeight && To.y <= kContactHeight)) return false;
  const double dx = To.x - From.x, dy = To.y - From.y, dz = To.z - From.z;
  // Compared without a division, so that a huge step or a tiny time cannot overflow into a pass.
  const double limit = kContactSpeed * Seconds;
  return dx * dx + dy * dy + dz * dz < limit * limit;
}

double GroundDistance(const TVec3& a, const TVec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace kalivor
