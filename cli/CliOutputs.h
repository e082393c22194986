#pragma once

// Where `convert` writes each input, decided and checked for the whole command line before any
// file is touched. Files are told apart by identity (device and inode, links followed), not by
// the text of their paths, so that no output can overwrite an input that is still to be read.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/CliConvert.h"

namespace kalivor::cli {

// What a path names once symbolic links are followed. An existing file is its device and inode; a
// missing one is its folder's device and inode and its name there (the file a save would create);
// a path whose folder is missing too is its normalised absolute text.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  std::string Name;  // empty for an existing file
  bool operator==(const TFileIdentity&) const = default;
};

TFileIdentity IdentityOf(const std::string& Path);

using TIdentify = std::function<TFileIdentity(const std::string& Path)>;

struct TConvertOutput {
  std::string Path;
  bool InPlace = false;  // the output is its own input, which the conversion replaces
  std::string Buffer;    // the .bin file that a .gltf output writes beside it; empty otherwise
};

// The name of Input's output in a folder: its file name with the extension of the kind To
// (".seq" for a binary or a text SEQ, ".bvh", ".glb", ".gltf"), or as it is when it has that
// extension already in any letter case.
std::string OutputNameInFolder(const std::string& Input, EOutputKind To);

// The output of each input: -o OutputFile for a single input, or OutputNameInFolder in OutputDir,
// and for a .gltf its buffer file (GltfBufferPath). Raises EUsageError when the options name no
// output or too many, when two inputs would be written to one file (a buffer file counts as one
// written), when an output or a buffer file is an input other than its own, when a buffer file is
// any input, or when an output is its own input of another kind (a BVH file, named *.bvh, and a SEQ
// file never replace each other; a glTF export never replaces its input). Identify is called once
// per input and once per file written, so the check is linear in the number of files.
std::vector<TConvertOutput> PlanOutputs(const std::vector<std::string>& Inputs, const std::string& OutputFile,
                                        const std::string& OutputDir, EOutputKind To,
                                        const TIdentify& Identify = IdentityOf);

// Raises EUsageError when Output is one of Inputs, by whatever path or link: a command that writes
// a file of its own kind (a picture) never replaces what it reads.
void RefuseOutputThatIsAnInput(const std::string& What, const std::string& Output,
                               const std::vector<std::string>& Inputs, const TIdentify& Identify = IdentityOf);

}  // namespace kalivor::cli
