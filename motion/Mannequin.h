#pragma once

// A mannequin's body for a figure, in the rest pose of its skeleton (metres, y up, facing +z), for
// the exports that carry a mesh. Each part is a closed solid that follows one joint rigidly:
// - each bone, from a joint to a child of it in the figure, a limb tapered from the parent
//   (radius a fifth of its length, from 12 mm to 7 cm) to the child (0.7 times that), eight-sided,
//   following the parent; but none from the head (a joint named head, ASCII case folding), whose
//   children (eyes, ears, hair) start on its sphere;
// - the head, and each other joint without children in the figure, an end piece along where its
//   bone would go on (to its first child in the skeleton, or else half its own bone further, or
//   10 cm up for a lone root): a sphere of that diameter for the head (from 8 to 30 cm), a box of
//   that length for the others (hands, feet; 0.6 times as wide, from 2 to 9 cm, and half as
//   thick), following the joint; the head's own children without children (eyes, ears, an
//   attachment point) get none.
// Parts shorter than 0.1 mm, and the joints that the skeleton does not place, get nothing.
// Triangles wind counter-clockwise seen from outside; each face has its own vertices and normals
// (the sphere's are smooth).

#include <cstdint>
#include <vector>

#include "geometry/Vector.h"
#include "motion/Figure.h"
#include "motion/Skeleton.h"

namespace kalivor {

struct TMannequinMesh {
  std::vector<TVec3> Positions;
  std::vector<TVec3> Normals;  // of unit length, parallel to Positions
  std::vector<int> Joints;     // the figure joint that each vertex follows, parallel to Positions
  std::vector<uint32_t> Indices;  // three per triangle
};

TMannequinMesh BuildMannequin(const TFigure& Figure, const TSkeleton& Skeleton);

}  // namespace kalivor
