// The preview's costs: building the key index of a loaded animation, posing the figure at a time,
// and painting it at 800x600, the work of one frame of playback.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "bench/BenchCounters.h"
#include "bench/BenchInputs.h"
#include "draw/PreviewCamera.h"
#include "draw/SkeletonPainter.h"
#include "motion/FigureMotion.h"
#include "motion/KeyIndexBuilder.h"

namespace kalivor::bench {

namespace {

// The motion of the largest input, built once: posing costs a binary search in its keys.
const TFigureMotion& LargeMotion() {
  static const TFigureMotion motion = [] {
    TFigureMotion m;
    m.Rebuild(LoadedAnim(100000));
    return m;
  }();
  return motion;
}

// Times spread over the animation, between frames, as playback meets them.
double TimeOf(int64_t Iteration) { return 1 + static_cast<double>((Iteration * 7919) % 99990) + 0.37; }

void BuildKeyIndex(benchmark::State& State) {
  const int frames = FramesOf(State);
  const TSeqAnimation& anim = LoadedAnim(frames);
  for (auto _ : State) {
    TKeyIndex index = BuildKeyIndex(anim);
    benchmark::DoNotOptimize(index.JointRotation(0).Count());
    // Freed outside the timed region, as LoadBinary's result is.
    State.PauseTiming();
    index = TKeyIndex();
    State.ResumeTiming();
  }
  SetSampleCounters(State, frames);
}
BENCHMARK(BuildKeyIndex)->Apply(AtEveryFrameCount);

void Pose(benchmark::State& State) {
  const TFigureMotion& motion = LargeMotion();
  TPose pose;
  int64_t i = 0;
  for (auto _ : State) {
    motion.Evaluate(TimeOf(i++), {}, pose);
    benchmark::DoNotOptimize(pose.Joints.back().Position.y);
  }
}
BENCHMARK(Pose)->Unit(benchmark::kMicrosecond);

// Pose and paint, the figure seen in perspective with its grid, into an 800x600 picture.
void PoseAndPaint(benchmark::State& State) {
  const TFigureMotion& motion = LargeMotion();
  TPose pose;
  motion.Evaluate(TimeOf(0), {}, pose);
  TPreviewCamera camera = TPreviewCamera::Preset(EPreviewView::Persp);
  std::vector<TVec3> points;
  for (const TJointPose& joint : pose.Joints) points.push_back(joint.Position);
  camera.Fit(points, 800, 600);
  QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  TSkeletonPaintOptions options;
  options.SelectedJoint = 7;
  int64_t i = 0;
  for (auto _ : State) {
    motion.Evaluate(TimeOf(i++), {}, pose);
    camera.Target.x = pose.Joints.front().Position.x;  // following the root
    camera.Target.z = pose.Joints.front().Position.z;
    QPainter painter(&image);
    TSkeletonPainter::Paint(painter, QRectF(0, 0, 800, 600), camera, motion.Figure(), pose, options);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(PoseAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kalivor::bench
