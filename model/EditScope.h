#pragma once

// What an edit changed, so that whatever is derived from the animation (the key index, the curves,
// the lists) can be brought up to date in part instead of being built again from the whole file.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kalivor {

struct TEditScope {
  // Anything may have changed: joints added, removed, renamed or reordered, frames renumbered,
  // names, the header. What is derived from the animation is built again.
  bool Whole = true;
  // Otherwise (Whole false), only what follows changed.
  // Frames were added, removed or renumbered (the joints and channels whose keys went with them
  // are named below).
  bool Frames = false;
  // The figure's channels (the frames' end groups: location, rotation, groups 5 to 9).
  bool Figure = false;
  // The joints (positions, ascending, each once) whose samples changed: values, key flags, frames.
  std::vector<int32_t> Joints;

  static TEditScope Everything() { return {}; }
  static TEditScope Nothing() { return {false, false, false, {}}; }
  bool Empty() const { return !Whole && !Frames && !Figure && Joints.empty(); }
  bool TouchesJoint(int32_t Joint) const {
    return Whole || std::binary_search(Joints.begin(), Joints.end(), Joint);
  }
};

}  // namespace kalivor
