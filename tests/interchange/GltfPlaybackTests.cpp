// The glTF exports as other programs take them: the Khronos glTF validator finds no error and no
// warning in the export of every example and of generated animations (sparse keys, the figure's
// location and rotation, several rates, both conventions), as .glb and as .gltf; and three.js's
// GLTFLoader and AnimationMixer play each .glb to the world positions that `kalivor-cli pose` gives
// at the same frames, every joint within 1e-5 m.
//
// Both run under Node.js with the npm packages of tests/interchange/js (scripts/install-deps runs
// `npm ci` there). Without them the tests are skipped with the reason, except in CI (CI=true),
// where they fail.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/CliLoad.h"
#include "model/SeqAnimation.h"
#include "support/RandomAnimation.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

constexpr double kPositionTolerance = 1e-5;
const std::string kScripts = std::string(KALIVOR_SOURCE_DIR) + "/tests/interchange/js";

// The node program on PATH, or empty.
std::string NodeProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (fs::path(folder.empty() ? "." : folder) / "node").string();
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Why the tools cannot run, or empty when they can.
std::string MissingTools() {
  if (NodeProgram().empty()) return "node (Node.js) is not on PATH; scripts/install-deps installs it";
  for (const char* package : {"gltf-validator", "three"})
    if (!fs::exists(kScripts + "/node_modules/" + package + "/package.json"))
      return std::string("the npm package ") + package + " is not in tests/interchange/js/node_modules; " +
             "scripts/install-deps runs npm ci there";
  return "";
}

#define REQUIRE_NODE_TOOLS()                                                                   \
  do {                                                                                         \
    const std::string missing = MissingTools();                                                \
    if (!missing.empty()) {                                                                    \
      const char* ci = std::getenv("CI");                                                      \
      if (ci && std::string(ci) == "true") FAIL() << missing;                                  \
      GTEST_SKIP() << missing;                                                                 \
    }                                                                                          \
  } while (false)

// An animation to export: a SEQ file and the options of the export (and of `pose`).
struct TSubject {
  std::string Name;
  std::string File;
  std::vector<std::string> Conventions;  // --mirror-z, --turn
  std::string Rate = "30";
};

std::vector<TSubject> Subjects(const TTempDir& Dir) {
  const std::string examples = std::string(KALIVOR_SOURCE_DIR) + "/examples/";
  std::vector<TSubject> subjects = {
      {"wave-binary", examples + "wave-binary.seq", {}, "30"},
      {"walk-text", examples + "walk-text.seq", {}, "30"},
      {"wave-damaged", examples + "damaged/wave-damaged.seq", {}, "30"},
      {"walk-text turned", examples + "walk-text.seq", {"--mirror-z", "--turn"}, "24"},
  };
  struct TGenerated {
    uint32_t Seed;
    uint8_t Kind;
    const char* Rate;
    bool Turn;
  };
  const TGenerated generated[] = {{3, 1, "30", false}, {4, 2, "30", true}, {5, 1, "60", false},
                                  {6, 2, "24", false}, {7, 1, "7", true},  {8, 2, "1000", false}};
  // The root turned by the figure's rotation and by its own keys (one more), about other axes: its
  // channel is resampled between the keys. At 11 per second the 11th export time is computed as
  // frame 30.999999999999996, which the file's time puts on the key at frame 31.
  for (const char* rate : {"30", "11"}) {
    TSeqAnimation anim;
    anim.Clear();
    anim.FileKind = 1;
    anim.FramesPerSecond = 30;
    auto key = [&](int32_t Frame, const char* Joint, const TQuaternion& q) {
      anim.FindOrAddJoint(Joint).SetHasRotation(true);
      TSeqJoint sample;
      sample.SetRotation(q);
      sample.SetHasRotation(true);
      anim.SetFrameJoint(Frame, Joint, sample);
    };
    key(1, "pelvis", {});
    key(16, "pelvis", QuatFromAxisAngle({1, 0, 0}, 0.7));
    key(31, "pelvis", QuatFromAxisAngle({1, 0, 0}, 1.5));
    key(1, "back", {});
    key(1, "neck", {});
    key(1, "head", {});
    key(1, "rtshoulder", {});
    key(1, "lfhip", {});
    for (const int32_t f : {1, 31}) {
      TSeqFrame& frame = anim.FindOrAddFrame(f);
      const TQuaternion q = f == 1 ? TQuaternion{} : QuatFromAxisAngle({0, 1, 0}, 1.5);
      frame.RotationX = static_cast<float>(q.x);
      frame.RotationY = static_cast<float>(q.y);
      frame.RotationZ = static_cast<float>(q.z);
      frame.RotationW = static_cast<float>(q.w);
      frame.HasRotation = true;
    }
    const std::string file = Dir.File(std::string("two-turns-") + rate + ".seq");
    anim.EndGroupCount = 4;  // the figure's location and rotation are written
    anim.SaveBinary(file);
    subjects.push_back({std::string("two turns of the root at ") + rate, file, {}, rate});
  }
  for (const TGenerated& g : generated) {
    TSeqAnimation anim;
    TRandomAnimationOptions options;
    options.Kind = g.Kind;
    options.MaxKeysPerJoint = 3;
    MakeRandomAnimation(anim, g.Seed, options);
    const std::string name = "generated-" + std::to_string(g.Seed);
    const std::string file = Dir.File(name + ".seq");
    anim.EndGroupCount = 4;  // a binary file keeps the figure's location and rotation
    if (g.Kind == 1)
      anim.SaveBinary(file);
    else
      anim.SaveText(false, -1, 1.0, file);
    subjects.push_back({name + (g.Kind == 1 ? " binary" : " text") + " at " + g.Rate, file,
                        g.Turn ? std::vector<std::string>{"--turn"} : std::vector<std::string>{}, g.Rate});
  }
  return subjects;
}

void Export(const TSubject& Subject, const std::string& Output, bool Text) {
  std::vector<std::string> args = {"convert", Subject.File, "--to", "gltf", "-o", Output, "--gltf-fps", Subject.Rate};
  if (Text) args.push_back("--gltf-text");
  args.insert(args.end(), Subject.Conventions.begin(), Subject.Conventions.end());
  const TCliRun run = RunCli(args);
  ASSERT_EQ(run.ExitCode, 0) << Subject.Name << ": " << run.Err;
}

TEST(GltfPlayback, ValidatorFindsNoErrorNorWarning) {
  REQUIRE_NODE_TOOLS();
  TTempDir dir;
  std::vector<std::string> files;
  int n = 0;
  for (const TSubject& subject : Subjects(dir)) {
    for (const bool text : {false, true}) {
      const std::string file = dir.File("export-" + std::to_string(n++) + (text ? ".gltf" : ".glb"));
      ASSERT_NO_FATAL_FAILURE(Export(subject, file, text));
      files.push_back(file);
    }
  }
  std::vector<std::string> args = {kScripts + "/validate.mjs"};
  args.insert(args.end(), files.begin(), files.end());
  const TCliRun run = RunProgram(NodeProgram(), args, kScripts);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::istringstream lines(run.Out);
  std::string line;
  int reports = 0, infos = 0, hints = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("  ", 0) == 0) continue;  // the issues, shown below when a count is not 0
    char file[4096];
    int errors = -1, warnings = -1, info = -1, hint = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%4095s errors %d warnings %d infos %d hints %d", file, &errors, &warnings, &info,
                          &hint),
              5)
        << line;
    EXPECT_EQ(errors, 0) << run.Out;
    EXPECT_EQ(warnings, 0) << run.Out;
    infos += info;
    hints += hint;
    ++reports;
  }
  EXPECT_EQ(reports, static_cast<int>(files.size())) << run.Out;
  std::printf("[ figures  ] the validator on %d exports: 0 errors, 0 warnings, %d infos, %d hints\n", reports, infos,
              hints);
}

// The numbers after "\"position\": [" on each line of `pose`'s JSON, in order.
std::vector<double> PosePositions(const std::string& Json) {
  std::vector<double> values;
  const std::string key = "\"position\": [";
  for (size_t at = Json.find(key); at != std::string::npos; at = Json.find(key, at)) {
    at += key.size();
    for (int c = 0; c < 3; ++c) {
      while (Json[at] == ' ' || Json[at] == ',') ++at;
      double v = 0;
      const auto result = std::from_chars(Json.data() + at, Json.data() + Json.size(), v);
      EXPECT_EQ(result.ec, std::errc()) << Json.substr(at, 40);
      values.push_back(v);
      at = static_cast<size_t>(result.ptr - Json.data());
    }
  }
  return values;
}

std::string Number(double Value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", Value);
  return text;
}

TEST(GltfPlayback, ThreeJsPlaysThePosesOfPose) {
  REQUIRE_NODE_TOOLS();
  TTempDir dir;
  double worst = 0;
  int compared = 0;
  int n = 0;
  for (const TSubject& subject : Subjects(dir)) {
    const std::string glb = dir.File("playback-" + std::to_string(n++) + ".glb");
    ASSERT_NO_FATAL_FAILURE(Export(subject, glb, false));
    // The frames of the export rate, numbered as the viewer numbers them (pose's --frame): where
    // the export keeps the pose (between them a root turned by two tracks is interpolated).
    TSeqAnimation anim;
    cli::LoadAsViewer(anim, subject.File, true);
    const double fps = anim.FramesPerSecond, first = anim.FirstFrameNumber(), last = anim.LastFrameNumber();
    std::vector<double> frames;
    const double step = fps / std::stod(subject.Rate);
    for (double k = 0; first + k * step <= last; ++k) frames.push_back(first + k * step);
    // At most 60 frames, spread over the animation, so that `pose` runs a bounded number of times.
    if (frames.size() > 60) {
      std::vector<double> kept;
      for (size_t i = 0; i < 60; ++i) kept.push_back(frames[i * (frames.size() - 1) / 59]);
      frames = kept;
    }
    // Each frame's time as the file holds times (single precision), which a player asks for.
    std::vector<std::string> args = {kScripts + "/playback.mjs", glb};
    for (const double f : frames) args.push_back(Number(static_cast<float>((f - first) / fps)));
    const TCliRun played = RunProgram(NodeProgram(), args, kScripts);
    ASSERT_EQ(played.ExitCode, 0) << subject.Name << ": " << played.Err;
    std::istringstream lines(played.Out);
    std::string line;
    std::getline(lines, line);
    int nodes = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "NODES %d", &nodes), 1) << played.Out;
    for (const double f : frames) {
      std::vector<std::string> poseArgs = {"pose", subject.File, "--frame", Number(f)};
      poseArgs.insert(poseArgs.end(), subject.Conventions.begin(), subject.Conventions.end());
      const TCliRun pose = RunCli(poseArgs);
      ASSERT_EQ(pose.ExitCode, 0) << pose.Err;
      const std::vector<double> expected = PosePositions(pose.Out);
      ASSERT_TRUE(std::getline(lines, line)) << subject.Name;
      std::istringstream numbers(line);
      std::string time;
      numbers >> time;
      std::vector<double> actual;
      for (double v; numbers >> v;) actual.push_back(v);
      // The joints' nodes, then the mannequin's node.
      ASSERT_EQ(static_cast<int>(expected.size()) / 3 + 1, nodes) << subject.Name;
      ASSERT_EQ(actual.size(), static_cast<size_t>(nodes) * 3) << subject.Name;
      for (size_t i = 0; i < expected.size(); ++i) {
        const double error = std::fabs(actual[i] - expected[i]);
        worst = std::max(worst, error);
        EXPECT_LE(error, kPositionTolerance) << subject.Name << " frame " << Number(f) << " joint " << i / 3;
      }
      ++compared;
    }
  }
  std::printf("[ figures  ] three.js against pose at %d frames: largest difference %.3g m\n", compared, worst);
}

}  // namespace
}  // namespace kalivor::test
