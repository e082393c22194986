// The curves' costs on the largest input (100,000 frames, 42 joints, every joint keyed in every
// frame): painting one joint's curves at 1200x300 over the whole take, once its key index exists.
// The first paint of a joint also works out its continuity signs (and its Euler angles when they
// are shown); later paints reuse them, as the viewer does while it scrolls and plays.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench/BenchInputs.h"
#include "draw/CurveCache.h"
#include "draw/CurvesPainter.h"
#include "draw/DopeSheetPainter.h"
#include "motion/FigureMotion.h"

namespace kalivor::bench {

namespace {

const TFigureMotion& LargeMotion() {
  static const TFigureMotion motion = [] {
    TFigureMotion m;
    m.Rebuild(LoadedAnim(100000));
    return m;
  }();
  return motion;
}

// The range shown: the whole take, or a window of 2,000 frames moving along it as in scrolling.
struct TRange {
  double From, To;
};
TRange RangeOf(const TFigureMotion& Motion, bool Scrolling, int64_t Iteration) {
  if (!Scrolling) return {static_cast<double>(Motion.FirstFrame()), static_cast<double>(Motion.LastFrame())};
  const double from = 1 + static_cast<double>((Iteration * 613) % 97000) + 0.5;
  return {from, from + 2000};
}

void PaintCurves(benchmark::State& State, TCurveChannels Channels, bool Scrolling) {
  const TFigureMotion& motion = LargeMotion();
  TCurveCache cache(&motion.Keys());
  TCurvesScene scene;
  scene.Joints = {7};
  scene.HighlightedJoint = 7;
  scene.Channels = Channels;
  scene.Playhead = 50000;
  QImage image(1200, 300, QImage::Format_ARGB32_Premultiplied);
  {
    // The joint's signs (and Euler angles) are worked out by the first paint, outside the timing.
    QPainter painter(&image);
    TCurvesPainter::Paint(painter, QRectF(0, 0, 1200, 300), motion.FirstFrame(), motion.LastFrame(), cache, scene);
  }
  int64_t i = 0;
  for (auto _ : State) {
    const TRange range = RangeOf(motion, Scrolling, i++);
    QPainter painter(&image);
    const TCurvesPaintStats stats = TCurvesPainter::Paint(painter, QRectF(0, 0, 1200, 300), range.From, range.To, cache, scene);
    painter.end();
    benchmark::DoNotOptimize(stats.CurvePoints);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void PaintQuaternionCurves(benchmark::State& State) { PaintCurves(State, TCurveChannels::Default(), false); }
BENCHMARK(PaintQuaternionCurves)->Unit(benchmark::kMillisecond);

void ScrollQuaternionCurves(benchmark::State& State) { PaintCurves(State, TCurveChannels::Default(), true); }
BENCHMARK(ScrollQuaternionCurves)->Unit(benchmark::kMillisecond);

void PaintEveryChannel(benchmark::State& State) {
  PaintCurves(State,
              TCurveChannels::Default() | TCurveChannels::Group(ECurveGroup::Angle) |
                  TCurveChannels::Group(ECurveGroup::Euler) | TCurveChannels::Group(ECurveGroup::Location),
              false);
}
BENCHMARK(PaintEveryChannel)->Unit(benchmark::kMillisecond);

// The first paint of a joint: its signs worked out, then painted.
void FirstPaintOfAJoint(benchmark::State& State) {
  const TFigureMotion& motion = LargeMotion();
  TCurvesScene scene;
  scene.Joints = {7};
  QImage image(1200, 300, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State) {
    TCurveCache cache(&motion.Keys());
    QPainter painter(&image);
    TCurvesPainter::Paint(painter, QRectF(0, 0, 1200, 300), motion.FirstFrame(), motion.LastFrame(), cache, scene);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(FirstPaintOfAJoint)->Unit(benchmark::kMillisecond);

// The dope sheet of every joint beside the curves: 46 rows at 1200x760.
void PaintDopeSheet(benchmark::State& State) {
  const TFigureMotion& motion = LargeMotion();
  TDopeSheetScene scene;
  scene.SelectedJoint = 7;
  scene.Playhead = 50000;
  QImage image(1200, 760, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State) {
    QPainter painter(&image);
    const TDopeSheetStats stats = TDopeSheetPainter::Paint(painter, QRectF(0, 0, 1200, 760), motion.FirstFrame(),
                                                           motion.LastFrame(), &motion.Keys(), scene);
    painter.end();
    benchmark::DoNotOptimize(stats.Ticks);
  }
}
BENCHMARK(PaintDopeSheet)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kalivor::bench
