/*
 * Implements the shared fuzz helpers. FuzzFail prints the broken property and aborts, and
 * SameSingle compares two doubles after narrowing both to float. DescribeAnim writes the header
 * line, then one line per joint definition, then for each frame a frame line followed by one line
 * per sample that FrameSamples gives; every number is printed as its hex bits, so two animations
 * compare by plain string equality. FuzzTempDir hands out a per-process folder that a
 * function-local static makes on the first call and removes when it is destroyed at exit.
 */
#include "FuzzSupport.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace kalivor::fuzz {

void FuzzFail(const std::string& What) {
  std::fprintf(stderr, "\n*** fuzz property broken: %s\n", What.c_str());
  std::fflush(stderr);
  std::abort();
}

bool SameSingle(double A, double B) {
  const float a = static_cast<float>(A);
  const float b = static_cast<float>(B);
  // NaN is settled first because == never holds for NaN and the bit test below would tell payloads
  // apart: two NaNs give true whatever their bits, while a NaN and 1.0 give false.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Bit equality, unlike ==, tells the zeros apart: SameSingle(-0.0, 0.0) is false, and 0.1
  // against 0.1f is true because both narrow to the same float.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

namespace {

// Bits rather than decimal text: -0 and 0 differ, and so do NaN payloads.
void PutDouble(std::ostringstream& Out, double v) { Out << ' ' << std::hex << std::bit_cast<uint64_t>(v) << std::dec; }
void PutSingle(std::ostringstream& Out, float v) { Out << ' ' << std::hex << std::bit_cast<uint32_t>(v) << std::dec; }

void PutJoint(std::ostringstream& Out, std::string_view Name, const TSeqJoint& J) {
  // Bools go out without boolalpha, so the six flags read as a run of digits such as "101000".
  Out << "  joint '" << Name << "' flags " << J.HasRotation << J.HasLocation << J.HasLocationX << J.HasLocationY
      << J.HasLocationZ << J.HasScale;
  for (double v : {J.Location.x, J.Location.y, J.Location.z, J.Rotation.x, J.Rotation.y, J.Rotation.z, J.Rotation.w,
                   J.Scale.x, J.Scale.y, J.Scale.z})
    PutDouble(Out, v);
  Out << '\n';
}

}  // namespace

std::string DescribeAnim(const TSeqAnimation& Anim) {
  std::ostringstream out;
  out << "kind " << int(Anim.FileKind) << " header '" << Anim.Header << "' model '" << Anim.ModelName << "' root '"
      << Anim.RootName << "' groups " << Anim.EndGroupCount << " fps";
  PutDouble(out, Anim.FramesPerSecond);
  out << '\n';
  const TJointList& definitions = Anim.Joints();
  for (int i = 0; i < definitions.Count(); ++i) PutJoint(out, definitions.Name(i), definitions.At(i));
  std::vector<TFrameSample> samples;
  for (int i = 0; i < Anim.FrameCount(); ++i) {
    const TSeqFrame* f = Anim.FrameAt(i);
    out << "frame " << f->FrameNumber << " flags " << f->HasLocationX << f->HasLocationY << f->HasLocationZ
        << f->HasRotation << f->HasGroup5 << f->HasGroup6 << f->HasGroup7 << f->HasGroup8 << f->HasGroup9;
    for (float v : {f->LocationX, f->LocationY, f->LocationZ, f->RotationW, f->RotationX, f->RotationY, f->RotationZ,
                    f->Group5, f->Group6, f->Group7, f->Group8, f->Group9W, f->Group9X, f->Group9Y, f->Group9Z})
      PutSingle(out, v);
    out << '\n';
    Anim.FrameSamples(i, samples);
    for (const TFrameSample& s : samples) PutJoint(out, s.Name, s.Sample);
  }
  return out.str();
}

namespace {

struct TTempDirHolder {
  std::string Path;
  TTempDirHolder() {
    // The process id in the name keeps fuzz processes running side by side from writing their
    // input files into one folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kalivor-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Path = dir.string();
  }
  ~TTempDirHolder() {
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing inside a destructor that runs during
    // exit.
    std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace

const std::string& FuzzTempDir() {
  // Built once on the first call and destroyed at normal exit, which removes the folder; after
  // FuzzFail's abort no static destructor runs, so the folder stays.
  static const TTempDirHolder holder;
  return holder.Path;
}

}  // namespace kalivor::fuzz
