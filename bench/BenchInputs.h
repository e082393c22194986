#pragma once

// Inputs of the benchmarks, made in memory: a long take of a full skeleton, as binary and as text
// SEQ bytes, and the animation that the binary bytes load into. Every benchmark program uses the
// same inputs, so their figures can be compared.

#include <cstdint>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor::bench {

// Every joint tag, each keyed in every frame, and the four end groups keyed in every frame.
inline constexpr int kBenchJointCount = 42;
inline constexpr int kBenchEndGroupCount = 4;

// The frame counts that every benchmark runs at.
inline constexpr int kBenchFrameCounts[] = {1000, 10000, 100000};

inline int64_t SampleCount(int Frames) { return static_cast<int64_t>(Frames) * kBenchJointCount; }

// A binary SEQ of Frames frames numbered 1 to Frames (30 per second). Built on every call.
std::vector<uint8_t> MakeBinarySeq(int Frames);
// The same motion as a text SEQ in the writer's layout: one block of Frames rows per joint, times
// in milliseconds, the pelvis carrying the figure's location. Built on every call.
std::string MakeTextSeq(int Frames);

// The inputs above, built once per frame count and kept for the life of the process.
const std::vector<uint8_t>& BinaryInput(int Frames);
const std::string& TextInput(int Frames);
// BinaryInput(Frames) loaded with LoadBinaryFromBuffer: the animation the viewer holds after
// opening that file. Edit benchmarks copy it before changing anything.
const TSeqAnimation& LoadedAnim(int Frames);

// A folder under the system's temporary folder for the file benchmarks, removed at exit.
const std::string& BenchTempDir();

}  // namespace kalivor::bench
