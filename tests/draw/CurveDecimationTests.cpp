// Decimation to pixel columns: every one-frame pop of a signal reaches its column's least or
// greatest value, whatever the zoom; and the work is one evaluation per column edge and one look
// at each key in the range.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "CurveFixtures.h"
#include "draw/CurveDecimation.h"
#include "draw/CurveSources.h"
#include "motion/FigureMotion.h"
#include "support/SampleEdit.h"

namespace kalivor {
namespace {

// A smooth swing of a few degrees, the base of every signal.
double BaseDegrees(int Frame) { return 20 * std::sin(Frame * 0.0013); }

struct TPop {
  int Frame;
  double Degrees;
};

struct TPopCase {
  const char* Name;
  int Frames;
  int Columns;
  // Keys every Spacing frames (and at every pop and the frames beside it); 1: every frame.
  int Spacing;
  std::vector<TPop> Pops;
  // The range shown; the whole animation when To is 0.
  double From = 0, To = 0;
};

const TPopCase kPopCases[] = {
    {"up in the middle, 100,000 frames in 1200 columns", 100000, 1200, 1, {{50017, 150}}},
    {"down in the middle", 100000, 1200, 1, {{70001, -150}}},
    {"at the first and the last frame", 100000, 1200, 1, {{1, 120}, {100000, -120}}},
    {"on a column's edge", 12001, 1200, 1, {{501, 130}}},
    {"in two neighbouring columns", 100000, 1200, 1, {{30000, 140}, {30090, -140}}},
    {"among sparse keys", 100000, 1200, 100, {{45555, 160}, {45656, -90}}},
    {"zoomed in, more columns than frames", 300, 1200, 1, {{150, 100}}},
    {"zoomed in on part of the range", 100000, 900, 1, {{20500, -170}}, 20000.5, 21000.5},
    {"one column", 5000, 1, 1, {{2500, 90}}},
};

// The value of the quaternion's x and of the figure's location x in a frame.
double QuatXOf(double Degrees) { return std::sin(Degrees / 2 * 0.017453292519943295); }
double LocationOf(double Degrees) { return Degrees / 100; }

double PopDegrees(const TPopCase& Case, int Frame) {
  for (const TPop& pop : Case.Pops)
    if (pop.Frame == Frame) return pop.Degrees;
  return BaseDegrees(Frame);
}

bool IsKey(const TPopCase& Case, int Frame) {
  if (Frame == 1 || Frame == Case.Frames || (Frame - 1) % Case.Spacing == 0) return true;
  for (const TPop& pop : Case.Pops)
    if (std::abs(pop.Frame - Frame) <= 1) return true;
  return false;
}

void BuildPops(TSeqAnimation& Anim, const TPopCase& Case) {
  Anim.Clear();
  Anim.FileKind = 1;
  Anim.FindOrAddJoint("rtelbow").HasRotation = true;
  for (int n = 1; n <= Case.Frames; ++n) {
    if (!IsKey(Case, n)) continue;
    const double degrees = PopDegrees(Case, n);
    TSeqFrame& frame = Anim.FindOrAddFrame(n);
    frame.LocationX = static_cast<float>(LocationOf(degrees));
    frame.HasLocationX = true;
    test::ChangeSample(Anim, n, "rtelbow", [&](TSeqJoint& Elbow) {
      Elbow.SetRotation(test::AboutX(degrees));
      Elbow.HasRotation = true;
    });
  }
}

// Whether Value lies within the column's least and greatest, and whether the line through the
// column's edges alone would miss it (then only the stroke shows the pop).
struct TColumnCheck {
  bool Reached;
  bool BeyondEdges;
};

TColumnCheck CheckColumn(const TDecimatedCurve& Curve, int Column, double Value) {
  const auto c = static_cast<size_t>(Column);
  const double tolerance = 1e-6;
  TColumnCheck check;
  check.Reached = Curve.Low[c] <= Value + tolerance && Curve.High[c] >= Value - tolerance;
  check.BeyondEdges = Value > std::max(Curve.Edge[c], Curve.Edge[c + 1]) + tolerance ||
                      Value < std::min(Curve.Edge[c], Curve.Edge[c + 1]) - tolerance;
  return check;
}

TEST(CurveDecimation, EveryOneFramePopReachesItsColumn) {
  for (const TPopCase& c : kPopCases) {
    SCOPED_TRACE(c.Name);
    TSeqAnimation anim;
    BuildPops(anim, c);
    TFigureMotion motion;
    motion.Rebuild(anim);
    const TRotationCurves rotation(motion.Keys().JointRotation(0));
    const TFigureLocationCurves location(motion.Keys());
    const double from = c.To > 0 ? c.From : 1, to = c.To > 0 ? c.To : c.Frames;
    const double step = (to - from) / c.Columns;

    std::array<TDecimatedCurve, 4> quaternion;
    std::array<TDecimatedCurve, 3> figure;
    DecimateGroup(rotation, ECurveGroup::Quaternion, from, to, c.Columns, quaternion);
    DecimateGroup(location, ECurveGroup::Location, from, to, c.Columns, figure);
    ASSERT_EQ(quaternion[0].Columns(), c.Columns);
    ASSERT_EQ(static_cast<int>(quaternion[0].Edge.size()), c.Columns + 1);

    for (const TPop& pop : c.Pops) {
      SCOPED_TRACE(pop.Frame);
      const int column = std::min(c.Columns - 1, static_cast<int>((pop.Frame - from) / step));
      // The quaternion's x as drawn: a pop far from its neighbours may be drawn negated, for
      // continuity.
      const auto frames = rotation.Track().Frames();
      const int k = static_cast<int>(std::lower_bound(frames.begin(), frames.end(), pop.Frame) - frames.begin());
      ASSERT_EQ(frames[static_cast<size_t>(k)], pop.Frame);
      const double drawn = rotation.KeyValue(ECurveChannel::QuatX, k);
      ASSERT_NEAR(std::fabs(drawn), std::fabs(QuatXOf(pop.Degrees)), 1e-6);
      const TColumnCheck q = CheckColumn(quaternion[0], column, drawn);
      const TColumnCheck l = CheckColumn(figure[0], column, LocationOf(pop.Degrees));
      EXPECT_TRUE(q.Reached) << "column " << column << ": " << quaternion[0].Low[static_cast<size_t>(column)]
                             << " to " << quaternion[0].High[static_cast<size_t>(column)];
      EXPECT_TRUE(l.Reached) << "column " << column;
      // Where a column spans several frames and the pop is not on an edge, the line alone would
      // lose it: the stroke is what keeps it visible.
      const bool onEdge = std::fabs((pop.Frame - from) / step - std::round((pop.Frame - from) / step)) < 1e-9;
      if (step > 2 && !onEdge) {
        EXPECT_TRUE(q.BeyondEdges);
        EXPECT_TRUE(l.BeyondEdges);
      }
    }
  }
}

// A source that counts how it is read.
class TCountingSource : public TCurveSource {
 public:
  explicit TCountingSource(const TCurveSource& Source) : Inner(Source) {}
  std::span<const int32_t> KeyFrames(ECurveChannel Channel) const override { return Inner.KeyFrames(Channel); }
  double KeyValue(ECurveChannel Channel, int k) const override {
    ++KeyReads;
    return Inner.KeyValue(Channel, k);
  }
  bool SharedKeys(ECurveGroup Group) const override { return Inner.SharedKeys(Group); }
  void KeyValues(ECurveGroup Group, int k, double* Values) const override {
    ++KeyReads;
    Inner.KeyValues(Group, k, Values);
  }
  void ValuesAt(ECurveGroup Group, double T, double* Values) const override {
    ++Evaluations;
    Inner.ValuesAt(Group, T, Values);
  }
  bool KeyRange(ECurveChannel Channel, double& Low, double& High) const override {
    return Inner.KeyRange(Channel, Low, High);
  }
  mutable int KeyReads = 0;
  mutable int Evaluations = 0;

 private:
  const TCurveSource& Inner;
};

TEST(CurveDecimation, ReadsEachKeyInTheRangeOnceAndEvaluatesEachEdgeOnce) {
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 20000, [](int n) { return test::AboutX(BaseDegrees(n)); }, [](int) { return 0.0; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TRotationCurves rotation(motion.Keys().JointRotation(0));
  std::array<TDecimatedCurve, 4> curves;
  struct TRange {
    double From, To;
    int Columns;
    int KeysInside;  // frames strictly after From and before To
  };
  for (const TRange r : {TRange{1, 20000, 1200, 19998}, TRange{100.5, 200.5, 1200, 100}, TRange{-50, 10, 60, 9},
                         TRange{19990, 30000, 500, 10}}) {
    TCountingSource counting(rotation);
    DecimateGroup(counting, ECurveGroup::Quaternion, r.From, r.To, r.Columns, curves);
    EXPECT_EQ(counting.Evaluations, r.Columns + 1) << r.From;
    // The four components of a key are read together.
    EXPECT_EQ(counting.KeyReads, r.KeysInside) << r.From;
  }
}

}  // namespace
}  // namespace kalivor
