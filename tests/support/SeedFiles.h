#pragma once

// The animations that property tests run over: the examples (the damaged one too) and every seed
// of the fuzz corpus that loads (each seed name once).

#include <string>
#include <vector>

namespace kalivor::test {

std::vector<std::string> ExampleAndSeedFiles();

}  // namespace kalivor::test
