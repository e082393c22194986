/*
 * Fills Anim from a single mt19937 seeded with Seed, so the same seed and options give the same
 * animation under the same standard library. It first places the first and last frames of a grid,
 * then adds joints in tag order with random rotation keys, and finally makes six edits of the
 * figure's location and rotation on random frames of that grid.
 */
#include "support/RandomAnimation.h"

#include <random>
#include <string>

#include "geometry/JointTags.h"
#include "geometry/Quaternion.h"

namespace kalivor::test {

void MakeRandomAnimation(TSeqAnimation& Anim, uint32_t Seed, const TRandomAnimationOptions& Options) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  Anim.Clear();
  Anim.FileKind = Options.Kind;
  // Kind 1 numbers frames from 1 in steps of 1 at 30 per second; any other kind numbers them from
  // 0 in steps of 33 at 1000 per second.
  Anim.FramesPerSecond = Options.Kind == 1 ? 30 : 1000;
  const int32_t first = Options.Kind == 1 ? 1 : 0;
  const int32_t spacing = Options.Kind == 1 ? 1 : 33;
  // The count lies in [MinFrames, MaxFrames], which needs MaxFrames >= MinFrames: with the
  // defaults, 20 + random() % 41.
  const int frames =
      Options.MinFrames + static_cast<int>(random() % static_cast<uint32_t>(Options.MaxFrames - Options.MinFrames + 1));
  // For 20 frames, kind 1 gives last = 1 + 1 * 19 = 20, and kind 2 gives 0 + 33 * 19 = 627.
  const int32_t last = first + spacing * (frames - 1);
  auto frameAt = [&] { return first + spacing * static_cast<int32_t>(random() % static_cast<uint32_t>(frames)); };
  auto rotation = [&]() -> TQuaternion {
    // One case in six is a turn about x by plus or minus half of pi, one is the fixed quaternion
    // {0, 1, 0, 0}, and four are random normalised quaternions; the braced list draws its four
    // components in order from left to right, which keeps the sequence reproducible.
    switch (random() % 6) {
      case 0: return QuatFromAxisAngle({1, 0, 0}, (random() % 2 ? 0.5 : -0.5) * 3.14159265358979323846);
      case 1: return {0, 1, 0, 0};
      default: {
        TQuaternion q{unit(random), unit(random), unit(random), unit(random)};
        QuatNormalise(q);
        return q;
      }
    }
  };
  // Adding both ends first makes the frames span the whole grid even when no key lands on them.
  Anim.FindOrAddFrame(first);
  Anim.FindOrAddFrame(last);
  // In one case of three, tag 0 is left out; every other tag is then skipped with a chance of one
  // in four.
  for (int tag = random() % 3 == 0 ? 1 : 0; tag < JointTagCount; ++tag) {
    if (random() % 4 == 0) continue;
    const std::string name(JointTagNames[static_cast<size_t>(tag)]);
    // The joint is marked as rotating even when it gets zero keys.
    Anim.FindOrAddJoint(name).SetHasRotation(true);
    const int keys = static_cast<int>(random() % static_cast<uint32_t>(Options.MaxKeysPerJoint + 1));
    for (int k = 0; k < keys; ++k) {
      TSeqJoint sample;
      sample.SetRotation(rotation());
      sample.SetHasRotation(true);
      Anim.SetFrameJoint(frameAt(), name, sample);
    }
  }
  // frameAt can pick the same frame more than once, so fewer than six distinct frames may be
  // edited.
  for (int k = 0; k < 6; ++k) {
    TSeqFrame& frame = Anim.FindOrAddFrame(frameAt());
    if (Options.FigureLocation) {
      frame.LocationX = static_cast<float>(unit(random));
      // Each axis value is always set, but its flag is on only half the time; x falls in [-1, 1),
      // y in [-0.3, 0.3) and z in [-2, 2).
      frame.HasLocationX = random() % 2 == 0;
      frame.LocationY = static_cast<float>(unit(random) * 0.3);
      frame.HasLocationY = random() % 2 == 0;
      frame.LocationZ = static_cast<float>(unit(random) * 2);
      frame.HasLocationZ = random() % 2 == 0;
    }
    // The coin is drawn only when FigureRotation is set, so this option and FigureLocation both
    // change how many numbers later edits consume.
    if (Options.FigureRotation && random() % 2 == 0) {
      const TQuaternion q = rotation();
      frame.RotationW = static_cast<float>(q.w);
      frame.RotationX = static_cast<float>(q.x);
      frame.RotationY = static_cast<float>(q.y);
      frame.RotationZ = static_cast<float>(q.z);
      frame.HasRotation = true;
    }
  }
}

}  // namespace kalivor::test
