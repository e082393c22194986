/*
 * Gathers the paths of the animation files that property tests run over. It starts with three
 * fixed examples under the repository root, then adds each seed file from every target folder of
 * the fuzz corpus that loads without throwing. A seed name is recorded before it is loaded, so a
 * later seed with the same name is skipped even if the first one failed to load.
 */
#include "support/SeedFiles.h"

#include <exception>
#include <filesystem>
#include <set>

#include "model/SeqAnimation.h"

namespace kalivor::test {

std::vector<std::string> ExampleAndSeedFiles() {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KALIVOR_TEST_DATA_DIR) / ".." / "..";
  std::vector<std::string> files = {(root / "examples" / "wave-binary.seq").string(),
                                    (root / "examples" / "walk-text.seq").string(),
                                    (root / "examples" / "damaged" / "wave-damaged.seq").string()};
  std::set<std::string> seen;
  for (const auto& target : fs::directory_iterator(root / "fuzz" / "corpus"))
    for (const auto& seed : fs::directory_iterator(target.path())) {
      if (!seen.insert(seed.path().filename().string()).second) continue;
      TSeqAnimation anim;
      // A seed that throws while loading is left out of the list.
      try {
        anim.LoadFromFile(seed.path().string());
      } catch (const std::exception&) {
        continue;
      }
      files.push_back(seed.path().string());
    }
  return files;
}

}  // namespace kalivor::test
