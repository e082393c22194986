// Key edits on the long take as the viewer makes them: one key set, deleted or moved, then the key
// index brought up to date from the edit's scope (only the joints it touched are indexed again);
// beside them the same set followed by a whole rebuild of the index, which is what an edit cost
// before. And the key reduction of the whole take: the generated take, and a motion-capture-like
// take of the same size (every joint swinging at its own pace, with jitter of a twentieth of a
// degree and of a fifth of a millimetre), with the keys kept and the largest difference as counters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "bench/BenchCounters.h"
#include "bench/BenchInputs.h"
#include "model/SeqAnimation.h"
#include "motion/KeyEdits.h"
#include "motion/KeyIndex.h"
#include "motion/KeyIndexBuilder.h"
#include "motion/KeyIndexUpdate.h"
#include "motion/KeyReduction.h"

namespace kalivor::bench {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A joint in the middle of the skeleton, and a frame in the middle of the take.
constexpr int kJoint = kBenchJointCount / 2;
int32_t MiddleFrame(int Frames) { return Frames / 2 + 1; }

// The take and its key index, as the viewer holds them; each benchmark leaves them as it found them.
struct TTake {
  TSeqAnimation Anim;
  TKeyIndex Index;
};

TTake& TakeOf(int Frames) {
  static std::map<int, std::unique_ptr<TTake>> takes;
  std::unique_ptr<TTake>& take = takes[Frames];
  if (!take) {
    take = std::make_unique<TTake>();
    take->Anim.Assign(LoadedAnim(Frames));
    take->Index = BuildKeyIndex(take->Anim);
  }
  return *take;
}

using TMakeEdit = std::function<std::unique_ptr<TTimelineEdit>(int Frames)>;

// Times the edit and the index's update (or the edit alone, with no Index); its undo (and the index's update after it) is not timed.
enum class EIndex { Update, Rebuild, None };

void RunKeyEdit(benchmark::State& State, const TMakeEdit& Make, EIndex Index = EIndex::Update) {
  const int frames = FramesOf(State);
  TTake& take = TakeOf(frames);
  for (auto _ : State) {
    const std::unique_ptr<TTimelineEdit> edit = Make(frames);
    if (!edit->Apply(take.Anim) || !edit->Changed()) {
      State.SkipWithError(("the edit was refused: " + edit->Refusal()).c_str());
      break;
    }
    const TEditScope scope = edit->Scope();
    if (Index == EIndex::Rebuild)
      take.Index = BuildKeyIndex(take.Anim);
    else if (Index == EIndex::Update)
      UpdateKeyIndex(take.Index, take.Anim, scope);
    benchmark::DoNotOptimize(take.Index.JointCount());
    State.PauseTiming();
    edit->Revert(take.Anim);
    UpdateKeyIndex(take.Index, take.Anim, scope);
    State.ResumeTiming();
  }
}

const TQuaternion kTurned = QuatFromAxisAngle({0, 1, 0}, 0.3);

void SetKey(benchmark::State& State) {
  RunKeyEdit(State, [](int Frames) { return std::make_unique<TSetRotationKeysEdit>(kJoint, MiddleFrame(Frames), kTurned); });
}

void SetKeyRebuildingTheIndex(benchmark::State& State) {
  RunKeyEdit(State, [](int Frames) { return std::make_unique<TSetRotationKeysEdit>(kJoint, MiddleFrame(Frames), kTurned); },
             EIndex::Rebuild);
}

// The model's part of SetKey: what the edit costs before any index is updated.
void SetKeyWithoutIndex(benchmark::State& State) {
  RunKeyEdit(State, [](int Frames) { return std::make_unique<TSetRotationKeysEdit>(kJoint, MiddleFrame(Frames), kTurned); },
             EIndex::None);
}

void DeleteKey(benchmark::State& State) {
  RunKeyEdit(State,
             [](int Frames) {
               const int32_t f = MiddleFrame(Frames);
               return std::make_unique<TDeleteKeysEdit>(TKeySelection{JointSpan(kJoint, f, f)});
             });
}

// The take has a key in every frame: the key moved one frame later replaces the one there.
void MoveKey(benchmark::State& State) {
  RunKeyEdit(State,
             [](int Frames) {
               const int32_t f = MiddleFrame(Frames);
               return std::make_unique<TMoveKeysEdit>(TKeySelection{JointSpan(kJoint, f, f)}, 1);
             });
}

// A pose keyed for every joint at once, as Reset to Rest of the whole pose or Mirror Pose key it.
void SetKeysOfEveryJoint(benchmark::State& State) {
  RunKeyEdit(State,
             [](int Frames) { return std::make_unique<TSetRotationKeysEdit>(MiddleFrame(Frames), [] {
                                std::vector<std::pair<int32_t, TQuaternion>> all;
                                for (int j = 0; j < kBenchJointCount; ++j) all.emplace_back(j, kTurned);
                                return all;
                              }());
             });
}

BENCHMARK(SetKey)->Apply(AtEveryFrameCount);
BENCHMARK(SetKeyWithoutIndex)->Apply(AtEveryFrameCount);
BENCHMARK(SetKeyRebuildingTheIndex)->Apply(AtEveryFrameCount);
BENCHMARK(DeleteKey)->Apply(AtEveryFrameCount);
BENCHMARK(MoveKey)->Apply(AtEveryFrameCount);
BENCHMARK(SetKeysOfEveryJoint)->Apply(AtEveryFrameCount);

// A small, repeatable jitter in -1 .. 1.
double Jitter(int Frame, int Seed) {
  const double x = std::sin(Frame * 12.9898 + Seed * 78.233) * 43758.5453;
  return 2 * (x - std::floor(x)) - 1;
}

// Every joint swings about its own axis at its own pace (periods of 1 to 5 seconds at 30 frames per
// second, up to 40 degrees), with a slower drift and a jitter of 0.05 degrees on the angle and the
// axis; the figure walks along z at 1.2 m/s, bobbing, with 0.2 mm of jitter. Binary, a key per frame
// per joint, as a motion-capture take converted to this format.
std::unique_ptr<TSeqAnimation> MotionCaptureTake(int Frames) {
  const TSeqAnimation& names = LoadedAnim(1000);
  auto anim = std::make_unique<TSeqAnimation>();
  anim->FileKind = 1;
  anim->FramesPerSecond = 30;
  anim->EndGroupCount = 4;
  for (int j = 0; j < names.JointCount(); ++j) anim->FindOrAddJoint(names.JointName(j)).HasRotation = true;
  for (int f = 0; f < Frames; ++f) {
    int position = 0;
    TSeqFrame& frame = anim->FindOrAddFrame(f + 1, &position);
    const double seconds = f / 30.0;
    frame.LocationX = static_cast<float>(0.03 * std::sin(2 * kPi * seconds / 2.2) + 0.0002 * Jitter(f, 101));
    frame.LocationY = static_cast<float>(0.95 + 0.025 * std::sin(2 * kPi * seconds / 1.1) + 0.0002 * Jitter(f, 102));
    frame.LocationZ = static_cast<float>(1.2 * seconds + 0.0002 * Jitter(f, 103));
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
    for (int j = 0; j < anim->JointCount(); ++j) {
      const double period = 1 + 4 * (0.5 + 0.5 * std::sin(j * 1.7));
      const double amplitude = 5 + 35 * (0.5 + 0.5 * std::cos(j * 2.3));
      const double degrees = amplitude * std::sin(2 * kPi * seconds / period + j) +
                             0.2 * amplitude * std::sin(2 * kPi * seconds / (7 * period)) + 0.05 * Jitter(f, 3 * j);
      const TVec3 axis{std::sin(j + 1.0) + 0.001 * Jitter(f, 3 * j + 1), std::cos(j + 1.0) + 0.001 * Jitter(f, 3 * j + 2),
                       0.3};
      TSeqJoint sample;
      sample.Rotation = QuatFromAxisAngle(axis, degrees * kPi / 180);
      sample.HasRotation = true;
      anim->SetSample(position, j, sample);
    }
  }
  return anim;
}

void RunReduction(benchmark::State& State, const TSeqAnimation& Source) {
  TSeqAnimation anim;
  TKeyReductionOptions options;  // 1 degree, 1 mm
  for (auto _ : State) {
    State.PauseTiming();
    anim.Clear();
    anim.Assign(Source);
    TReduceKeysEdit reduce(options);
    State.ResumeTiming();
    if (!reduce.Apply(anim)) {
      State.SkipWithError(("the reduction was refused: " + reduce.Refusal()).c_str());
      break;
    }
    const TKeyReductionReport& report = reduce.Report();
    State.counters["keys_before"] = static_cast<double>(report.Before);
    State.counters["keys_kept"] = static_cast<double>(report.Kept);
    State.counters["largest_deg"] = report.LargestDegrees;
    State.counters["largest_mm"] = report.LargestMetres * 1000;
  }
}

void ReduceKeys(benchmark::State& State) {
  const int frames = FramesOf(State);
  RunReduction(State, LoadedAnim(frames));
  SetSampleCounters(State, frames);
}

void ReduceKeysMotionCapture(benchmark::State& State) {
  const int frames = FramesOf(State);
  static std::map<int, std::unique_ptr<TSeqAnimation>> takes;
  std::unique_ptr<TSeqAnimation>& take = takes[frames];
  if (!take) take = MotionCaptureTake(frames);
  RunReduction(State, *take);
  SetSampleCounters(State, frames);
}

BENCHMARK(ReduceKeys)->Apply(AtEveryFrameCount);
BENCHMARK(ReduceKeysMotionCapture)->Apply(AtEveryFrameCount);

}  // namespace

}  // namespace kalivor::bench

BENCHMARK_MAIN();
