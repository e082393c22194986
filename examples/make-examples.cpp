// Writes the example animations kept in examples/: a walk cycle (binary and text), a run cycle and
// a wave of the whole body, and a damaged arm wave with the faults that `kalivor-cli check`
// reports. Each move is a few key poses per cycle (TLoopCurve in-betweens them) and the rules of
// the body: the legs reach down to feet that roll over the ground and stay where they were planted
// (FootRoll.h), and the rig (BodyRig.h) turns them into the joints' rotations. Nothing depends on
// a clock or a random number, so the files are the same on every run and every machine.
//
//   kalivor-make-examples DIR    writes DIR/walk-binary.seq, DIR/walk-text.seq, DIR/run-binary.seq,
//                                DIR/wave-binary.seq and DIR/damaged/wave-damaged.seq

#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>

#include "examples/BodyRig.h"
#include "examples/LoopCurve.h"
#include "model/SeqAnimation.h"
#include "motion/Skeleton.h"

namespace {

using namespace kalivor;
using namespace kalivor::examples;

constexpr double kTurn = 2 * std::numbers::pi;

TQuaternion About(double x, double y, double z, double degrees) { return QuatFromAxisAngleDeg({x, y, z}, degrees); }

// Changes the sample of Joint in frame n (a default one when there is none) and stores it back.
template <class TChange>
void ChangeSample(TSeqAnimation& Anim, int32_t n, const std::string& Joint, TChange Change) {
  TSeqJoint sample = Anim.FindFrameJoint(n, Joint).value_or(TSeqJoint());
  Change(sample);
  Anim.SetFrameJoint(n, Joint, sample);
}

void SetRotationKey(TSeqAnimation& Anim, int32_t n, const std::string& Joint, const TQuaternion& q) {
  ChangeSample(Anim, n, Joint, [&](TSeqJoint& sample) {
    sample.SetRotation(q);
    sample.HasRotation = true;
  });
}

// An empty animation of the rig's joints, each with rotation keys (and, in a text file, locations).
void StartBody(TSeqAnimation& Anim, uint8_t FileKind, const std::string& Name) {
  Anim.Clear();
  Anim.FileKind = FileKind;
  if (FileKind == 2) Anim.FramesPerSecond = 1000.0;
  Anim.ModelName = Name;
  Anim.RootName = "pelvis";
  Anim.EndGroupCount = 4;
  for (const std::string& name : TBodyRig::Joints()) {
    TSeqJoint& definition = Anim.FindOrAddJoint(name);
    definition.HasRotation = true;
    definition.HasLocation = FileKind == 2;
  }
}

// Keys Pose at frame n; a text file's row also carries a location for every joint, the pelvis's
// being the figure's location, as text files have it. A text save mirrors the locations' z and a
// read keeps the file's, so a text example is keyed with z mirrored: read back, it moves as the
// binary ones do.
void KeyBody(TSeqAnimation& Anim, const TBodyRig& Rig, int32_t n, const TBodyPose& Pose) {
  Rig.Key(Anim, n, Pose);
  TSeqFrame& frame = *Anim.FindFrame(n);
  if (n == Anim.FirstFrameNumber()) frame.HasRotation = true;  // identity: the figure faces +z
  if (Anim.FileKind != 2) return;
  frame.LocationZ = -frame.LocationZ;
  const TVec3 location{frame.LocationX, frame.LocationY, frame.LocationZ};
  for (const std::string& name : TBodyRig::Joints())
    ChangeSample(Anim, n, name, [&](TSeqJoint& sample) {
      sample.HasLocation = sample.HasLocationX = sample.HasLocationY = sample.HasLocationZ = true;
      if (name == "pelvis") sample.Location = location;
    });
}

// A gait: how a body moves over one cycle of two steps, from the right heel's strike (phase 0) to
// its next (phase 1). Curves of one side are the other side's half a cycle later.
struct TGait {
  double CycleSeconds = 1;
  // How far each foot travels in a cycle (the body's speed times the cycle), forwards (+z).
  double Stride = 1.3;
  TFootRoll Roll;
  // Each ankle's distance from the middle of the body, sideways.
  double FootApart = 0.09;
  // The pelvis: its height, how far it is ahead of an even progress at phase 0 and after, how far
  // it sways to the left (+x), its turn to the left, its lean forwards and its list (positive
  // lowers its right side).
  TLoopCurve Height, Ahead, Sway, Yaw, List, Lean;
  // The right arm: its swing backwards from hanging (degrees, forwards is negative) and the
  // elbow's bend; the left arm does the same half a cycle later.
  TLoopCurve ArmSwing, ElbowBend;
  // How far the arms are held away from the body, and how much the chest turns against the pelvis.
  double ArmOut = 6, ChestCounter = 1.6;
};

// The body at Phase (0 and on) of Gait.
TBodyPose GaitPose(const TBodyRig& Rig, const TGait& Gait, double Phase) {
  TBodyPose pose;
  pose.Pelvis = {Gait.Sway.At(Phase), Gait.Height.At(Phase), Gait.Stride * Phase + Gait.Ahead.At(Phase)};
  const double yaw = Gait.Yaw.At(Phase), lean = Gait.Lean.At(Phase), roll = Gait.List.At(Phase);
  pose.PelvisTurn = Turn(yaw, lean, roll);
  // The chest turns against the pelvis and stays level over its list; the head looks where the
  // body goes.
  pose.Back = Turn(-Gait.ChestCounter * yaw, 2, -roll);
  pose.Neck = Turn((Gait.ChestCounter - 1) * yaw * 0.6, -lean - 2, 0);
  pose.Head = Turn((Gait.ChestCounter - 1) * yaw * 0.4, 0, 0);
  for (const ESide side : {kRight, kLeft}) {
    const double phase = Phase + (side == kRight ? 0 : 0.5);
    const double out = side == kRight ? -Gait.ArmOut : Gait.ArmOut;
    TArmPose& arm = pose.Arms[side];
    arm.Collar = Turn(0, 0, 0);
    arm.Shoulder = Turn(0, Gait.ArmSwing.At(phase), out);
    arm.Elbow = Turn(0, -Gait.ElbowBend.At(phase), 0);
    arm.Wrist = Turn(0, -5, 0);
    // The right foot strikes at z = 0 at phase 0; the left struck half a stride behind half a
    // cycle earlier. Each then stays where it was planted until it lifts (FootRoll.h).
    const TVec3 plant{side == kRight ? -Gait.FootApart : Gait.FootApart, Rig.AnkleHeight(),
                      side == kRight ? 0 : -Gait.Stride / 2};
    pose.Feet[side] = FootAt(Rig.Foot(), Gait.Roll, plant, {0, 0, Gait.Stride}, phase);
  }
  return pose;
}

// One cycle of Gait keyed every Step frames from First to the first frame of the next cycle, which
// repeats the first pose one stride on, so that the cycle loops.
void BuildGait(TSeqAnimation& Anim, const TBodyRig& Rig, const TGait& Gait, int32_t First, int32_t Frames,
               int32_t Step) {
  for (int32_t f = 0; f <= Frames; f += Step)
    KeyBody(Anim, Rig, First + f, GaitPose(Rig, Gait, static_cast<double>(f) / Frames));
}

// A walk at 1.3 metres a second, two steps a second: the pelvis lowest as the heel strikes and
// highest as it passes over the standing foot, swaying over it; the arms swing against the legs.
TGait Walk() {
  TGait walk;
  walk.CycleSeconds = 1;
  walk.Stride = 1.3;
  walk.Height = {{0, 0.955}, {0.1, 0.95}, {0.3, 0.985}, {0.5, 0.955}, {0.6, 0.95}, {0.8, 0.985}};
  walk.Ahead = {{0, -0.3}};
  walk.Sway = {{0.25, -0.02}, {0.75, 0.02}};
  walk.Yaw = {{0, 5}, {0.5, -5}};
  walk.List = {{0.25, -3}, {0.75, 3}};
  walk.Lean = {{0, 4}};
  walk.ArmSwing = {{0, 18}, {0.5, -18}};
  walk.ElbowBend = {{0, 12}, {0.5, 30}};
  return walk;
}

// A run at 3 metres a second: each foot on the ground a third of the cycle, both in the air
// between; the pelvis lowest as the standing knee bends most and highest in the air; the arms bent.
TGait Run() {
  TGait run;
  run.CycleSeconds = 0.7;
  run.Stride = 2.1;
  run.Roll.Flat = 0.04;
  run.Roll.HeelOff = 0.12;
  run.Roll.BallOff = 0.22;
  run.Roll.Lift = 0.33;
  run.Roll.StrikePitch = -8;
  run.Roll.LiftPitch = 50;
  run.Roll.LiftToePitch = 30;
  run.Roll.Clearance = 0.25;
  run.Roll.ClearancePeak = 0.35;
  run.FootApart = 0.07;
  run.Height = {{0, 0.93}, {0.15, 0.9}, {0.4, 0.96}, {0.5, 0.93}, {0.65, 0.9}, {0.9, 0.96}};
  run.Ahead = {{0, -0.3}};
  run.Sway = {{0.15, -0.015}, {0.65, 0.015}};
  run.Yaw = {{0, 7}, {0.5, -7}};
  run.List = {{0.15, -3}, {0.65, 3}};
  run.Lean = {{0, 10}};
  run.ArmSwing = {{0, 40}, {0.5, -35}};
  run.ElbowBend = {{0, 80}, {0.5, 100}};
  run.ArmOut = 10;
  return run;
}

// Two seconds at 30 frames per second of the whole body waving: the feet planted apart, the weight
// moving from one foot to the other and back, the right arm raised and its forearm waving twice,
// the head turned towards the hand, the left arm hanging. The last frame repeats the first.
void BuildWave(TSeqAnimation& Anim, const TBodyRig& Rig) {
  StartBody(Anim, 1, "wave");
  constexpr int kFirst = 1, kLast = 61;
  for (int n = kFirst; n <= kLast; ++n) {
    const double t = static_cast<double>(n - kFirst) / (kLast - kFirst);  // 0 to 1
    const double shift = std::sin(kTurn * t);                              // the weight: right, then left
    const double wave = std::sin(2 * kTurn * t);                           // two waves
    TBodyPose pose;
    pose.Pelvis = {0.03 * shift, 0.995 - 0.006 * shift * shift, 0};
    pose.PelvisTurn = Turn(2 * shift, 0, 3 * shift);
    pose.Back = Turn(-2 * shift, -2, -2 * shift - 1);
    pose.Neck = Turn(0, 4, 0);
    pose.Head = Turn(-14 + 4 * wave, -6, 4);
    pose.Arms[kRight] = {Turn(0, 0, -8), Turn(0, -10, -125 + 5 * wave), Turn(0, 0, -30 + 35 * wave),
                         Turn(0, 0, 15 * std::sin(2 * kTurn * t - 0.8))};
    pose.Arms[kLeft] = {Turn(0, 0, 0), Turn(0, 4 * shift, 7), Turn(0, -12, 0), Turn(0, -5, 0)};
    for (const ESide side : {kRight, kLeft}) {
      const double x = side == kRight ? -0.12 : 0.12;
      pose.Feet[side] = {{x, Rig.AnkleHeight(), 0}, 0, 0};
    }
    KeyBody(Anim, Rig, n, pose);
  }
}

// The damaged example's undamaged start: two seconds at 30 frames per second of an arm alone, the
// right arm raised, the forearm waving twice, the head following it a little, the body swaying.
// Back and neck have keys only at the start and the end; the figure's location and rotation (the
// end groups) are keys from the first frame on.
void BuildArmWave(TSeqAnimation& Anim) {
  Anim.Clear();
  Anim.FileKind = 1;
  Anim.ModelName = "wave";
  Anim.RootName = "pelvis";
  Anim.EndGroupCount = 4;
  const char* joints[] = {"pelvis", "back", "neck", "head", "rtshoulder", "rtelbow", "rtwrist", "lfshoulder"};
  for (const char* name : joints) Anim.FindOrAddJoint(name).HasRotation = true;

  constexpr int kFirst = 1, kLast = 61, kStep = 3;
  for (int n = kFirst; n <= kLast; n += kStep) {
    const double t = static_cast<double>(n - kFirst) / (kLast - kFirst);  // 0 to 1
    const double wave = std::sin(2 * kTurn * t);                          // two waves
    SetRotationKey(Anim, n, "pelvis", QuatIdentity());
    SetRotationKey(Anim, n, "head", About(0, 1, 0, 8 * wave));
    SetRotationKey(Anim, n, "rtshoulder", About(0, 0, 1, -125 + 5 * wave));
    SetRotationKey(Anim, n, "rtelbow", About(0, 0, 1, -30 + 35 * wave));
    SetRotationKey(Anim, n, "rtwrist", About(0, 0, 1, 15 * std::sin(2 * kTurn * t - 0.8)));
    SetRotationKey(Anim, n, "lfshoulder", About(0, 0, 1, 70));
    if (n == kFirst || n == kLast) {
      SetRotationKey(Anim, n, "back", About(1, 0, 0, -4));
      SetRotationKey(Anim, n, "neck", About(1, 0, 0, 6));
    }
    TSeqFrame& frame = *Anim.FindFrame(n);
    frame.LocationX = static_cast<float>(0.03 * wave);
    frame.LocationY = 0;
    frame.LocationZ = 0;
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
    if (n == kFirst) frame.HasRotation = true;  // identity: the figure faces forward
  }
  // Every frame holds a sample of every joint, as after reading a binary file.
  for (int i = 0; i < Anim.FrameCount(); ++i)
    for (const char* name : joints) ChangeSample(Anim, Anim.FrameNumber(i), name, [](TSeqJoint&) {});
}

// The wave with damage of the kinds that files met in the wild have: the elbow's keys from frame
// 25 to 40 negated (the same rotations, a jump for players that blend components), the wrist
// thrown 100 degrees out and back at frame 31, the keys from 43 to 52 gone, the left shoulder
// ending 15 degrees off its start, a prop "sword grip" (no joint tag, and a blank a text file
// cannot hold) and "hair" (tag 31), and two end groups that leave the initial position unset.
void BuildDamagedWave(TSeqAnimation& Anim) {
  BuildArmWave(Anim);
  Anim.ModelName = "wave-damaged";
  Anim.EndGroupCount = 2;
  for (int32_t n = 25; n <= 40; n += 3)
    ChangeSample(Anim, n, "rtelbow", [](TSeqJoint& sample) {
      const TQuaternion q = sample.Rotation;
      sample.SetRotation({-q.x, -q.y, -q.z, -q.w});
    });
  ChangeSample(Anim, 31, "rtwrist", [](TSeqJoint& sample) { sample.SetRotation(About(0, 0, 1, 100)); });
  for (int32_t n = 43; n <= 52; n += 3) Anim.RemoveFrame(Anim.FramePosition(n));
  SetRotationKey(Anim, 61, "lfshoulder", About(0, 0, 1, 85));
  for (int i = 0; i < Anim.FrameCount(); ++i) {
    const int32_t n = Anim.FrameNumber(i);
    SetRotationKey(Anim, n, "sword grip", About(1, 0, 0, 20));
    SetRotationKey(Anim, n, "hair", About(1, 0, 0, -10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kalivor-make-examples DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  try {
    const TBodyRig rig(DefaultSkeleton());
    const TGait walkGait = Walk(), runGait = Run();
    constexpr double kBinaryRate = 30;  // frames per second of a binary file

    TSeqAnimation walk;
    StartBody(walk, 1, "walk");
    BuildGait(walk, rig, walkGait, 1, static_cast<int32_t>(std::lround(walkGait.CycleSeconds * kBinaryRate)), 1);
    walk.SaveBinary((dir / "walk-binary.seq").string());

    // The same walk in milliseconds, a row every 20.
    TSeqAnimation walkText;
    StartBody(walkText, 2, "walk-text.seq");
    BuildGait(walkText, rig, walkGait, 0, static_cast<int32_t>(std::lround(walkGait.CycleSeconds * 1000)), 20);
    // The stretching dialog's defaults: present speed, not walking on stage, the traditional tags.
    walkText.SaveText(false, 30, 1.0, (dir / "walk-text.seq").string());

    TSeqAnimation run;
    StartBody(run, 1, "run");
    BuildGait(run, rig, runGait, 1, static_cast<int32_t>(std::lround(runGait.CycleSeconds * kBinaryRate)), 1);
    run.SaveBinary((dir / "run-binary.seq").string());

    TSeqAnimation wave;
    BuildWave(wave, rig);
    wave.SaveBinary((dir / "wave-binary.seq").string());

    TSeqAnimation damaged;
    BuildDamagedWave(damaged);
    // No answer to the question about the end groups: the two that it has are written.
    std::filesystem::create_directories(dir / "damaged");
    damaged.SaveBinary((dir / "damaged" / "wave-damaged.seq").string());
  } catch (const std::exception& e) {
    std::cerr << "kalivor-make-examples: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
