// The memory that undo keeps for each edit on the largest benchmark input (42 joints x 100,000
// frames): the bytes an edit object still holds after it has been applied, which is what one undo
// step costs, against the bytes of the animation itself. Every operator new of this program is
// counted (tests/support/AllocationCounter); the figures are exact, not estimates.
//   UndoMemory [FRAMES]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "bench/BenchInputs.h"
#include "model/EditInverses.h"
#include "model/SeqAnimation.h"
#include "motion/TimelineEdits.h"
#include "support/AllocationCounter.h"

using kalivor::test::gLiveBytes;

namespace kalivor::bench {
namespace {

struct TEditRow {
  const char* Name;
  std::function<std::unique_ptr<TSeqEdit>()> Make;
};

int Run(int Frames) {
  TSeqAnimation anim;
  anim.LoadBinaryFromBuffer(BinaryInput(Frames));
  // The animation's bytes are those of a copy, which is what every edit below works on: a loaded
  // file keeps its largest columns in a block mapped outside the heap, a copy keeps all on the heap.
  size_t animationBytes = 0;
  {
    const size_t before = gLiveBytes;
    TSeqAnimation copy;
    copy.Assign(anim);
    animationBytes = gLiveBytes - before;
  }
  const TEditRow rows[] = {
      {"Invert Sign of Quat X & Z", [] { return std::make_unique<TInvertQuatXZEdit>(); }},
      {"Rename Joint (rtelbow to a 30-character name)",
       [] { return std::make_unique<TRenameJointEdit>("rtelbow", "a_rather_long_name_for_a_joint"); }},
      {"Delete Joint (rtelbow)", [] { return std::make_unique<TDeleteJointEdit>("rtelbow"); }},
      {"Rename Root Joint", [] { return std::make_unique<TRenameRootEdit>("a_rather_long_name_for_the_root"); }},
      {"Rescale distances (2, 0, -1)", [] { return std::make_unique<TRescaleEdit>(2, 0, -1); }},
      {"Set First Frame", [] { return std::make_unique<TSetFirstFrameEdit>(); }},
      {"Crop to the middle half (25,001:75,000)", [] { return std::make_unique<TCropEdit>(25001, 75000); }},
      {"Reverse", [] { return std::make_unique<TReverseEdit>(); }},
      {"Mirror Left and Right", [] { return std::make_unique<TMirrorEdit>(); }},
      {"Retime to speed 2", [] { return std::make_unique<TRetimeEdit>(2, 0); }},
      {"Retime to 10 frames per second", [] { return std::make_unique<TRetimeEdit>(1, 10); }},
      {"Knit Loop of 30 frames", [] { return std::make_unique<TKnitLoopEdit>(30); }},
      {"Make Rotations Continuous", [] { return std::make_unique<TUnflipEdit>(); }},
      {"Drop Joints outside Tags 1-30", [] { return std::make_unique<TDropUntaggedEdit>(30); }},
  };
  std::printf("| Edit, %d joints x %d frames | Undo memory | Bytes per frame | Share of the animation |\n",
              anim.JointCount(), anim.FrameCount());
  std::printf("|---|---:|---:|---:|\n");
  for (const TEditRow& row : rows) {
    TSeqAnimation copy;
    copy.Assign(anim);
    std::unique_ptr<TSeqEdit> edit = row.Make();
    if (!edit->Apply(copy)) {
      std::fprintf(stderr, "UndoMemory: %s was refused\n", row.Name);
      return 1;
    }
    const bool changed = edit->Changed();
    // What the edit object and everything it holds give back when it goes: one undo step's cost.
    const size_t live = gLiveBytes;
    edit.reset();
    const size_t kept = live - gLiveBytes;
    std::printf("| %s%s | %zu bytes (%.2f MB) | %.1f | %.4f %% |\n", row.Name,
                changed ? "" : " (changes nothing on this file)", kept, static_cast<double>(kept) / 1e6,
                static_cast<double>(kept) / Frames, 100.0 * static_cast<double>(kept) / animationBytes);
  }
  std::printf("\nThe animation itself (a copy, as the edits hold it): %.1f MB on the heap (%.1f bytes per joint sample).\n",
              static_cast<double>(animationBytes) / 1e6,
              static_cast<double>(animationBytes) / (static_cast<double>(anim.FrameCount()) * anim.JointCount()));
  return 0;
}

}  // namespace
}  // namespace kalivor::bench

int main(int argc, char** argv) { return kalivor::bench::Run(argc > 1 ? std::atoi(argv[1]) : 100000); }
