#include "motion/AnimationCheck.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "geometry/JointTags.h"
#include "model/NumberText.h"
#include "model/SeqAnimation.h"
#include "motion/KeyIndexBuilder.h"
#include "motion/PoseEvaluator.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The angle in degrees between two rotations of unit length, whatever their signs.
double AngleBetween(const TQuaternion& a, const TQuaternion& b) {
  return 2 * std::acos(std::min(1.0, std::fabs(QuatDot(a, b)))) * kRadToDegFactor;
}


std::string Plural(size_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

class TChecker {
 public:
  TChecker(const TSeqAnimation& Anim, const TCheckOptions& Options) : Anim(Anim), Options(Options) {}

  std::vector<TCheckFinding> Run() {
    NonFiniteValues();
    NonUnitQuaternions();
    HemisphereFlips();
    RotationSpikes();
    UntaggedJoints();
    CaseDuplicates();
    TextUnsafeNames();
    MissingPelvis();
    FirstFrameNotSet();
    IncompleteEndGroups();
    FrameGaps();
    LoopMismatch();
    FrameOffset();
    return std::move(Findings);
  }

 private:
  void Add(const char* Code, ECheckSeverity Severity, std::string Message, std::optional<int32_t> Frame = {},
           int Joint = -1) {
    // Findings of one code come together, joint by joint: the count restarts with each.
    if (Code != ListedCode || Joint != ListedJoint) {
      ListedCode = Code;
      ListedJoint = Joint;
      Listed = 0;
    }
    if (Listed == kMaxListedFindings) {
      ++Findings.back().Unlisted;
      return;
    }
    ++Listed;
    TCheckFinding f{Code, Severity, std::move(Message), Frame, Joint, std::nullopt};
    if (Joint >= 0) f.JointName = Anim.JointName(Joint);
    Findings.push_back(std::move(f));
  }

  const TKeyIndex& Keys() {
    if (!Index) Index = BuildKeyIndex(Anim);
    return *Index;
  }

  // Calls Visit(frame number, rotation) for each rotation key of a joint, in frame order.
  template <class TVisit>
  void ForEachRotationKey(int Joint, TVisit Visit) const {
    const TJointTimeline& samples = Anim.Timeline(Joint);
    for (int k = 0; k < samples.Count(); ++k)
      if (samples.HasRotation(k)) Visit(Anim.FrameNumber(samples.FramePosition(k)), samples.Rotation(k));
  }
  template <class TVisit>
  void ForEachFigureRotationKey(TVisit Visit) const {
    for (int p = 0; p < Anim.FrameCount(); ++p) {
      const TSeqFrame& f = *Anim.FrameAt(p);
      if (f.HasRotation) Visit(f.FrameNumber, f.FigureRotation());
    }
  }

  void NonFiniteValues() {
    for (int j = 0; j < Anim.JointCount(); ++j) {
      const TJointTimeline& samples = Anim.Timeline(j);
      size_t count = 0;
      int32_t first = 0;
      for (int k = 0; k < samples.Count(); ++k) {
        if (QuatIsFinite(samples.Rotation(k)) && IsFinite(samples.Location(k)) && IsFinite(samples.Scale(k))) continue;
        if (count++ == 0) first = Anim.FrameNumber(samples.FramePosition(k));
      }
      if (count > 0)
        Add("non-finite-value", ECheckSeverity::Error,
            Plural(count, "sample holds", "samples hold") +
                " a rotation, location or scale that is not a finite number; the first is in frame " +
                std::to_string(first),
            first, j);
    }
    size_t count = 0;
    int32_t first = 0;
    for (int p = 0; p < Anim.FrameCount(); ++p) {
      const TSeqFrame& f = *Anim.FrameAt(p);
      if (QuatIsFinite(f.FigureRotation()) && IsFinite(TVec3{f.LocationX, f.LocationY, f.LocationZ})) continue;
      if (count++ == 0) first = f.FrameNumber;
    }
    if (count > 0)
      Add("non-finite-value", ECheckSeverity::Error,
          "the figure's location or rotation is not a finite number in " + Plural(count, "frame", "frames") +
              "; the first is frame " + std::to_string(first),
          first);
  }

  void NonUnitQuaternions() {
    const auto check = [&](int Joint, const std::string& Whose, auto ForEach) {
      size_t count = 0;
      int32_t first = 0;
      double modulus = 1;
      ForEach([&](int32_t Frame, const TQuaternion& q) {
        const double m = QuatModulus(q);
        if (!QuatIsFinite(q) || !(std::fabs(m - 1) > kUnitTolerance)) return;
        if (count++ == 0) {
          first = Frame;
          modulus = m;
        }
      });
      if (count > 0)
        Add("non-unit-quaternion", ECheckSeverity::Warning,
            Plural(count, "rotation key", "rotation keys") + Whose + (count == 1 ? " has" : " have") +
                " a modulus that differs from 1 by more than " + FormatShortest(kUnitTolerance) + "; the first, in frame " +
                std::to_string(first) + ", has " + FormatFixed(modulus, 4),
            first, Joint);
    };
    for (int j = 0; j < Anim.JointCount(); ++j) check(j, "", [&](auto Visit) { ForEachRotationKey(j, Visit); });
    check(-1, " of the figure", [&](auto Visit) { ForEachFigureRotationKey(Visit); });
  }

  void HemisphereFlips() {
    const auto check = [&](int Joint, const std::string& Whose, auto ForEach) {
      size_t count = 0;
      int32_t first = 0;
      bool any = false;
      TQuaternion previous{};
      ForEach([&](int32_t Frame, const TQuaternion& q) {
        if (any && QuatDot(previous, q) < 0 && count++ == 0) first = Frame;
        previous = q;
        any = true;
      });
      if (count > 0)
        Add("hemisphere-flip", ECheckSeverity::Info,
            Plural(count, "pair", "pairs") + " of consecutive rotation keys" + Whose +
                (count == 1 ? " points" : " point") +
                " into opposite hemispheres (a negative dot product); the first pair ends in frame " +
                std::to_string(first) + " (players that blend the components jump there)",
            first, Joint);
    };
    for (int j = 0; j < Anim.JointCount(); ++j) check(j, "", [&](auto Visit) { ForEachRotationKey(j, Visit); });
    check(-1, " of the figure", [&](auto Visit) { ForEachFigureRotationKey(Visit); });
  }

  void RotationSpikes() {
    const double rate = Keys().FramesPerSecond();
    for (int j = 0; j < Anim.JointCount(); ++j) {
      const TRotationTrack& track = Keys().JointRotation(j);
      const std::span<const int32_t> frames = track.Frames();
      const std::span<const TQuaternion> values = track.Values();
      for (size_t k = 1; k + 1 < frames.size(); ++k) {
        const TQuaternion a = QuatUnitOrIdentity(values[k - 1]), b = QuatUnitOrIdentity(values[k]),
                          c = QuatUnitOrIdentity(values[k + 1]);
        const double there = AngleBetween(a, b), back = AngleBetween(b, c);
        const double thereSeconds = (static_cast<double>(frames[k]) - frames[k - 1]) / rate;
        const double backSeconds = (static_cast<double>(frames[k + 1]) - frames[k]) / rate;
        if (there < kSpikeMinimumDegrees || back < kSpikeMinimumDegrees) continue;
        if (there / thereSeconds <= kSpikeDegreesPerSecond || back / backSeconds <= kSpikeDegreesPerSecond) continue;
        if (AngleBetween(a, c) >= kSpikeReturnRatio * std::min(there, back)) continue;
        Add("rotation-spike", ECheckSeverity::Warning,
            "the rotation turns " + FormatFixed(there, 1) + " degrees to this key in " + FormatFixed(thereSeconds, 3) + " s and " +
                FormatFixed(back, 1) + " degrees back in " + FormatFixed(backSeconds, 3) + " s (faster than " +
                FormatShortest(kSpikeDegreesPerSecond) + " degrees per second)",
            frames[k], j);
      }
    }
  }

  void UntaggedJoints() {
    for (int j = 0; j < Anim.JointCount(); ++j) {
      const std::string& name = Anim.JointName(j);
      if (IsJointTagMember(name, TraditionalTagCount)) continue;
      if (IsJointTagMember(name, JointTagCount))
        Add("untagged-joint", ECheckSeverity::Warning,
            "a joint tag from 31 to 42: a text save with the tags 1 to 30 (the default) leaves it out; the tags 1 to "
            "42 keep it",
            std::nullopt, j);
      else
        Add("untagged-joint", ECheckSeverity::Info,
            "not a joint tag: a text save with the tags 1 to 30 or 1 to 42 leaves it out", std::nullopt, j);
    }
  }

  void CaseDuplicates() {
    for (const auto& [kept, other] : Anim.MergedSpellings) {
      TCheckFinding f{"case-duplicate",
                      ECheckSeverity::Warning,
                      "the file also spells this joint \"" + other + "\"; both were read as one joint",
                      std::nullopt,
                      Anim.JointIndex(kept),
                      kept};
      Findings.push_back(std::move(f));
    }
  }

  void TextUnsafeNames() {
    // A binary file holds any name: only a text save of it would fail, so the file itself is sound.
    const bool binary = Anim.FileKind == 1;
    for (int j = 0; j < Anim.JointCount(); ++j) {
      const std::string problem = TextNameProblem(Anim.JointName(j));
      if (problem.empty()) continue;
      if (binary)
        Add("text-unsafe-name", ECheckSeverity::Warning,
            "a text save stops at this name, which a text SEQ file cannot carry: " + problem, std::nullopt, j);
      else
        Add("text-unsafe-name", ECheckSeverity::Error, "a text SEQ file cannot carry this name: " + problem,
            std::nullopt, j);
    }
  }

  void MissingPelvis() {
    if (!Anim.HasPelvisJoint())
      Add("missing-pelvis", ECheckSeverity::Warning,
          "no joint is named pelvis: in a text SEQ file the figure's location has no joint to go to");
  }

  void FirstFrameNotSet() {
    if (Anim.InitialPositionUnset())
      Add("first-frame-not-set", ECheckSeverity::Info,
          "the first frame does not key the figure's location and rotation: the initial position has not been set",
          Anim.FirstFrameNumber());
  }

  void IncompleteEndGroups() {
    if (Anim.EndGroupCount < 4)
      Add("incomplete-end-groups", ECheckSeverity::Warning,
          "the animation has " +
              Plural(static_cast<size_t>(std::max(0, Anim.EndGroupCount)), "end group", "end groups") +
              " of four; a binary save asks whether to write the default ones");
  }

  void FrameGaps() {
    const int frames = Anim.FrameCount();
    if (frames < 3) return;
    std::vector<int64_t> gaps;
    gaps.reserve(static_cast<size_t>(frames - 1));
    for (int p = 1; p < frames; ++p) gaps.push_back(int64_t{Anim.FrameNumber(p)} - Anim.FrameNumber(p - 1));
    std::vector<int64_t> sorted = gaps;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const int64_t median = *middle;
    for (size_t i = 0; i < gaps.size(); ++i) {
      if (static_cast<double>(gaps[i]) <= kGapFactor * static_cast<double>(median)) continue;
      const int32_t after = Anim.FrameNumber(static_cast<int>(i) + 1);
      Add("frame-gap", ECheckSeverity::Info,
          "a gap of " + std::to_string(gaps[i]) + " frame numbers before this frame, more than " +
              FormatShortest(kGapFactor) + " times the median gap of " + std::to_string(median),
          after);
    }
  }

  void LoopMismatch() {
    if (Anim.FrameCount() < 2) return;
    const double first = Anim.FirstFrameNumber(), last = Anim.LastFrameNumber();
    const TPoseConventions plain;
    double worst = 0;
    int worstJoint = -1;
    bool figure = false;
    for (int j = 0; j < Anim.JointCount(); ++j) {
      const double angle =
          AngleBetween(LocalRotationAt(Keys(), j, first, plain), LocalRotationAt(Keys(), j, last, plain));
      if (angle > worst) {
        worst = angle;
        worstJoint = j;
      }
    }
    const double figureAngle =
        AngleBetween(FigureRotationAt(Keys(), first, plain), FigureRotationAt(Keys(), last, plain));
    if (figureAngle > worst) {
      worst = figureAngle;
      figure = true;
    }
    if (worst <= kLoopDegrees) return;
    Add("loop-mismatch", ECheckSeverity::Info,
        "the first and last poses differ by " + FormatFixed(worst, 1) + " degrees in " +
            (figure ? std::string("the figure's rotation") : std::string("this joint's rotation")) + " (more than " +
            FormatShortest(kLoopDegrees) + ")",
        Anim.LastFrameNumber(), figure ? -1 : worstJoint);
  }

  void FrameOffset() {
    const int32_t first = Options.FirstFrameAsRead.value_or(Anim.FirstFrameNumber());
    if (!NeedsFrameOffsetCorrection(Anim.FileKind, first)) return;
    const bool binary = Anim.FileKind == 1;
    Add("frame-offset", ECheckSeverity::Info,
        "the first frame is " + std::to_string(first) + ", where a " + (binary ? "binary" : "text") +
            " SEQ starts at " + (binary ? "1" : "0") +
            ": opening the file, the viewer renumbers the frames (a save numbers them from there)");
  }

  const TSeqAnimation& Anim;
  const TCheckOptions& Options;
  std::optional<TKeyIndex> Index;
  std::vector<TCheckFinding> Findings;
  // The code and joint of the last finding added, and how many of them are listed.
  std::string_view ListedCode;
  int ListedJoint = -1;
  size_t Listed = 0;
};

}  // namespace

const char* SeverityName(ECheckSeverity Severity) {
  switch (Severity) {
    case ECheckSeverity::Info:
      return "info";
    case ECheckSeverity::Warning:
      return "warning";
    case ECheckSeverity::Error:
      return "error";
  }
  return "";
}

std::string UnlistedNote(const TCheckFinding& Finding) {
  if (Finding.Unlisted == 0) return {};
  return std::to_string(Finding.Unlisted) + " more like this, not listed";
}

std::vector<TCheckFinding> CheckAnimation(const TSeqAnimation& Anim, const TCheckOptions& Options) {
  return TChecker(Anim, Options).Run();
}

}  // namespace kalivor
