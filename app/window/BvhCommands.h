#pragma once

// The BVH bridge of the File menu: Export BVH..., and the import of a .bvh file that the open
// command or a drop names.

#include <QString>

#include <string>

namespace kalivor {

class TSeqAnimation;
class TSkeleton;

// Imports the BVH file FileName (a file system name) into Anim, fitted to Skeleton; what the
// import did, for the status bar. Raises like the readers.
QString ImportBvhFile(const std::string& FileName, const TSkeleton& Skeleton, TSeqAnimation& Anim);

}  // namespace kalivor
