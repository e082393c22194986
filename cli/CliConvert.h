#pragma once

// `convert`: load each input as the viewer opens it, apply edits in the order given, save it as a
// binary or a text SEQ, or export it as BVH or glTF.

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliImport.h"
#include "model/SeqAnimation.h"
#include "motion/BvhNames.h"
#include "motion/PoseEvaluator.h"

namespace kalivor::cli {

// A command line that cannot work as a whole (for instance two inputs with one output); the
// tool then exits with 2 before any file is touched.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class EEditKind {
  InvertQuatXZ,
  Rename,
  Delete,
  Root,
  Rescale,
  SetFirstFrame,
  Crop,
  Reverse,
  Mirror,
  Retime,
  KnitLoop,
  Unflip,
  DropUntagged,
  SetKey,
  DeleteKey,
  InsertKey,
  MoveKeys,
  MirrorPose,
  ReduceKeys
};

// One edit option as given on the command line.
struct TEdit {
  EEditKind Kind;
  std::string Name;     // Rename: the old name; Delete, Root: the name
  std::string NewName;  // Rename
  double X = 1, Y = 1, Z = 1;  // Rescale
  int32_t First = 0, Last = 0;  // Crop
  double Speed = 1, Rate = 0;   // Retime: --speed F is (F, 0), --fps N is (1, N)
  int32_t Count = 0;            // KnitLoop: frames; DropUntagged: tags (30 or 42)
  // The key edits (CliKeyEdits.h): the joint (Name; "all" for every joint of InsertKey), the frame
  // (First), the rotation of SetKey, the range (First to Last) and Delta of MoveKeys, the side
  // MirrorPose copies (Right: the right side onto the left), the tolerances of ReduceKeys.
  TQuaternion Rotation;
  int32_t Delta = 0;
  bool Right = false;
  double Degrees = 0, Metres = 0.001;
  // The option's name, for messages.
  std::string Option;
};

// GltfBinary is a .glb; GltfText a .gltf with its buffer in a .bin file beside it.
enum class EOutputKind { Binary, Text, Bvh, GltfBinary, GltfText };

inline bool IsGltf(EOutputKind Kind) { return Kind == EOutputKind::GltfBinary || Kind == EOutputKind::GltfText; }

struct TConvertOptions {
  std::vector<std::string> Inputs;
  EOutputKind To = EOutputKind::Binary;
  std::string Output;     // -o: the one output of a single input
  std::string OutputDir;  // --out-dir: outputs keep their inputs' names, with the extension of their kind
  bool Force = false;
  // Text output, with the stretching dialog's defaults.
  double Stretch = 1.0;
  bool Walking = false;
  int32_t TagLimit = 30;
  // Binary output: the answer to the question about incomplete end groups.
  bool AddEndGroups = false;
  // BVH output: frames per second.
  double BvhFramesPerSecond = 30;
  // glTF output: the export rate (the times at which its channels match the pose).
  double GltfFramesPerSecond = 30;
  // BVH and glTF output: the pose's conventions.
  TPoseConventions Conventions;
  // BVH inputs (files named *.bvh): the name table (nothing: detected) and the metres per unit
  // (nothing: from the hip height).
  std::optional<EBvhNames> BvhNames;
  std::optional<double> BvhScale;
  // Every import (BVH, glTF, FBX): a table of names, the up axis; glTF and FBX: the clip and rate.
  TImportChoices Import;
  // The skeleton of BVH and glTF outputs and of imported files; empty for the built-in one.
  std::string SkeletonFile;
  std::vector<TEdit> Edits;
  // Files converted at once (--jobs), from 1 to kMaxJobs (BatchJobs.h).
  int Jobs = 1;
};

// A name given on the command line (UTF-8) as the animation stores its names, in Windows-1252;
// nothing for a character that the code page cannot hold, which no joint's name has.
std::optional<std::string> StoredName(const std::string& Name);

// Applies one edit and gives what it has to say about the file (the key reduction's counts);
// raises ESeqError with the reason when the animation refuses it.
std::vector<std::string> ApplyEdit(TSeqAnimation& Anim, const TEdit& Edit);

// Converts every input; a failed file is reported on Err as "FILE: message" and the others go on.
// A BVH, glTF or FBX input is imported (by its file name's extension); what the import made of it
// is reported on Err as "FILE: ..." lines (the name table, the unit, the frames, the up axis, the
// joints folded).
// Out gets the closing "N converted, M failed". Progress is drawn on Err when ShowProgress is set.
// Options.Jobs files are converted at once; the messages come in the order of the inputs, exactly
// as with one at a time.
// Raises EUsageError, before any file is read, when the outputs cannot all be written safely
// (PlanOutputs). Returns 0 when every file was converted, 1 otherwise (also when the skeleton file
// cannot be read: then no file is converted).
int RunConvert(const TConvertOptions& Options, std::ostream& Out, std::ostream& Err, bool ShowProgress);

}  // namespace kalivor::cli
