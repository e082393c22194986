/*
 * Builds a triangle mesh for a figure's rest pose: tapered limbs for bones, and a box or sphere
 * end piece where a joint ends. Each part goes through a TPartBuilder, which appends vertices
 * tagged with one joint and turns every triangle to face away from a point inside the part. The
 * mesh's Positions, Normals and Joints grow together, so indices count from the start of the whole
 * mesh.
 */
#include "motion/Mannequin.h"

#include <algorithm>
#include <cmath>

#include "geometry/NameFolding.h"
#include "motion/BvhExport.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortest = 1e-4;  // metres: shorter parts are left out
// Eight-sided limbs; the sphere's 8 segments by 6 rings give 2 poles plus 5 rings of 8, i.e. 42
// vertices and 80 triangles.
constexpr int kLimbSides = 8;
constexpr int kSphereSegments = 8;
constexpr int kSphereRings = 6;

TVec3 Scaled(const TVec3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
double Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
TVec3 Unit(TVec3 v) {
  Vec3Normalise(v);
  return v;
}

// Two unit vectors that make a right-handed frame with the unit vector Axis: Side as near to the
// figure's x (left-right) as Axis allows, so that boxes lie flat (a foot's width across the figure).
void FrameAround(const TVec3& Axis, TVec3& Side, TVec3& Up) {
  TVec3 reference{1, 0, 0};
  // Near the x axis, projecting x onto the plane would vanish, so z serves instead.
  if (std::fabs(Axis.x) > 0.9) reference = {0, 0, 1};
  // Side is the reference minus its component along Axis; Up completes the right-handed frame,
  // e.g. Axis (0,1,0) gives Side (1,0,0) and Up (0,0,-1).
  Side = Unit(Vec3Subtract(reference, Scaled(Axis, Dot(reference, Axis))));
  Up = Cross(Axis, Side);
}

// Adds the parts of one joint; every triangle faces away from Inside, a point within the convex
// part being built.
class TPartBuilder {
 public:
  TPartBuilder(TMannequinMesh& Mesh, int Joint, const TVec3& Inside) : Mesh(Mesh), Joint(Joint), Inside(Inside) {}

  uint32_t Vertex(const TVec3& Position, const TVec3& Normal) {
    Mesh.Positions.push_back(Position);
    Mesh.Normals.push_back(Normal);
    Mesh.Joints.push_back(Joint);
    // Returns the new vertex's index in the whole mesh.
    return static_cast<uint32_t>(Mesh.Positions.size() - 1);
  }

  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const TVec3& pa = Mesh.Positions[a];
    const TVec3& pb = Mesh.Positions[b];
    const TVec3& pc = Mesh.Positions[c];
    const TVec3 normal = Cross(Vec3Subtract(pb, pa), Vec3Subtract(pc, pa));
    const TVec3 centre = Scaled(Vec3Add(Vec3Add(pa, pb), pc), 1.0 / 3);
    // A normal pointing toward Inside means clockwise seen from outside, so swapping b and c
    // reverses it.
    if (Dot(normal, Vec3Subtract(centre, Inside)) < 0) std::swap(b, c);
    Mesh.Indices.insert(Mesh.Indices.end(), {a, b, c});
  }

  // A flat convex face with its own vertices and normal.
  void Face(const std::vector<TVec3>& Corners) {
    // The normal comes from the first three corners, which must not be collinear; the face is then
    // fanned from the first corner, n corners making n-2 triangles.
    TVec3 normal = Unit(Cross(Vec3Subtract(Corners[1], Corners[0]), Vec3Subtract(Corners[2], Corners[0])));
    TVec3 centre{0, 0, 0};
    for (const TVec3& c : Corners) centre = Vec3Add(centre, c);
    centre = Scaled(centre, 1.0 / static_cast<double>(Corners.size()));
    if (Dot(normal, Vec3Subtract(centre, Inside)) < 0) normal = Scaled(normal, -1);
    const uint32_t first = Vertex(Corners[0], normal);
    for (size_t i = 1; i < Corners.size(); ++i) Vertex(Corners[i], normal);
    for (uint32_t i = 1; i + 1 < Corners.size(); ++i) Triangle(first, first + i, first + i + 1);
  }

 private:
  TMannequinMesh& Mesh;
  int Joint;
  TVec3 Inside;
};

void AddLimb(TMannequinMesh& Mesh, int Joint, const TVec3& From, const TVec3& To) {
  const TVec3 along = Vec3Subtract(To, From);
  const double length = Vec3Length(along);
  // Radius a fifth of the length, clamped: 0.3 m gives 6 cm at the parent and 4.2 cm at the child,
  // 5 cm gives 12 mm, 1 m gives 7 cm. Callers keep length at or above kShortest, so the division
  // below is safe from zero.
  const double r0 = std::clamp(0.2 * length, 0.012, 0.07), r1 = 0.7 * r0;
  TVec3 axis = Scaled(along, 1 / length), side, up;
  FrameAround(axis, side, up);
  auto ring = [&](const TVec3& Centre, double Radius, int i) {
    const double angle = 2 * kPi * i / kLimbSides;
    return Vec3Add(Centre, Vec3Add(Scaled(side, Radius * std::cos(angle)), Scaled(up, Radius * std::sin(angle))));
  };
  TPartBuilder part(Mesh, Joint, Scaled(Vec3Add(From, To), 0.5));
  std::vector<TVec3> bottom, top;
  for (int i = 0; i < kLimbSides; ++i) {
    bottom.push_back(ring(From, r0, i));
    top.push_back(ring(To, r1, i));
  }
  // Side quad i joins ring points i and i+1, the last wrapping to 0.
  for (int i = 0; i < kLimbSides; ++i) {
    const int j = (i + 1) % kLimbSides;
    part.Face({bottom[static_cast<size_t>(i)], bottom[static_cast<size_t>(j)], top[static_cast<size_t>(j)],
               top[static_cast<size_t>(i)]});
  }
  // Each end cap is the whole eight-point ring as one face.
  part.Face(bottom);
  part.Face(top);
}

void AddBox(TMannequinMesh& Mesh, int Joint, const TVec3& From, const TVec3& Along) {
  const double length = Vec3Length(Along);
  // E.g. length 0.1 m gives width 6 cm and thickness 3 cm; corner takes End 0 or 1 along Along and
  // ±1 for each half-width and half-thickness.
  const double width = std::clamp(0.6 * length, 0.02, 0.09), thickness = 0.5 * width;
  TVec3 axis = Scaled(Along, 1 / length), side, up;
  FrameAround(axis, side, up);
  auto corner = [&](int End, int Side, int Up) {
    return Vec3Add(Vec3Add(Vec3Add(From, Scaled(Along, End)), Scaled(side, Side * width / 2)), Scaled(up, Up * thickness / 2));
  };
  TPartBuilder part(Mesh, Joint, Vec3Add(From, Scaled(Along, 0.5)));
  // Two ends, then the two sides, then the two flat faces.
  part.Face({corner(0, -1, -1), corner(0, 1, -1), corner(0, 1, 1), corner(0, -1, 1)});
  part.Face({corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1)});
  part.Face({corner(0, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(0, -1, 1)});
  part.Face({corner(0, 1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(0, 1, 1)});
  part.Face({corner(0, -1, -1), corner(1, -1, -1), corner(1, 1, -1), corner(0, 1, -1)});
  part.Face({corner(0, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(0, 1, 1)});
}

void AddSphere(TMannequinMesh& Mesh, int Joint, const TVec3& Centre, double Radius, const TVec3& Axis) {
  TVec3 side, up;
  FrameAround(Axis, side, up);
  TPartBuilder part(Mesh, Joint, Centre);
  auto point = [&](double Latitude, double Longitude) {
    return Vec3Add(Vec3Add(Scaled(Axis, std::cos(Latitude)), Scaled(side, std::sin(Latitude) * std::cos(Longitude))),
                   Scaled(up, std::sin(Latitude) * std::sin(Longitude)));
  };
  auto vertex = [&](const TVec3& Direction) { return part.Vertex(Vec3Add(Centre, Scaled(Direction, Radius)), Direction); };
  // Normals are the unit directions from the centre, giving the smooth shading.
  const uint32_t top = vertex(Axis);
  const uint32_t bottom = vertex(Scaled(Axis, -1));
  // Rings 1 to kSphereRings - 1, kSphereSegments vertices each.
  const uint32_t first = static_cast<uint32_t>(Mesh.Positions.size());
  for (int r = 1; r < kSphereRings; ++r)
    for (int s = 0; s < kSphereSegments; ++s)
      vertex(point(kPi * r / kSphereRings, 2 * kPi * s / kSphereSegments));
  auto at = [&](int Ring, int Segment) {
    // The modulo wraps segment 8 back to 0 to close each ring.
    return first + static_cast<uint32_t>((Ring - 1) * kSphereSegments + Segment % kSphereSegments);
  };
  for (int s = 0; s < kSphereSegments; ++s) {
    part.Triangle(top, at(1, s), at(1, s + 1));
    part.Triangle(bottom, at(kSphereRings - 1, s), at(kSphereRings - 1, s + 1));
    for (int r = 1; r + 1 < kSphereRings; ++r) {
      part.Triangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      part.Triangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  }
}

}  // namespace

// Rest positions are summed in one pass, so each parent must come before its children in the
// figure's order.
TMannequinMesh BuildMannequin(const TFigure& Figure, const TSkeleton& Skeleton) {
  TMannequinMesh mesh;
  const int count = Figure.Count();
  // Where each joint stands in the rest pose as the figure's offsets put it (what a file's node
  // hierarchy gives), and how many placed children it has.
  std::vector<TVec3> rest(static_cast<size_t>(count));
  std::vector<int> children(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const TFigureJoint& joint = Figure.Joint(i);
    rest[static_cast<size_t>(i)] =
        joint.Parent < 0 ? joint.Offset : Vec3Add(rest[static_cast<size_t>(joint.Parent)], joint.Offset);
    // Only placed children count, so a joint whose children are all unplaced gets an end piece.
    if (joint.Parent >= 0 && joint.Placed) ++children[static_cast<size_t>(joint.Parent)];
  }
  auto isHead = [&](int i) { return SameAsciiFolded(Figure.Joint(i).Name, "head"); };
  for (int i = 0; i < count; ++i) {
    const TFigureJoint& joint = Figure.Joint(i);
    if (!joint.Placed) continue;
    const TVec3& at = rest[static_cast<size_t>(i)];
    // The head's children (eyes, ears, hair, an attachment point) start on or in its sphere.
    if (joint.Parent >= 0 && !isHead(joint.Parent) && Vec3Length(joint.Offset) >= kShortest)
      AddLimb(mesh, joint.Parent, rest[static_cast<size_t>(joint.Parent)], at);
    // Joints with placed children end in their limbs, except the head, which still gets its
    // sphere.
    if (children[static_cast<size_t>(i)] > 0 && !isHead(i)) continue;
    if (joint.Parent >= 0 && isHead(joint.Parent) && children[static_cast<size_t>(i)] == 0) continue;
    std::optional<TVec3> onwards;
    if (joint.SkeletonJoint >= 0) onwards = SkeletonLeafDirection(Skeleton, joint.SkeletonJoint);
    // Fallback direction: half the joint's own offset, e.g. (0,0,0.2) gives (0,0,0.1), or 10 cm up
    // for a root.
    if (!onwards || Vec3Length(*onwards) < kShortest)
      onwards = joint.Parent >= 0 ? Scaled(joint.Offset, 0.5) : TVec3{0, 0.1, 0};
    const double length = Vec3Length(*onwards);
    if (length < kShortest) continue;
    if (isHead(i)) {
      // Radius half the length, clamped to 4-15 cm; the centre sits one radius along the axis, so
      // the sphere starts at the joint, e.g. length 0.2 spans from the joint to 20 cm on.
      const double radius = std::clamp(length / 2, 0.04, 0.15);
      const TVec3 axis = Scaled(*onwards, 1 / length);
      AddSphere(mesh, i, Vec3Add(at, Scaled(axis, radius)), radius, axis);
    } else {
      // The box runs from the joint along the whole direction vector.
      AddBox(mesh, i, at, *onwards);
    }
  }
  return mesh;
}

}  // namespace kalivor
