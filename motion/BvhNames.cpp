#include "motion/BvhNames.h"

#include "geometry/NameFolding.h"

namespace kalivor {

namespace {

const std::vector<TBvhNamePair> kSlNames = {
    {"hip", "pelvis"},        {"abdomen", "back"},     {"chest", nullptr},       {"neck", "neck"},
    {"head", "head"},         {"lCollar", "lfsternum"}, {"lShldr", "lfshoulder"}, {"lForeArm", "lfelbow"},
    {"lHand", "lfwrist"},     {"rCollar", "rtsternum"}, {"rShldr", "rtshoulder"}, {"rForeArm", "rtelbow"},
    {"rHand", "rtwrist"},     {"lThigh", "lfhip"},      {"lShin", "lfknee"},      {"lFoot", "lfankle"},
    {"rThigh", "rthip"},      {"rShin", "rtknee"},      {"rFoot", "rtankle"},
};

const std::vector<TBvhNamePair> kGenericNames = {
    {"Hips", "pelvis"},           {"Spine", "back"},           {"Spine1", nullptr},
    {"Spine2", nullptr},          {"Neck", "neck"},            {"Head", "head"},
    {"LeftShoulder", "lfsternum"}, {"LeftArm", "lfshoulder"},  {"LeftForeArm", "lfelbow"},
    {"LeftHand", "lfwrist"},      {"LeftUpLeg", "lfhip"},      {"LeftLeg", "lfknee"},
    {"LeftFoot", "lfankle"},      {"LeftToeBase", "lftoes"},   {"RightShoulder", "rtsternum"},
    {"RightArm", "rtshoulder"},   {"RightForeArm", "rtelbow"}, {"RightHand", "rtwrist"},
    {"RightUpLeg", "rthip"},      {"RightLeg", "rtknee"},      {"RightFoot", "rtankle"},
    {"RightToeBase", "rttoes"},
};

const std::vector<TBvhNamePair> kNoNames;

const TBvhNamePair* Find(EBvhNames Names, std::string_view BvhName) {
  for (const TBvhNamePair& pair : BvhNameTable(Names))
    if (SameAsciiFolded(pair.Bvh, BvhName)) return &pair;
  return nullptr;
}

}  // namespace

const char* BvhNamesText(EBvhNames Names) {
  switch (Names) {
    case EBvhNames::Seq: return "seq";
    case EBvhNames::Sl: return "sl";
    case EBvhNames::Generic: break;
  }
  return "generic";
}

std::optional<EBvhNames> BvhNamesFromText(std::string_view Text) {
  for (const EBvhNames names : {EBvhNames::Seq, EBvhNames::Sl, EBvhNames::Generic})
    if (Text == BvhNamesText(names)) return names;
  return std::nullopt;
}

const std::vector<TBvhNamePair>& BvhNameTable(EBvhNames Names) {
  switch (Names) {
    case EBvhNames::Sl: return kSlNames;
    case EBvhNames::Generic: return kGenericNames;
    case EBvhNames::Seq: break;
  }
  return kNoNames;
}

bool BvhNameKnown(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton) {
  if (Names == EBvhNames::Seq) return Skeleton.IndexOf(BvhName) >= 0;
  return Find(Names, BvhName) != nullptr;
}

std::string SeqNameOf(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton) {
  std::string_view seq = BvhName;
  if (Names != EBvhNames::Seq) {
    const TBvhNamePair* pair = Find(Names, BvhName);
    if (!pair || !pair->Seq) return {};
    seq = pair->Seq;
  }
  const int at = Skeleton.IndexOf(seq);
  return at < 0 ? std::string() : Skeleton.Joint(at).Name;
}

EBvhNames DetectBvhNames(const TBvhFile& File, const TSkeleton& Skeleton) {
  EBvhNames best = EBvhNames::Seq;
  int bestCount = -1;
  for (const EBvhNames names : {EBvhNames::Seq, EBvhNames::Sl, EBvhNames::Generic}) {
    int count = 0;
    for (const TBvhJoint& joint : File.Joints) count += BvhNameKnown(names, joint.Name, Skeleton) ? 1 : 0;
    if (count > bestCount) {
      best = names;
      bestCount = count;
    }
  }
  return best;
}

}  // namespace kalivor
