#pragma once

// The imports of `convert` and `info`: glTF and FBX files (a clip of their rig), and the parts that
// every import shares (the table of names, the up axis and its note).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhImport.h"
#include "motion/SceneImport.h"
#include "motion/Skeleton.h"

namespace kalivor::cli {

// What `convert` passes to an import besides the BVH options.
struct TImportChoices {
  std::string NamesFile;            // a table of names; empty: the presets
  std::optional<EFileAxis> Up;      // nothing: from the rest pose
  std::string Clip;                 // glTF and FBX: empty for the first clip
  double FramesPerSecond = 0;       // glTF and FBX: 0 for the file's rate
};

// Whether Path is a file that `convert` imports (BVH, glTF or FBX, by its extension).
bool IsImportedFile(const std::string& Path);

// The note on the axis a file was stood up by, when it was not +y or was given; else nothing.
std::optional<std::string> UpNote(const TBvhImportReport& Report);

// Sets Options' table of names from Choices (reading the file) and its up axis.
void ApplyImportChoices(const TImportChoices& Choices, const TSkeleton& Skeleton, TBvhImportOptions& Options);

// Imports the glTF or FBX file Input into Anim as a Kind (1 binary, 2 text) animation, with
// Options' names and scale; gives the notes on what the import did ("library names (detected),
// ...", the up axis, the joints folded, translated or scaled).
std::vector<std::string> ImportSceneFile(TSeqAnimation& Anim, const std::string& Input, const TImportChoices& Choices,
                                         const TBvhImportOptions& Options, const TSkeleton& Skeleton);

// `info` on a glTF or FBX file: its clips (name, keys' span in seconds, joints keyed). Raises
// ESeqError when the file cannot be read.
void WriteSceneInfo(std::ostream& Out, const std::string& Path, bool Json);

}  // namespace kalivor::cli
