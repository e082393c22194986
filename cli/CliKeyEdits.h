#pragma once

// The key edits of `convert`: their values read from the command line, and the edits made
// (motion/KeyEdits.h, motion/KeyReduction.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliConvert.h"

namespace kalivor::cli {

// "JOINT@FRAME": the joint's name as given and a whole frame number (the last "@" separates them).
bool ReadKeyTarget(std::string_view Text, std::string& Joint, int32_t& Frame);
// "JOINT@FRAME=qx,qy,qz,qw" or "JOINT@FRAME=euler:Z,X,Y" (degrees, about z, then x, then y: the
// curves' angles): the rotation given, of finite components, not all zero.
bool ReadKeyRotation(std::string_view Text, std::string& Joint, int32_t& Frame, TQuaternion& Rotation);
// "A:B+D" or "A:B-D": the frames A to B (A <= B) and the whole number of frames D.
bool ReadKeyMove(std::string_view Text, int32_t& First, int32_t& Last, int32_t& Delta);
// "FRAME", "FRAME=left" or "FRAME=right": the frame and the side copied from (left without a side).
bool ReadMirrorPose(std::string_view Text, int32_t& Frame, bool& Right);

// Makes a key edit (SetKey, DeleteKey, InsertKey, MoveKeys, MirrorPose, ReduceKeys) and gives its
// notes (the reduction's counts). Raises ESeqError with the user's message: a joint the animation
// lacks (listing its joints), a key to delete that is not there, the edit's refusal.
std::vector<std::string> ApplyKeyEdit(TSeqAnimation& Anim, const TEdit& Edit);

}  // namespace kalivor::cli
