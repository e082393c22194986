#pragma once

// Reading a BVH file. The reader is bounded like the SEQ readers: every count is checked before it
// is used, nothing is allocated that the text does not justify, a damaged file ends in an EBvhError
// that names the line.
//
// Accepted: HIERARCHY with one ROOT, JOINTs nested in braces, End Sites, an OFFSET in every joint,
// CHANNELS with 1 to 6 different channels on any joint in any order; MOTION with "Frames:" and
// "Frame Time:" (seconds, from kMinBvhFrameTime to kMaxBvhFrameTime), then one line of numbers per
// frame with exactly one number per channel. Lines end in LF or CR LF; blanks and tabs separate
// items; keywords and channel names ignore letter case; a joint's name is the rest of its line.
// Blank lines between frames are skipped; lines after the last frame are not read.

#include <cstdint>
#include <string>
#include <string_view>

#include "motion/BvhFile.h"

namespace kalivor {

// A file may hold at most this many joints, and this many numbers in its MOTION (as doubles in
// memory: 256 MiB). Larger files are refused before anything is allocated for their frames.
inline constexpr int kMaxBvhJoints = 1024;
inline constexpr int64_t kMaxBvhValues = 32'000'000;
// The largest BVH file that is read (a number takes at least two bytes, so kMaxBvhValues fit).
inline constexpr uint64_t kMaxBvhFileBytes = uint64_t{1} << 30;

// Reads the text of a BVH file. MaxValues bounds Frames x channels (fuzzing passes less).
TBvhFile ReadBvh(std::string_view Text, int64_t MaxValues = kMaxBvhValues);

// Reads the BVH file FileName (the file errors of ReadWholeFile, then as ReadBvh).
TBvhFile LoadBvhFile(const std::string& FileName, int64_t MaxValues = kMaxBvhValues);

// Whether Path names a BVH file by its extension (".bvh", any letter case).
bool HasBvhExtension(std::string_view Path);

}  // namespace kalivor
