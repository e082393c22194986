#include "cli/CliOutputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "cli/CliConvert.h"
#include "geometry/NameFolding.h"
#include "model/AtomicFile.h"
#include "model/SeqAnimation.h"
#include "motion/BvhReader.h"
#include "motion/GltfExport.h"

namespace kalivor::cli {

namespace fs = std::filesystem;

namespace {

struct TIdentityHash {
  size_t operator()(const TFileIdentity& Id) const {
    size_t h = std::hash<uint64_t>()(Id.Device);
    h = h * 1000003u ^ std::hash<uint64_t>()(Id.Inode);
    return h * 1000003u ^ std::hash<std::string>()(Id.Name);
  }
};

// The first two inputs that are one file (Second is npos while there is one).
struct TInputUse {
  size_t First;
  size_t Second = std::string::npos;
};

}  // namespace

TFileIdentity IdentityOf(const std::string& Path) {
  struct stat status {};
  if (stat(Path.c_str(), &status) == 0) return {status.st_dev, status.st_ino, {}};
  // A missing file: where a save would create it, that is past its links.
  std::string target = Path;
  try {
    target = ResolveSaveTarget(Path);
  } catch (const ESeqError&) {
    // A loop of links: neither read nor written; the path itself is all there is to compare.
  }
  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (stat(folder.c_str(), &status) == 0) return {status.st_dev, status.st_ino, path.filename().string()};
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return {0, 0, (ec ? path : absolute).lexically_normal().string()};
}

std::string OutputNameInFolder(const std::string& Input, EOutputKind To) {
  const std::string extension = To == EOutputKind::Bvh          ? ".bvh"
                                : To == EOutputKind::GltfBinary ? ".glb"
                                : To == EOutputKind::GltfText   ? ".gltf"
                                                                : ".seq";
  fs::path name = fs::path(Input).filename();
  if (!SameAsciiFolded(name.extension().string(), extension)) name.replace_extension(extension);
  return name.string();
}

std::vector<TConvertOutput> PlanOutputs(const std::vector<std::string>& Inputs, const std::string& OutputFile,
                                        const std::string& OutputDir, EOutputKind To, const TIdentify& Identify) {
  const size_t count = Inputs.size();
  if (!OutputFile.empty() && !OutputDir.empty()) throw EUsageError("-o and --out-dir cannot be used together");
  if (!OutputFile.empty() && count > 1)
    throw EUsageError("-o names the output of one input; with several inputs use --out-dir");
  if (OutputFile.empty() && OutputDir.empty())
    throw EUsageError(count > 1 ? "several inputs need --out-dir" : "an output is needed: -o OUT or --out-dir DIR");

  std::vector<TConvertOutput> outputs(count);
  std::vector<TFileIdentity> outputIds(count), bufferIds(count);
  std::unordered_map<TFileIdentity, size_t, TIdentityHash> written;
  auto write = [&](const TFileIdentity& Id, size_t i, const std::string& Path) {
    const auto [earlier, added] = written.emplace(Id, i);
    if (!added) throw EUsageError(Inputs[earlier->second] + " and " + Inputs[i] + " would both be written to " + Path);
  };
  for (size_t i = 0; i < count; ++i) {
    outputs[i].Path = OutputFile.empty() ? (fs::path(OutputDir) / OutputNameInFolder(Inputs[i], To)).string() : OutputFile;
    outputIds[i] = Identify(outputs[i].Path);
    write(outputIds[i], i, outputs[i].Path);
    if (To != EOutputKind::GltfText) continue;
    try {
      outputs[i].Buffer = GltfBufferPath(outputs[i].Path);
    } catch (const ESeqError&) {
      // A loop of links, which the save refuses: the name beside the path as given stands for it.
      outputs[i].Buffer = fs::path(outputs[i].Path).replace_extension(".bin").string();
    }
    bufferIds[i] = Identify(outputs[i].Buffer);
    write(bufferIds[i], i, outputs[i].Buffer);
  }

  std::unordered_map<TFileIdentity, TInputUse, TIdentityHash> inputs;
  for (size_t i = 0; i < count; ++i) {
    const auto [use, added] = inputs.emplace(Identify(Inputs[i]), TInputUse{i});
    if (!added && use->second.Second == std::string::npos) use->second.Second = i;
  }
  for (size_t i = 0; i < count; ++i) {
    // A buffer file is never an animation to keep: the input it would replace is lost, its own too.
    if (!outputs[i].Buffer.empty()) {
      const auto use = inputs.find(bufferIds[i]);
      if (use != inputs.end())
        throw EUsageError(Inputs[i] + " would write its buffer to " + outputs[i].Buffer + ", which is the input " +
                          Inputs[use->second.First]);
    }
    const auto use = inputs.find(outputIds[i]);
    if (use == inputs.end()) continue;
    // Only its own input may be replaced: any other would be read after it was overwritten (or
    // read before, and its own conversion lost).
    const size_t other = use->second.First != i ? use->second.First : use->second.Second;
    if (other != std::string::npos)
      throw EUsageError(Inputs[i] + " would be written to " + outputs[i].Path + ", which is also the input " +
                        Inputs[other]);
    // Its own input, but of another kind: the file would keep its name and lose what it is (a BVH
    // file replaced by a SEQ file that the tool then refuses to read as BVH), --force or not.
    const std::string inputKind = HasBvhExtension(Inputs[i]) ? "BVH" : "SEQ";
    const std::string outputKind = To == EOutputKind::Bvh ? "BVH" : IsGltf(To) ? "glTF" : "SEQ";
    if (inputKind != outputKind)
      throw EUsageError(Inputs[i] + " would be written to " + outputs[i].Path + ", which is that input: a " + inputKind +
                        " file is never replaced by a " + outputKind + " file");
    outputs[i].InPlace = true;
  }
  return outputs;
}

void RefuseOutputThatIsAnInput(const std::string& What, const std::string& Output,
                               const std::vector<std::string>& Inputs, const TIdentify& Identify) {
  const TFileIdentity output = Identify(Output);
  for (const std::string& input : Inputs)
    if (Identify(input) == output)
      throw EUsageError(What + " would be written to " + Output + ", which is the input " + input);
}

}  // namespace kalivor::cli
