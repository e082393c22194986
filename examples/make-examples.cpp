// Writes the example animations kept in examples/: a waving arm as a binary SEQ, a short walk
// cycle as a text SEQ, and the wave with the faults that `kalivor-cli check` reports. All are built
// from a few sine curves, so the files are the same on every run and every machine.
//
//   kalivor-make-examples DIR    writes DIR/wave-binary.seq, DIR/walk-text.seq and
//                                DIR/damaged/wave-damaged.seq

#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>

#include "model/SeqAnimation.h"

namespace {

using namespace kalivor;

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

// Two seconds at 30 frames per second: the right arm raised, the forearm waving twice, the head
// following it a little, the body swaying. Back and neck have keys only at the start and the end;
// the figure's location and rotation (the end groups) are keys from the first frame on.
void BuildWave(TSeqAnimation& Anim) {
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

// One second, in milliseconds, sampled every 100: legs and arms swing in opposition, the knees
// bend on the way forward, the pelvis bobs twice and sways once. The last frame repeats the first,
// so the cycle loops. The pelvis's location is also the figure's location, as a text file has it.
void BuildWalk(TSeqAnimation& Anim) {
  Anim.Clear();
  Anim.FileKind = 2;
  Anim.FramesPerSecond = 1000.0;
  Anim.ModelName = "walk-text.seq";
  Anim.RootName = "pelvis";
  Anim.EndGroupCount = 4;
  const char* joints[] = {"pelvis", "back", "rthip", "rtknee", "lfhip", "lfknee", "rtshoulder", "lfshoulder"};
  for (const char* name : joints) {
    TSeqJoint& definition = Anim.FindOrAddJoint(name);
    definition.HasRotation = true;
    definition.HasLocation = true;
  }

  for (int ms = 0; ms <= 1000; ms += 100) {
    const double phase = kTurn * ms / 1000.0;
    const double swing = std::sin(phase);
    SetRotationKey(Anim, ms, "pelvis", About(0, 1, 0, 4 * swing));
    SetRotationKey(Anim, ms, "back", About(0, 1, 0, -6 * swing));
    SetRotationKey(Anim, ms, "rthip", About(1, 0, 0, 25 * swing));
    SetRotationKey(Anim, ms, "lfhip", About(1, 0, 0, -25 * swing));
    SetRotationKey(Anim, ms, "rtknee", About(1, 0, 0, -20 * (1 - std::cos(phase))));
    SetRotationKey(Anim, ms, "lfknee", About(1, 0, 0, -20 * (1 + std::cos(phase))));
    SetRotationKey(Anim, ms, "rtshoulder", About(1, 0, 0, -15 * swing));
    SetRotationKey(Anim, ms, "lfshoulder", About(1, 0, 0, 15 * swing));
    // A text row carries a location for every joint; only the pelvis's moves.
    const TVec3 location{0.2 * swing, 0.3 * std::cos(2 * phase), 0};
    for (const char* name : joints) {
      ChangeSample(Anim, ms, name, [&](TSeqJoint& sample) {
        sample.HasLocation = sample.HasLocationX = sample.HasLocationY = sample.HasLocationZ = true;
        if (std::string_view(name) == "pelvis") sample.Location = location;
      });
    }
    TSeqFrame& frame = *Anim.FindFrame(ms);
    frame.LocationX = static_cast<float>(location.x);
    frame.LocationY = static_cast<float>(location.y);
    frame.LocationZ = static_cast<float>(location.z);
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
  }
  Anim.FirstFrame()->HasRotation = true;
}

// The wave with damage of the kinds that files met in the wild have: the elbow's keys from frame
// 25 to 40 negated (the same rotations, a jump for players that blend components), the wrist
// thrown 100 degrees out and back at frame 31, the keys from 43 to 52 gone, the left shoulder
// ending 15 degrees off its start, a prop "sword grip" (no joint tag, and a blank a text file
// cannot hold) and "hair" (tag 31), and two end groups that leave the initial position unset.
void BuildDamagedWave(TSeqAnimation& Anim) {
  BuildWave(Anim);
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
    TSeqAnimation wave;
    BuildWave(wave);
    wave.SaveBinary((dir / "wave-binary.seq").string());

    TSeqAnimation walk;
    BuildWalk(walk);
    // The stretching dialog's defaults: present speed, not walking on stage, the traditional tags.
    walk.SaveText(false, 30, 1.0, (dir / "walk-text.seq").string());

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
