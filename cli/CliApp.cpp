/*
 * Parses the kalivor-cli command line with CLI11 and runs the one subcommand it names: info, dump,
 * check, convert, pose or render. Each command's struct registers its options in its constructor
 * and keeps their values, often as text so that the validators see them as typed. Its Run then
 * reads that text back with the same readers and relies on the validation done while parsing.
 * Convert's Run also refuses combinations of options that single validators cannot see, and
 * rebuilds the order of the edits from the order CLI11 met them. After the command returns, RunCli
 * flushes standard output, and a failed write replaces the command's exit code.
 */
#include "cli/CliApp.h"

#include <CLI/CLI.hpp>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchJobs.h"
#include "cli/CliCheck.h"
#include "cli/CliConvert.h"
#include "cli/CliDump.h"
#include "cli/CliImport.h"
#include "cli/CliInfo.h"
#include "cli/CliKeyEdits.h"
#include "cli/CliPose.h"
#include "cli/CliRender.h"
#include "cli/CliReport.h"
#include "cli/RenderCompanion.h"
#include "model/NumberText.h"
#include "model/PlainText.h"
#include "motion/BvhExport.h"
#include "motion/BvhReader.h"
#include "motion/GltfExport.h"

#ifndef KALIVOR_VERSION
// The version that --version prints when the build defines none.
#define KALIVOR_VERSION "unknown"
#endif

namespace kalivor::cli {

namespace {

// Numbers on the command line are read like the viewer's edit boxes: blanks around them ignored,
// "." as the decimal point whatever the locale, no "inf" or "nan".
bool ReadNumber(const std::string& Text, double& Value) { return ParseDecimal(TrimBlanks(Text), Value); }

// Accepts text that ReadNumber reads and that is not below Minimum. CLI11 treats an empty returned
// string as valid and any other string as the error message. For example, with Minimum 0.1 the
// text "0.05" gives "'0.05' is not a number of at least 0.1". The text is left unchanged; NumberOf
// converts it again later.
CLI::Validator NumberValidator(double Minimum, const std::string& Requirement) {
  return CLI::Validator(
      [Minimum, Requirement](std::string& Text) -> std::string {
        double value = 0;
        // With Minimum set to std::numeric_limits<double>::min(), the smallest positive normal
        // double, 0 and every negative number fail this test, which gives the options their "above
        // 0" rule.
        if (!ReadNumber(Text, value) || value < Minimum) return "'" + Text + "' is not " + Requirement;
        return "";
      },
      "NUMBER");
}

// A whole decimal integer, blanks around it ignored.
bool ReadInteger(const std::string& Text, int32_t& Value) { return ParseInt32(TrimBlanks(Text), Value); }

// "A:B", two frame numbers with A <= B.
bool ReadFrameRange(const std::string& Text, int32_t& First, int32_t& Last) {
  // Splits at the first colon and reads each side as an integer with blanks ignored. For example,
  // "5:10" gives 5 and 10, and " 5 : 10 " reads the same. "10:5" fails on the order test, and "5"
  // fails because it has no colon.
  const size_t colon = Text.find(':');
  return colon != std::string::npos && ReadInteger(Text.substr(0, colon), First) &&
         ReadInteger(Text.substr(colon + 1), Last) && First <= Last;
}

// Validates the A:B argument of --crop. EditsInOrder later reads it again with ReadFrameRange to
// fill the edit.
CLI::Validator FrameRangeValidator() {
  return CLI::Validator(
      [](std::string& Text) -> std::string {
        int32_t first = 0, last = 0;
        if (ReadFrameRange(Text, first, last)) return "";
        return "'" + Text + "' is not a range A:B of frame numbers with A <= B";
      },
      "A:B");
}

// Accepts a whole number of at least Minimum. For --knit-loop (Minimum 1), "0" and "2.5" are both
// refused.
CLI::Validator CountValidator(int32_t Minimum) {
  return CLI::Validator(
      [Minimum](std::string& Text) -> std::string {
        int32_t value = 0;
        if (!ReadInteger(Text, value) || value < Minimum)
          return "'" + Text + "' is not a whole number of at least " + std::to_string(Minimum);
        return "";
      },
      "K");
}

// The validator without its name in the help text, where the option's own type name says enough.
CLI::Validator Unlisted(CLI::Validator Check) { return Check.description(""); }

// --jobs of the batch commands: how many files are worked on at once.
CLI::Option* AddJobsOption(CLI::App& Command, std::string& Jobs, const std::string& What) {
  // Jobs is text, not a number, so it stays empty when --jobs is absent, and JobsOf then falls
  // back to the processor count. The validator accepts 1 to kMaxJobs, so "0" and "300" are refused
  // while parsing.
  return Command
      .add_option("-j,--jobs", Jobs,
                  What + " at once, from 1 to " + std::to_string(kMaxJobs) +
                      " (default: the number of processors); the output is the same")
      ->type_name("N")
      ->check(Unlisted(CLI::Validator(
          [](std::string& Text) -> std::string {
            int32_t value = 0;
            if (ReadInteger(Text, value) && value >= 1 && value <= kMaxJobs) return "";
            return "'" + Text + "' is not a whole number from 1 to " + std::to_string(kMaxJobs);
          },
          "N")));
}

// The number of files a batch works on at once: --jobs, or else one per processor.
int JobsOf(const std::string& Text) {
  int32_t jobs = 0;
  // Jobs is either empty or a validated whole number from 1 to kMaxJobs, so a failed reading here
  // means --jobs was not given.
  return ReadInteger(Text, jobs) ? jobs : DefaultJobCount();  // validated while parsing
}

// A validator from a reader of the key edits' values (CliKeyEdits.h): Read(Text) says whether the
// text is well formed; Requirement says what it should have been.
template <typename TRead>
CLI::Validator KeyValueValidator(TRead Read, const std::string& Requirement) {
  // The validator's name is empty so that the help text shows only the option's own type_name.
  // Read is a plain function, copied into the lambda.
  return CLI::Validator(
      [Read, Requirement](std::string& Text) -> std::string {
        if (Read(Text)) return "";
        return "'" + Text + "' is not " + Requirement;
      },
      "");
}

// The Is* adapters below run a reader only for its verdict and throw away the parsed values.
// EditsInOrder runs the same readers again to fill each TEdit.
bool IsKeyTarget(const std::string& Text) {
  std::string joint;
  int32_t frame = 0;
  return ReadKeyTarget(Text, joint, frame);
}

bool IsKeyRotation(const std::string& Text) {
  std::string joint;
  int32_t frame = 0;
  TQuaternion rotation;
  return ReadKeyRotation(Text, joint, frame, rotation);
}

bool IsKeyMove(const std::string& Text) {
  int32_t first = 0, last = 0, delta = 0;
  return ReadKeyMove(Text, first, last, delta);
}

bool IsMirrorPose(const std::string& Text) {
  int32_t frame = 0;
  bool right = false;
  return ReadMirrorPose(Text, frame, right);
}

// Returns 0 when the text does not read. Callers pass only validated texts or the text defaults of
// TConvertCommand, such as "1", "30" and "0.001".
double NumberOf(const std::string& Text) {
  double value = 0;
  ReadNumber(Text, value);  // validated while parsing
  return value;
}

// Edit options may be repeated; each occurrence is one edit.
constexpr auto kEveryOccurrence = CLI::MultiOptionPolicy::TakeAll;

// Every refusal of usage goes through here, so each one ends with the same hint and returns
// kExitUsage.
int UsageFailure(std::ostream& Err, const std::string& Message) {
  Err << AsUtf8(Message) << "\nRun with --help for more information.\n";
  return kExitUsage;
}

// Holds only parsed values; RunCli passes Files and Json straight to RunInfo.
struct TInfoCommand {
  CLI::App* Command;
  std::vector<std::string> Files;
  bool Json = false;

  explicit TInfoCommand(CLI::App& App) {
    Command = App.add_subcommand("info", "Show the summary of each file: file, model, root, header, counts, kind.");
    Command->add_option("FILE", Files, "SEQ files (glTF and FBX files: their clips)")->required()->type_name("");
    Command->add_flag("--json", Json, "Print one JSON object per file, one per line");
  }
};

struct TCheckCommand {
  CLI::App* Command;
  std::vector<std::string> Files;
  bool Json = false;
  // Kept as text; IsMember limits it to "error", "warning" or "info".
  std::string FailOn = "error";
  std::string Jobs;

  explicit TCheckCommand(CLI::App& App) {
    Command = App.add_subcommand(
        "check", "Report what is wrong with each file: findings with a code, a severity, a frame and a joint.");
    Command->add_option("FILE", Files, "SEQ files")->required()->type_name("");
    Command->add_flag("--json", Json, "Print one JSON object per file, one per line");
    Command
        ->add_option("--fail-on", FailOn,
                     "Exit 1 for a finding of this severity or above: error (default), warning or info")
        ->type_name("SEVERITY")
        ->check(Unlisted(CLI::IsMember({"error", "warning", "info"})));
    AddJobsOption(*Command, Jobs, "Check this many files");
  }

  // IsMember leaves only three possible texts, so the final branch here stands for "error", which
  // is also the default.
  int Run(std::ostream& Out, std::ostream& Err, bool ErrIsTerminal) const {
    const ECheckSeverity failOn = FailOn == "info"      ? ECheckSeverity::Info
                                  : FailOn == "warning" ? ECheckSeverity::Warning
                                                        : ECheckSeverity::Error;
    return RunCheck(Files, Json, failOn, JobsOf(Jobs), ErrIsTerminal, Out, Err);
  }
};

// RunCli negates NoRebase and passes it to RunDump as the rebase switch.
struct TDumpCommand {
  CLI::App* Command;
  std::string File;
  bool NoRebase = false;

  explicit TDumpCommand(CLI::App& App) {
    Command = App.add_subcommand("dump", "Print a whole animation as one JSON object.");
    Command->add_option("FILE", File, "SEQ file")->required()->type_name("");
    Command->add_flag("--no-rebase", NoRebase, "Keep the frame numbers of the file (no shift to 1 or 0)");
  }
};

// Keeps a pointer to each option whose presence matters. Many values have text defaults (for
// example, BvhFps is "30"), so Run can tell a given option from a default only by its count(). The
// option groups only arrange the help text; the rules about which options go together are checked
// in Run.
class TConvertCommand {
 public:
  CLI::App* Command;

  explicit TConvertCommand(CLI::App& App) {
    Command = App.add_subcommand(
        "convert", "Load each file as the viewer does, apply the edits in the order given, and save it.");
    Command->add_option("IN", Options.Inputs,
                        "SEQ files to convert (and BVH, glTF and FBX files, named *.bvh, *.gltf, *.glb, *.fbx, to import)")
        ->required()
        ->type_name("");
    Command->add_option("--to", To, "Kind of file to write: binary or text (SEQ), bvh, or gltf (.glb; .gltf with --gltf-text)")
        ->required()
        ->type_name("KIND")
        ->check(Unlisted(CLI::IsMember({"binary", "text", "bvh", "gltf"})));
    // The --out-dir option below excludes this one, so CLI11 refuses a command line that gives
    // both.
    CLI::Option* output =
        Command->add_option("-o,--output", Options.Output, "Output file (one input only)")->type_name("OUT");
    Command->add_option("--out-dir", Options.OutputDir,
                        "Folder for the outputs; each keeps its input's name, with the extension of its kind (.seq, "
                        ".bvh, .glb, .gltf)")
        ->type_name("DIR")
        ->check(Unlisted(CLI::ExistingDirectory))
        ->excludes(output);
    Command->add_flag("--force", Options.Force, "Replace existing outputs");
    AddJobsOption(*Command, Jobs, "Convert this many files");

    CLI::App* text = Command->add_option_group("Text output (as the stretching dialog)");
    // Stored as text with the default "1"; Run converts it with NumberOf into Options.Stretch
    // whether or not it was given.
    StretchOption = text->add_option("--stretch", Stretch, "Time stretching factor, at least 0.1 (default 1)")
                        ->type_name("F")
                        ->check(Unlisted(NumberValidator(0.1, "a number of at least 0.1")));
    WalkingOption =
        text->add_flag("--walking", Options.Walking, "The avatar walks on stage: remove the pelvis's drift along z");
    TagsOption = text->add_option("--tags", Tags, "Joint tags to keep: any, 30 (default) or 42")
                     ->type_name("TAGS")
                     ->check(Unlisted(CLI::IsMember({"any", "30", "42"})));

    CLI::App* binary = Command->add_option_group("Binary output");
    AddEndGroups = binary->add_flag("--add-end-groups", Options.AddEndGroups,
                                    "Write a default set of four end groups when fewer are present");

    CLI::App* bvhOut = Command->add_option_group("BVH output");
    // The validator checks only the lower bound. The limit of 1000 frames per second is checked in
    // Run, against kMaxBvhExportRate.
    BvhFpsOption = bvhOut->add_option("--bvh-fps", BvhFps, "Frames per second of the BVH, above 0 and at most 1000 (default 30)")
                       ->type_name("N")
                       ->check(Unlisted(NumberValidator(std::numeric_limits<double>::min(), "a number above 0")));

    CLI::App* posed = Command->add_option_group("BVH and glTF output");
    MirrorZOption = posed->add_flag("--mirror-z", Options.Conventions.MirrorZ,
                                    "The file's values are of the other handedness: rotations (x, y, z, w) read as "
                                    "(-x, -y, z, w), the figure's location z as -z");
    TurnOption = posed->add_flag("--turn", Options.Conventions.Turn, "Turn the figure 180 degrees about the vertical");

    CLI::App* gltfOut = Command->add_option_group("glTF output");
    GltfTextOption = gltfOut->add_flag("--gltf-text", GltfText, "Write a .gltf (JSON) and its buffer, a .bin beside it, instead of a .glb");
    GltfFpsOption =
        gltfOut
            ->add_option("--gltf-fps", GltfFps,
                         "Frames per second at which the rotations are keyed where interpolating the keys would not "
                         "give the preview's pose, above 0 and at most 1000 (default 30)")
            ->type_name("N")
            ->check(Unlisted(NumberValidator(std::numeric_limits<double>::min(), "a number above 0")));

    CLI::App* bvhIn = Command->add_option_group("BVH input");
    BvhNamesOption = bvhIn->add_option("--bvh-names", BvhNames, "Joint names of the BVH: seq, sl or generic (default: detected)")
                         ->type_name("TABLE")
                         ->check(Unlisted(CLI::IsMember({"seq", "sl", "generic"})));
    BvhScaleOption = bvhIn->add_option("--bvh-scale", BvhScale, "Metres per unit of the BVH (default: from the hip height)")
                         ->type_name("F")
                         ->check(Unlisted(NumberValidator(std::numeric_limits<double>::min(), "a number above 0")));
    // Adds --names, --bvh-up and --clip. It uses Command, so it must run after the subcommand has
    // been created above.
    AddImportOptions();
    SkeletonOption = Command->add_option("--skeleton", Options.SkeletonFile,
                                         "Skeleton file of a BVH or glTF output or of a BVH input (default: the built-in "
                                         "skeleton)")
                         ->type_name("FILE");

    // Every edit option belongs to this one group, so the group's parse_order lists all edits in
    // command-line order.
    EditGroup = Command->add_option_group("Edits, applied in the order given");
    // Flags are marked as such in AddEdit and take no argument. disable_flag_override refuses a
    // form such as --invert-xz=false.
    AddEdit(EditGroup->add_flag("--invert-xz")->disable_flag_override(), EEditKind::InvertQuatXZ, 1)
        ->description("Invert the sign of the X and Z components of every quaternion");
    AddEdit(EditGroup->add_option("--rename", "Rename a joint")->type_name("OLD NEW"), EEditKind::Rename, 2);
    AddEdit(EditGroup->add_option("--delete", "Delete a joint")->type_name("NAME"), EEditKind::Delete, 1);
    AddEdit(EditGroup->add_option("--root", "Set the root joint's name")->type_name("NAME"), EEditKind::Root, 1);
    // Arity 3: each --rescale takes three numbers, such as "2 0 -1". The minimum of -max admits
    // any number, including negative ones.
    AddEdit(EditGroup->add_option("--rescale", "Multiply the figure's distances per axis")->type_name("X Y Z"),
            EEditKind::Rescale, 3)
        ->check(Unlisted(NumberValidator(-std::numeric_limits<double>::max(), "a number")));
    AddEdit(EditGroup->add_flag("--set-first-frame")->disable_flag_override(), EEditKind::SetFirstFrame, 1)
        ->description("Make the first frame's location and rotation the initial position");
    AddEdit(EditGroup->add_option("--crop", "Keep the frames A to B (as the viewer numbers them), keys added at the ends "
                                            "where the range cuts between keys"),
            EEditKind::Crop, 1)
        ->type_name("A:B")
        ->check(Unlisted(FrameRangeValidator()));
    AddEdit(EditGroup->add_flag("--reverse")->disable_flag_override(), EEditKind::Reverse, 1)
        ->description("Play the animation backwards");
    AddEdit(EditGroup->add_flag("--mirror")->disable_flag_override(), EEditKind::Mirror, 1)
        ->description("Mirror left and right: joint names, rotations and locations");
    // --fps and --speed both give EEditKind::Retime; EditsInOrder tells them apart by the option's
    // name.
    AddEdit(EditGroup->add_option("--fps", "Resample to N frames per second (at most 30 for a binary SEQ, 1000 for a "
                                           "text SEQ)"),
            EEditKind::Retime, 1)
        ->type_name("N")
        ->check(Unlisted(NumberValidator(std::numeric_limits<double>::min(), "a number above 0")));
    AddEdit(EditGroup->add_option("--speed", "Play F times as fast, resampled"), EEditKind::Retime, 1)
        ->type_name("F")
        ->check(Unlisted(NumberValidator(std::numeric_limits<double>::min(), "a number above 0")));
    AddEdit(EditGroup->add_option("--knit-loop", "Blend the last K frames into the first pose, so that it loops"),
            EEditKind::KnitLoop, 1)
        ->type_name("K")
        ->check(Unlisted(CountValidator(1)));
    AddEdit(EditGroup->add_flag("--unflip")->disable_flag_override(), EEditKind::Unflip, 1)
        ->description("Negate rotation keys so that consecutive keys of a joint never point apart");
    AddEdit(EditGroup->add_option("--drop-untagged", "Delete the joints outside the joint tags 1-30 or 1-42"),
            EEditKind::DropUntagged, 1)
        ->type_name("30|42")
        ->check(Unlisted(CLI::IsMember({"30", "42"})));
    AddEdit(EditGroup->add_option("--set-key", "Key JOINT's rotation at FRAME (as the viewer numbers frames): a "
                                               "quaternion x,y,z,w (normalised), or Euler angles in degrees about "
                                               "z, then x, then y (the curves' angles); a frame between the rows of "
                                               "a text file becomes a row of its own"),
            EEditKind::SetKey, 1)
        ->type_name("JOINT@FRAME=QX,QY,QZ,QW|JOINT@FRAME=euler:Z,X,Y")
        ->check(Unlisted(KeyValueValidator(IsKeyRotation,
                                           "JOINT@FRAME=QX,QY,QZ,QW (not all 0) or JOINT@FRAME=euler:Z,X,Y with a "
                                           "whole frame number and finite numbers")));
    AddEdit(EditGroup->add_option("--delete-key", "Delete JOINT's key at FRAME (a frame left without keys goes)"),
            EEditKind::DeleteKey, 1)
        ->type_name("JOINT@FRAME")
        ->check(Unlisted(KeyValueValidator(IsKeyTarget, "JOINT@FRAME with a whole frame number")));
    AddEdit(EditGroup->add_option("--insert-key", "Key JOINT (all: every joint) at FRAME with its interpolated "
                                                  "rotation there, which changes no pose"),
            EEditKind::InsertKey, 1)
        ->type_name("JOINT@FRAME")
        ->check(Unlisted(KeyValueValidator(IsKeyTarget, "JOINT@FRAME with a whole frame number")));
    AddEdit(EditGroup->add_option("--move-keys", "Move every key of every joint and of the figure in the frames A to "
                                                 "B by D frames (+D later, -D earlier); a key that lands on an "
                                                 "unmoved key of its joint replaces it"),
            EEditKind::MoveKeys, 1)
        ->type_name("A:B+D|A:B-D")
        ->check(Unlisted(KeyValueValidator(IsKeyMove, "A:B+D or A:B-D with whole numbers and A <= B")));
    AddEdit(EditGroup->add_option("--mirror-pose", "Copy the pose of the left side (or of the right side with "
                                                   "=right) at FRAME to the other side, mirrored, as keys"),
            EEditKind::MirrorPose, 1)
        ->type_name("FRAME[=left|right]")
        ->check(Unlisted(KeyValueValidator(IsMirrorPose, "FRAME, FRAME=left or FRAME=right with a whole frame "
                                                         "number")));
    // A minimum of 0 admits "0" as a tolerance.
    AddEdit(EditGroup->add_option("--reduce-keys", "Remove the keys that their neighbours' interpolation reproduces "
                                                   "within DEG degrees (and --reduce-location metres) at every "
                                                   "frame; the first and last keys and where the motion turns back "
                                                   "stay; the counts are reported"),
            EEditKind::ReduceKeys, 1)
        ->type_name("DEG")
        ->check(Unlisted(NumberValidator(0, "a number of at least 0")));
    // Not an edit in itself. Run copies this one value into every --reduce-keys edit, and the
    // option is not registered in EditOptions.
    ReduceLocationOption =
        EditGroup
            ->add_option("--reduce-location", ReduceLocation,
                         "Location tolerance of --reduce-keys in metres (default 0.001)")
            ->type_name("M")
            ->check(Unlisted(NumberValidator(0, "a number of at least 0")));
  }

  // Checks the combinations of options first, and returns a usage failure at the first refusal,
  // before RunConvert touches any file.
  int Run(std::ostream& Out, std::ostream& Err, bool ErrIsTerminal) {
    const bool text = To == "text";
    const bool bvh = To == "bvh";
    const bool gltf = To == "gltf";
    // IsMember allows only four texts for To, so the last branch is "binary". --gltf-text chooses
    // between the two glTF kinds.
    Options.To = text   ? EOutputKind::Text
                 : bvh  ? EOutputKind::Bvh
                 : gltf ? (GltfText ? EOutputKind::GltfText : EOutputKind::GltfBinary)
                        : EOutputKind::Binary;
    // count() is above 0 only for options given on the command line, not for those left at their
    // text defaults.
    if (!text && (StretchOption->count() > 0 || WalkingOption->count() > 0 || TagsOption->count() > 0))
      return UsageFailure(Err, "--stretch, --walking and --tags apply to --to text only");
    if (To != "binary" && AddEndGroups->count() > 0) return UsageFailure(Err, "--add-end-groups applies to --to binary only");
    if (!bvh && BvhFpsOption->count() > 0) return UsageFailure(Err, "--bvh-fps applies to --to bvh only");
    if (!gltf && (GltfTextOption->count() > 0 || GltfFpsOption->count() > 0))
      return UsageFailure(Err, "--gltf-text and --gltf-fps apply to --to gltf only");
    if (!bvh && !gltf && (MirrorZOption->count() > 0 || TurnOption->count() > 0))
      return UsageFailure(Err, "--mirror-z and --turn apply to --to bvh and --to gltf only");
    bool bvhInput = false;
    // One imported input among many is enough to allow the import options.
    for (const std::string& input : Options.Inputs) bvhInput = bvhInput || IsImportedFile(input);
    if (!bvhInput && (BvhNamesOption->count() > 0 || BvhScaleOption->count() > 0))
      return UsageFailure(Err, "--bvh-names and --bvh-scale apply to imported files (*.bvh, *.gltf, *.glb, *.fbx) only");
    // --skeleton is refused only when the output is neither BVH nor glTF and no input is imported.
    if (!bvh && !gltf && !bvhInput && SkeletonOption->count() > 0)
      return UsageFailure(Err,
                          "--skeleton applies to --to bvh, --to gltf and to imported files (*.bvh, *.gltf, *.glb, *.fbx) only");
    if (const std::optional<std::string> refusal = ReadImportOptions(bvhInput)) return UsageFailure(Err, *refusal);
    // BvhFps always converts, since it is "30" when not given; only the upper bound is left to
    // check here.
    Options.BvhFramesPerSecond = NumberOf(BvhFps);
    if (Options.BvhFramesPerSecond > kMaxBvhExportRate) return UsageFailure(Err, "--bvh-fps: at most 1000 frames per second");
    Options.GltfFramesPerSecond = NumberOf(GltfFps);
    if (Options.GltfFramesPerSecond > kMaxGltfExportRate) return UsageFailure(Err, "--gltf-fps: at most 1000 frames per second");
    // Set only when given, so Options.BvhNames otherwise keeps its own default.
    if (BvhNamesOption->count() > 0) Options.BvhNames = BvhNamesFromText(BvhNames);
    if (BvhScaleOption->count() > 0) Options.BvhScale = NumberOf(BvhScale);
    Options.Stretch = NumberOf(Stretch);
    // "any" gives -1, "42" gives 42, and any other text, which can only be the default "30", gives
    // 30.
    Options.TagLimit = Tags == "any" ? -1 : (Tags == "42" ? 42 : 30);
    // The edits must be built before the loop below. Because that loop only sets the import rate
    // while it is still 0, the first --fps wins: "--fps 24 --fps 12" samples a clip at 24.
    Options.Edits = EditsInOrder();
    // A glTF or FBX clip is sampled at the rate --fps asks for, rather than its own.
    for (const TEdit& edit : Options.Edits)
      if (edit.Kind == EEditKind::Retime && edit.Rate > 0 && Options.Import.FramesPerSecond == 0)
        Options.Import.FramesPerSecond = edit.Rate;
    Options.Jobs = JobsOf(Jobs);
    // One --reduce-location applies to every --reduce-keys edit. With "--reduce-keys 1
    // --reduce-keys 0.5 --reduce-location 0.002", both edits get 0.002 metres.
    if (ReduceLocationOption->count() > 0) {
      bool reduce = false;
      for (TEdit& edit : Options.Edits)
        if (edit.Kind == EEditKind::ReduceKeys) {
          edit.Metres = NumberOf(ReduceLocation);
          reduce = true;
        }
      if (!reduce) return UsageFailure(Err, "--reduce-location applies to --reduce-keys only");
    }
    // An EUsageError that RunConvert throws becomes the usage exit code with the same hint; other
    // exceptions pass through.
    try {
      return RunConvert(Options, Out, Err, ErrIsTerminal);
    } catch (const EUsageError& e) {
      return UsageFailure(Err, e.what());
    }
  }

 private:
  // --names, --bvh-up and --clip: the options of every import and of glTF and FBX inputs.
  void AddImportOptions() {
    // These options go into Options.Import, except --bvh-up, which is kept as text in Up and read
    // by ReadImportOptions.
    CLI::App* imports = Command->add_option_group("Imports (BVH, glTF, FBX)");
    NamesOption = imports->add_option("--names", Options.Import.NamesFile,
                                      "Table of the file's joint names and the skeleton's: one 'theirs = ours' a line "
                                      "(default: the presets seq, sl, generic, library)")
                      ->type_name("FILE");
    UpOption = imports->add_option("--bvh-up", Up, "Axis of the file that points up: y or z (default: from the rest pose)")
                   ->type_name("AXIS")
                   ->check(Unlisted(CLI::IsMember({"y", "z"})));
    ClipOption = imports->add_option("--clip", Options.Import.Clip, "glTF and FBX: the animation to import (default: the first)")
                     ->type_name("NAME");
  }

  // The refusal of import options without an input they apply to, or nothing.
  std::optional<std::string> ReadImportOptions(bool ImportedInput) {
    // Scene inputs are found by HasSceneExtension. Only they allow --clip, while --names and
    // --bvh-up need any imported input.
    bool sceneInput = false;
    for (const std::string& input : Options.Inputs) sceneInput = sceneInput || HasSceneExtension(input);
    if (!ImportedInput && (NamesOption->count() > 0 || UpOption->count() > 0))
      return "--names and --bvh-up apply to imported files (*.bvh, *.gltf, *.glb, *.fbx) only";
    if (!sceneInput && ClipOption->count() > 0) return "--clip applies to glTF and FBX inputs (*.gltf, *.glb, *.fbx) only";
    // Without --bvh-up, Options.Import.Up keeps its default.
    if (UpOption->count() > 0) Options.Import.Up = Up == "z" ? EFileAxis::PlusZ : EFileAxis::PlusY;
    return std::nullopt;
  }

  // The kind of edit an option makes and how many arguments it takes, keyed by the option in
  // EditOptions.
  struct TEditOption {
    EEditKind Kind;
    size_t Arity;  // arguments per occurrence; 1 for a flag
  };

  // Flags keep CLI11's flag behaviour. Other options take exactly Arity arguments per occurrence
  // and keep every occurrence (TakeAll), so a repeated edit is not collapsed into its last value.
  CLI::Option* AddEdit(CLI::Option* Option, EEditKind Kind, size_t Arity) {
    const bool flag = Kind == EEditKind::InvertQuatXZ || Kind == EEditKind::SetFirstFrame ||
                      Kind == EEditKind::Reverse || Kind == EEditKind::Mirror || Kind == EEditKind::Unflip;
    if (!flag)
      Option->type_size(static_cast<int>(Arity))->allow_extra_args(false)->multi_option_policy(kEveryOccurrence);
    EditOptions[Option] = {Kind, Arity};
    return Option;
  }

  // The option group records the order in which its options were met, one entry per argument
  // taken, so an occurrence is complete after as many entries as the option takes arguments.
  std::vector<TEdit> EditsInOrder() const {
    // Counts the parse_order entries met so far for each option.
    std::map<const CLI::Option*, size_t> taken;
    std::vector<TEdit> edits;
    for (const CLI::Option* option : EditGroup->parse_order()) {
      const auto found = EditOptions.find(option);
      // Skips the group's options that AddEdit did not register, such as --reduce-location.
      if (found == EditOptions.end()) continue;
      const auto [kind, arity] = found->second;
      const size_t count = ++taken[option];
      // For "--rename a b --delete c --rename d e", the entries are rename, rename, delete,
      // rename, rename. The rename counts 2 and 4 each complete an occurrence, and delete
      // completes at 1.
      if (count % arity != 0) continue;
      const std::vector<std::string>& results = option->results();
      // The index of this occurrence's first argument among all of the option's results. For the
      // second rename above, count 4 minus arity 2 gives 2, so its results are "d" and "e".
      const size_t first = count - arity;
      TEdit edit{};
      edit.Kind = kind;
      edit.Option = option->get_name();
      if (kind == EEditKind::Rename) {
        edit.Name = results[first];
        edit.NewName = results[first + 1];
      } else if (kind == EEditKind::Delete || kind == EEditKind::Root) {
        edit.Name = results[first];
      } else if (kind == EEditKind::Rescale) {
        edit.X = NumberOf(results[first]);
        edit.Y = NumberOf(results[first + 1]);
        edit.Z = NumberOf(results[first + 2]);
      } else if (kind == EEditKind::Crop) {
        // First and Last come from the A:B text, as the viewer numbers frames.
        ReadFrameRange(results[first], edit.First, edit.Last);  // validated while parsing
      } else if (kind == EEditKind::Retime) {
        (edit.Option == "--fps" ? edit.Rate : edit.Speed) = NumberOf(results[first]);
      } else if (kind == EEditKind::KnitLoop || kind == EEditKind::DropUntagged) {
        // Both edits keep their whole-number argument in Count: the frames of the knit loop, or
        // the tag limit 30 or 42.
        ReadInteger(results[first], edit.Count);
      } else if (kind == EEditKind::SetKey) {  // the values validated while parsing
        // Name is the joint, First the frame and Rotation the parsed quaternion or Euler angles.
        ReadKeyRotation(results[first], edit.Name, edit.First, edit.Rotation);
      } else if (kind == EEditKind::DeleteKey || kind == EEditKind::InsertKey) {
        ReadKeyTarget(results[first], edit.Name, edit.First);
      } else if (kind == EEditKind::MoveKeys) {
        ReadKeyMove(results[first], edit.First, edit.Last, edit.Delta);
      } else if (kind == EEditKind::MirrorPose) {
        // First is the frame; Right is true when the right side's pose is copied.
        ReadMirrorPose(results[first], edit.First, edit.Right);
      } else if (kind == EEditKind::ReduceKeys) {
        edit.Degrees = NumberOf(results[first]);
      }
      edits.push_back(edit);
    }
    return edits;
  }

  // Many options write straight into these convert options. Run fills the rest from the texts and
  // option pointers below.
  TConvertOptions Options;
  // Numbers are kept as the text that was typed, with their defaults also as text, and are
  // converted in Run.
  std::string To, Tags = "30", Stretch = "1", BvhFps = "30", GltfFps = "30", BvhNames, BvhScale, Jobs,
      ReduceLocation = "0.001";
  bool GltfText = false;
  CLI::Option* ReduceLocationOption = nullptr;
  CLI::Option* BvhFpsOption = nullptr;
  CLI::Option* MirrorZOption = nullptr;
  CLI::Option* TurnOption = nullptr;
  CLI::Option* GltfTextOption = nullptr;
  CLI::Option* GltfFpsOption = nullptr;
  CLI::Option* BvhNamesOption = nullptr;
  CLI::Option* BvhScaleOption = nullptr;
  CLI::Option* SkeletonOption = nullptr;
  CLI::Option* NamesOption = nullptr;
  CLI::Option* UpOption = nullptr;
  CLI::Option* ClipOption = nullptr;
  std::string Up;
  CLI::Option* StretchOption = nullptr;
  CLI::Option* WalkingOption = nullptr;
  CLI::Option* TagsOption = nullptr;
  CLI::Option* AddEndGroups = nullptr;
  CLI::App* EditGroup = nullptr;
  // The edit options registered by AddEdit; EditsInOrder finds each parsed option's kind and arity
  // here.
  std::map<const CLI::Option*, TEditOption> EditOptions;
};

// --skeleton and the convention flags of `pose` and `render`.
void AddMotionOptions(CLI::App& Command, TMotionOptions& Options) {
  // Shared by pose and render, which read the same file and apply the same skeleton and
  // conventions.
  Command.add_option("FILE", Options.File, "SEQ file")->required()->type_name("");
  Command.add_option("--skeleton", Options.SkeletonFile, "Skeleton file (default: the built-in skeleton)")
      ->type_name("FILE");
  Command.add_flag("--mirror-z", Options.Conventions.MirrorZ,
                   "The file's values are of the other handedness: rotations (x, y, z, w) read as (-x, -y, z, w), "
                   "the figure's location z as -z");
  Command.add_flag("--turn", Options.Conventions.Turn, "Turn the figure 180 degrees about the vertical");
  Command.add_flag("--no-figure-rotation", Options.Conventions.NoFigureRotation, "Ignore the figure's rotation");
}

// --frame is text read in Run by ParseFrameNumber, which allows fractions; a text that does not
// read becomes a usage failure.
struct TPoseCommand {
  CLI::App* Command;
  TMotionOptions Options;
  std::string Frame;

  explicit TPoseCommand(CLI::App& App) {
    Command = App.add_subcommand("pose", "Print the figure's pose at one frame as one JSON object.");
    AddMotionOptions(*Command, Options);
    Command->add_option("--frame", Frame, "Frame number as the viewer shows it (after its rebasing); fractions allowed")
        ->required()
        ->type_name("F");
  }

  int Run(std::ostream& Out, std::ostream& Err) {
    const std::optional<double> frame = ParseFrameNumber(Frame);
    if (!frame) return UsageFailure(Err, "--frame: '" + Frame + "' is not a decimal frame number");
    return RunPose(Options, *frame, Out, Err);
  }
};

// Keeps the --view and --size options so that Run can tell the renderer whether each was given,
// which their stored values cannot show.
struct TRenderCommand {
  CLI::App* Command;
  CLI::Option* ViewOption;
  CLI::Option* SizeOption;
  TRenderOptions Options;

  explicit TRenderCommand(CLI::App& App) {
    Command = App.add_subcommand(
        "render", "Draw the figure at one frame, or a contact sheet of several, into a PNG file (no display needed).");
    AddMotionOptions(*Command, Options.Motion);
    Command->add_option("-o,--output", Options.Output, "PNG file to write")->required()->type_name("OUT.png");
    Command->add_flag("--force", Options.Force, "Replace an existing output (never the animation or the skeleton)");
    Command->add_option("--frames", Options.Frames,
                        "One frame F (default: the first), or a contact sheet of A, A+STEP, ... up to B with the "
                        "frame numbers (A:B means STEP 1)")
        ->type_name("A:B:STEP");
    ViewOption = Command->add_option("--view", Options.View, "front, side, top or persp (default)")->type_name("VIEW");
    SizeOption = Command
                     ->add_option("--size", Options.Size,
                                  "Size of each pose's picture in pixels (default 800x600); with --curves, of the "
                                  "picture (default 1200 wide, 120 high per lane: a lane per joint and channel)")
                     ->type_name("WxH");
    Command->add_option("--curves", Options.Curves,
                        "Draw the curves of these joints over time instead of the figure, as the viewer's curves "
                        "do; --frames A:B then limits the frames shown")
        ->type_name("JOINT[,JOINT]");
    Command->add_option("--channels", Options.Channels,
                        "With --curves: quat (default), angle, euler, location, or single channels qx qy qz qw ex ey "
                        "ez lx ly lz, separated by commas")
        ->type_name("LIST");
  }

  // Without a render runner, the whole command line goes to RunRenderCompanion. Out is flushed
  // first so that what it holds comes before anything written there.
  int Run(std::ostream& Out, std::ostream& Err, TRenderRunner Render, int argc, const char* const* argv) {
    if (!Render) {
      Out.flush();
      return RunRenderCompanion(argc, argv, Err);
    }
    // The renderer chooses its own defaults when ViewGiven or SizeGiven is false.
    Options.ViewGiven = ViewOption->count() > 0;
    Options.SizeGiven = SizeOption->count() > 0;
    try {
      return Render(Options, Out, Err);
    } catch (const EUsageError& e) {
      return UsageFailure(Err, e.what());
    }
  }
};

}  // namespace

// Builds a new CLI11 app on each call. The command structs live on this stack frame and hold the
// parsed values until the command has run.
int RunCli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err, bool ErrIsTerminal,
           TRenderRunner Render) {
  CLI::App app("Inspect, dump, check, convert, edit, pose and render SEQ animations (binary and text); export and import "
               "BVH; export glTF.",
               "kalivor-cli");
  app.set_version_flag("--version", std::string("kalivor-cli ") + KALIVOR_VERSION);
  // Exactly one subcommand is required, so exactly one of the Command->parsed() tests below holds
  // after a successful parse.
  app.require_subcommand(1);
  app.footer("Exit codes: 0 all done, 1 at least one file failed (the others are still processed), 2 bad usage.");
  TInfoCommand info(app);
  TDumpCommand dump(app);
  TConvertCommand convert(app);
  TCheckCommand check(app);
  TPoseCommand pose(app);
  TRenderCommand render(app);

  try {
    // --help and --version also arrive as a ParseError. app.exit prints them and returns 0, which
    // becomes kExitOk; every other parse error becomes kExitUsage.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, Out, Err) == 0 ? kExitOk : kExitUsage;
  }

  int code;
  // Convert is the only subcommand left for the final else, because exactly one subcommand has
  // been parsed.
  if (info.Command->parsed())
    code = RunInfo(info.Files, info.Json, Out, Err);
  else if (dump.Command->parsed())
    code = RunDump(dump.File, !dump.NoRebase, Out, Err);
  else if (check.Command->parsed())
    code = check.Run(Out, Err, ErrIsTerminal);
  else if (pose.Command->parsed())
    code = pose.Run(Out, Err);
  else if (render.Command->parsed())
    code = render.Run(Out, Err, Render, argc, argv);
  else
    code = convert.Run(Out, Err, ErrIsTerminal);
  // A failed write to standard output, detected after the flush, overrides whatever the command
  // returned.
  Out.flush();
  if (!Out) {
    Err << "kalivor-cli: cannot write to standard output\n";
    return kExitFileFailed;
  }
  return code;
}

}  // namespace kalivor::cli
