/*
 * Runs a fixed series of checks over a loaded animation and gathers their findings. CheckAnimation
 * builds a TChecker, and its Run calls each check in turn. Every check reports through Add, which
 * lists only the first findings of each code and joint and counts the rest on the last one listed.
 * A key index is built on first use and shared by the rotation-spike, loop-mismatch and
 * ground-contact checks. GroundContacts poses the figure once per frame and tracks runs of foot
 * contact and depth in that single pass. AddRuns then turns the stored runs into findings.
 */
#include "motion/AnimationCheck.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "geometry/JointTags.h"
#include "model/NumberText.h"
#include "model/SeqAnimation.h"
#include "motion/Figure.h"
#include "motion/GroundContact.h"
#include "motion/KeyIndexBuilder.h"
#include "motion/PoseEvaluator.h"
#include "motion/QuatAlgebra.h"
#include "motion/Skeleton.h"

namespace kalivor {

namespace {

bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The angle in degrees between two rotations of unit length, whatever their signs.
double AngleBetween(const TQuaternion& a, const TQuaternion& b) {
  // Taking the absolute value of the dot product makes q and -q count as the same rotation. The
  // clamp to 1 stops a rounding excess from turning acos into NaN. For example, a dot product of
  // 0.7071 gives acos of about 45 degrees, so the angle is 90 degrees.
  return 2 * std::acos(std::min(1.0, std::fabs(QuatDot(a, b)))) * kRadToDegFactor;
}


// Builds the count and the right word form: Plural(1, "frame", "frames") gives "1 frame", and
// Plural(3, ...) gives "3 frames".
std::string Plural(size_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

// A run that starts and ends on one frame reads "frame 5"; a longer one reads "frames 5 to 9".
std::string FrameSpan(int32_t First, int32_t Last) {
  return First == Last ? "frame " + std::to_string(First)
                       : "frames " + std::to_string(First) + " to " + std::to_string(Last);
}

// Converts metres to centimetres before formatting with one decimal, so 0.02 becomes 2 before
// formatting.
std::string Centimetres(double Metres) { return FormatForMessage(Metres * 100, 1) + " cm"; }

// A run of consecutive frames in which one joint does something wrong: its first and last frame,
// how far it went (a slide, a depth) and, for a depth, the frame where it went deepest.
struct TFrameRun {
  int32_t First = 0, Last = 0;
  double Amount = 0;
  // Used only by depth runs; a contact run sets it to the run's first frame.
  int32_t At = 0;
};

// The runs of one code and joint that the report lists, and how many more there were: what a long
// file full of them holds stays bounded.
struct TRunList {
  std::vector<TFrameRun> Listed;
  size_t Unlisted = 0;
  // Keeps the first kMaxListedFindings runs and only counts the ones after them, so what the list
  // holds stays bounded however many runs there are.
  void Add(const TFrameRun& Run) {
    if (Listed.size() < kMaxListedFindings)
      Listed.push_back(Run);
    else
      ++Unlisted;
  }
};

// Holds references to the animation and the options, so both must outlive the checker. Run moves
// the findings out, so a checker gives its report once.
class TChecker {
 public:
  TChecker(const TSeqAnimation& Anim, const TCheckOptions& Options) : Anim(Anim), Options(Options) {}

  // The findings come out in the order of these calls. Add's cap also relies on each check
  // emitting the findings of one code and joint one after another; interleaving them would restart
  // the count.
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
    GroundContacts();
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
    // The cap is reached only while code and joint are unchanged since the last listed finding, so
    // back() is that finding. For example, 25 findings of one code and joint list 20, and the 20th
    // has Unlisted 5.
    if (Listed == kMaxListedFindings) {
      ++Findings.back().Unlisted;
      return;
    }
    ++Listed;
    TCheckFinding f{Code, Severity, std::move(Message), Frame, Joint, std::nullopt};
    // Only findings that have a joint get a name; Joint -1 stands for the figure or for no joint.
    if (Joint >= 0) f.JointName = Anim.JointName(Joint);
    Findings.push_back(std::move(f));
  }

  // The index is built once, on the first call, and reused by every later check, so checks that
  // never need it never pay for building it.
  const TKeyIndex& Keys() {
    if (!Index) Index = BuildKeyIndex(Anim);
    return *Index;
  }

  // Calls Visit(frame number, rotation) for each rotation key of a joint, in frame order.
  template <class TVisit>
  void ForEachRotationKey(int Joint, TVisit Visit) const {
    // Samples without a rotation are skipped. The frame number comes from the sample's position in
    // the animation's frame list.
    const TJointTimeline& samples = Anim.Timeline(Joint);
    for (int k = 0; k < samples.Count(); ++k)
      if (samples.HasRotation(k)) Visit(Anim.FrameNumber(samples.FramePosition(k)), samples.Rotation(k));
  }
  template <class TVisit>
  void ForEachFigureRotationKey(TVisit Visit) const {
    // Only frames that key the figure's rotation are visited.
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
        // The post-increment is zero only for the first bad sample, so first keeps that sample's
        // frame while count goes on counting.
        if (count++ == 0) first = Anim.FrameNumber(samples.FramePosition(k));
      }
      if (count > 0)
        Add("non-finite-value", ECheckSeverity::Error,
            Plural(count, "sample holds", "samples hold") +
                " a rotation, location or scale that is not a finite number; the first is in frame " +
                std::to_string(first),
            first, j);
    }
    // This second pass is for the figure and is reported with no joint. Because the joint differs
    // from the last joint finding, Add's listing count restarts for it.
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
        // Non-finite keys are skipped because NonFiniteValues already reports them. The negated
        // comparison also skips a NaN modulus. For example, a modulus of 1.0005 passes and 1.002
        // is counted.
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
    // Each joint gets its own finding, and the figure follows with Joint -1. The ForEach argument
    // lets one counting lambda serve both kinds of key.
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
        // Short-circuiting means count grows only when the dot product is negative, and first
        // takes the frame of the second key in the first such pair. previous moves on at every
        // key, so a flip followed by a flip back counts as two pairs.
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
      // A spike needs a key on each side, so tracks with fewer than three keys yield nothing.
      for (size_t k = 1; k + 1 < frames.size(); ++k) {
        // The keys are normalised, or replaced by the identity, because AngleBetween assumes unit
        // length.
        const TQuaternion a = QuatUnitOrIdentity(values[k - 1]), b = QuatUnitOrIdentity(values[k]),
                          c = QuatUnitOrIdentity(values[k + 1]);
        const double there = AngleBetween(a, b), back = AngleBetween(b, c);
        // Time comes from the gap between frame numbers. At 30 frames per second, keys at frames
        // 10, 11 and 12 are 1/30 s apart.
        const double thereSeconds = (static_cast<double>(frames[k]) - frames[k - 1]) / rate;
        const double backSeconds = (static_cast<double>(frames[k + 1]) - frames[k]) / rate;
        if (there < kSpikeMinimumDegrees || back < kSpikeMinimumDegrees) continue;
        if (there / thereSeconds <= kSpikeDegreesPerSecond || back / backSeconds <= kSpikeDegreesPerSecond) continue;
        // Continuing that example: if A to B turns 40 degrees and B to C turns 38, both rates
        // (1200 and 1140 degrees per second) exceed 720. If A and C are 5 degrees apart, that is
        // under 0.5 × 38 = 19, so frame 11 is reported.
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
      // Tags 1 to 30 survive every tagged save, so such joints get no finding.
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
    // These findings are pushed directly rather than through Add. They are neither capped nor
    // counted toward Add's listing of another code.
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
      // An empty problem string means the name can go into a text file as it is.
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
    // Fewer than three frames give fewer than two gaps, too few for a meaningful median.
    if (frames < 3) return;
    std::vector<int64_t> gaps;
    gaps.reserve(static_cast<size_t>(frames - 1));
    // The subtraction is done in 64 bits so that two far-apart 32-bit frame numbers cannot
    // overflow.
    for (int p = 1; p < frames; ++p) gaps.push_back(int64_t{Anim.FrameNumber(p)} - Anim.FrameNumber(p - 1));
    std::vector<int64_t> sorted = gaps;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    // nth_element works on a copy so that gaps keeps frame order. With an even number of gaps, the
    // upper of the two middle values is used. For example, frames 0, 1, 2, 3 and 20 give gaps 1,
    // 1, 1, 17, a median of 1, and a finding at frame 20 because 17 > 4.
    std::nth_element(sorted.begin(), middle, sorted.end());
    const int64_t median = *middle;
    for (size_t i = 0; i < gaps.size(); ++i) {
      if (static_cast<double>(gaps[i]) <= kGapFactor * static_cast<double>(median)) continue;
      // Gap i lies between positions i and i+1, so the finding goes on the later frame.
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
      // Each joint's evaluated rotation at the first frame number is compared with the one at the
      // last. Only the largest difference is kept.
      const double angle =
          AngleBetween(LocalRotationAt(Keys(), j, first, plain), LocalRotationAt(Keys(), j, last, plain));
      if (angle > worst) {
        worst = angle;
        worstJoint = j;
      }
    }
    const double figureAngle =
        AngleBetween(FigureRotationAt(Keys(), first, plain), FigureRotationAt(Keys(), last, plain));
    // The figure is reported only if its difference is strictly larger than that of every joint.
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

  // foot-slide and below-ground: one pass over the frames, each posed once, that keeps only the
  // state of the run each point and joint is in; the findings come out by code and joint after it.
  void GroundContacts() {
    if (Anim.FrameCount() == 0) return;
    const TKeyIndex& keys = Keys();
    // The figure's joints are matched by the index's joint names. The option's skeleton is used
    // when given, the built-in one otherwise.
    const TFigure figure(Options.Skeleton ? *Options.Skeleton : DefaultSkeleton(), keys.JointNames());
    const std::vector<TContactPoint> points = FootPoints(figure);
    const auto joints = static_cast<size_t>(figure.Count());

    struct TPointState {
      TVec3 Previous;
      // Where the point touched down, while it touches the ground.
      TVec3 Anchor;
      bool Touching = false;
    };
    struct TJointState {
      // The run of frames in which one of the joint's points touches the ground, and the most that
      // one of them slid in it.
      bool Touching = false;
      TFrameRun Contact;
      // Touching the ground in the step to this frame, and the most that a point slid by then.
      bool TouchesNow = false;
      double SlideNow = 0;
      bool Below = false;
      TFrameRun Depth;
    };
    std::vector<TPointState> pointStates(points.size());
    std::vector<TJointState> states(joints);
    std::vector<TRunList> slides(joints), depths(joints);
    const auto endContact = [&](size_t j) {
      TJointState& state = states[j];
      if (state.Touching && state.Contact.Amount > kFootSlideMetres) slides[j].Add(state.Contact);
      state.Touching = false;
    };
    const auto endDepth = [&](size_t j) {
      if (states[j].Below) depths[j].Add(states[j].Depth);
      states[j].Below = false;
    };

    const std::span<const int32_t> frames = keys.FrameNumbers();
    const double rate = keys.FramesPerSecond();
    const TPoseConventions plain;
    TPose pose;
    for (size_t i = 0; i < frames.size(); ++i) {
      const int32_t frame = frames[i];
      EvaluatePose(figure, keys, frame, plain, pose);

      // The first frame has no step before it, so its time is 0 and its points only record where
      // they are.
      const double seconds = i > 0 ? (static_cast<double>(frame) - frames[i - 1]) / rate : 0;
      for (size_t k = 0; k < points.size(); ++k) {
        TPointState& point = pointStates[k];
        const TVec3 at = ContactPointIn(pose, points[k]);
        if (i > 0 && TouchesGround(point.Previous, at, seconds)) {
          // The anchor is the position in the previous frame, where the step that touches began.
          // The slide is measured from there for as long as contact lasts.
          if (!point.Touching) point.Anchor = point.Previous;
          point.Touching = true;
          TJointState& joint = states[static_cast<size_t>(points[k].FigureJoint)];
          // Within one step, a joint takes the largest slide among its points that touch.
          joint.SlideNow = joint.TouchesNow ? std::max(joint.SlideNow, GroundDistance(point.Anchor, at))
                                            : GroundDistance(point.Anchor, at);
          joint.TouchesNow = true;
        } else {
          // A point that lifts off loses its anchor; the next touchdown sets a fresh one.
          point.Touching = false;
        }
        point.Previous = at;
      }
      for (const TContactPoint& point : points) {
        if (point.End) continue;  // each joint once: its own point comes first
        const auto j = static_cast<size_t>(point.FigureJoint);
        TJointState& state = states[j];
        if (state.TouchesNow) {
          // A new run starts at the previous frame because the touching step spans from that frame
          // to this one.
          if (!state.Touching) state.Contact = {frames[i - 1], frame, 0, frames[i - 1]};
          state.Touching = true;
          state.Contact.Last = frame;
          state.Contact.Amount = std::max(state.Contact.Amount, state.SlideNow);
        } else {
          // endContact records the run only if its greatest slide exceeded kFootSlideMetres, then
          // clears it.
          endContact(j);
        }
        // Cleared so that the next frame starts with no contact recorded for any joint.
        state.TouchesNow = false;
      }

      for (size_t j = 0; j < joints; ++j) {
        const TFigureJoint& joint = figure.Joint(static_cast<int>(j));
        // Only joints placed on the skeleton that map to an animation joint can be reported.
        if (!joint.Placed || joint.AnimationJoint < 0) continue;
        // The lower of the joint and its end is taken. A y of -0.05 gives a depth of 0.05, which
        // is over 0.02.
        const double depth = -std::min(pose.Joints[j].Position.y, pose.Joints[j].End.y);
        // The negated test also ends a run when the depth is NaN.
        if (!(depth > kBelowGroundMetres)) {
          endDepth(j);
          continue;
        }
        TJointState& state = states[j];
        if (!state.Below) state.Depth = {frame, frame, depth, frame};
        state.Below = true;
        state.Depth.Last = frame;
        if (depth > state.Depth.Amount) {
          state.Depth.Amount = depth;
          state.Depth.At = frame;
        }
      }
    }
    // Runs still open at the last frame are closed here so that they are reported too.
    for (size_t j = 0; j < joints; ++j) {
      endContact(j);
      endDepth(j);
    }

    AddRuns(figure, slides, "foot-slide", [](const TFrameRun& Run) {
      return "slides " + Centimetres(Run.Amount) + " along the ground while it touches it in " +
             FrameSpan(Run.First, Run.Last) + " (more than " + Centimetres(kFootSlideMetres) + ")";
    });
    AddRuns(figure, depths, "below-ground", [](const TFrameRun& Run) {
      return "is " + Centimetres(Run.Amount) + " under the ground at its lowest, in frame " + std::to_string(Run.At) +
             ", and more than " + Centimetres(kBelowGroundMetres) + " under it in " + FrameSpan(Run.First, Run.Last);
    });
  }

  // The runs of every joint, in the animation's order of joints, each a warning at its first frame.
  template <class TMessage>
  void AddRuns(const TFigure& Figure, const std::vector<TRunList>& Runs, const char* Code, TMessage Message) {
    for (int a = 0; a < Anim.JointCount(); ++a) {
      // Runs are stored by figure joint but reported in the animation's joint order. Joints that
      // have no figure joint are skipped.
      const int j = Figure.IndexOfAnimationJoint(a);
      if (j < 0) continue;
      const TRunList& runs = Runs[static_cast<size_t>(j)];
      for (const TFrameRun& run : runs.Listed) {
        Add(Code, ECheckSeverity::Warning, Message(run), run.First, a);
        // Each run's finding carries both ends: Frame is the run's first frame and LastFrame its
        // last.
        Findings.back().LastFrame = run.Last;
      }
      // The runs that TRunList did not keep are added onto the last finding listed for that joint.
      if (!runs.Listed.empty()) Findings.back().Unlisted += runs.Unlisted;
    }
  }

  void FrameOffset() {
    // The number as the file had it decides whether the viewer renumbered the frames on opening.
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
  // This is reached only for a value outside the three named severities.
  return "";
}

std::string UnlistedNote(const TCheckFinding& Finding) {
  if (Finding.Unlisted == 0) return {};
  // For example, Unlisted 5 gives "5 more like this, not listed".
  return std::to_string(Finding.Unlisted) + " more like this, not listed";
}

std::vector<TCheckFinding> CheckAnimation(const TSeqAnimation& Anim, const TCheckOptions& Options) {
  // A fresh checker per call keeps the key index and the listing counts from leaking between
  // animations.
  return TChecker(Anim, Options).Run();
}

}  // namespace kalivor
