#include "motion/FrameRebuild.h"

#include <algorithm>
#include <span>

#include "motion/ChannelSampler.h"

namespace kalivor {

namespace {

// The planned frames that need a key of one channel: every new frame (when asked), and the planned
// frames around each key that goes. Marks are stamps, so that no channel clears the list.
class TKeyNeeds {
 public:
  TKeyNeeds(const TSeqAnimation& Anim, const std::vector<TPlannedFrame>& Plan, const std::vector<int>& CarriedTo)
      : Anim(Anim), Plan(Plan), CarriedTo(CarriedTo), Stamps(Plan.size(), 0) {}

  // Starts a channel whose keys stand in the frames numbered KeyFrames; Outputs gets the planned
  // frames that need a key, ascending.
  void Find(std::span<const int32_t> KeyFrames, bool EveryNewFrame, std::vector<int>& Outputs) {
    ++Stamp;
    Outputs.clear();
    if (KeyFrames.empty()) return;
    const auto mark = [&](size_t o) {
      if (Stamps[o] == Stamp) return;
      Stamps[o] = Stamp;
      Outputs.push_back(static_cast<int>(o));
    };
    if (EveryNewFrame)
      for (size_t o = 0; o < Plan.size(); ++o)
        if (Plan[o].Old < 0) mark(o);
    for (const int32_t number : KeyFrames) {
      const int old = Anim.FramePosition(number);
      if (old >= 0 && CarriedTo[static_cast<size_t>(old)] >= 0) continue;
      const auto after = std::upper_bound(Plan.begin(), Plan.end(), static_cast<double>(number),
                                          [](double t, const TPlannedFrame& p) { return t < p.Source; });
      const size_t next = static_cast<size_t>(after - Plan.begin());
      if (next > 0) mark(next - 1);
      if (next < Plan.size() && (next == 0 || Plan[next - 1].Source != number)) mark(next);
    }
    std::sort(Outputs.begin(), Outputs.end());
  }

 private:
  const TSeqAnimation& Anim;
  const std::vector<TPlannedFrame>& Plan;
  const std::vector<int>& CarriedTo;
  std::vector<uint32_t> Stamps;
  uint32_t Stamp = 0;
};

}  // namespace

void TFrameRebuild::Apply(TSeqAnimation& Anim, std::vector<TPlannedFrame> Plan, bool KeysAtEveryNewFrame) {
  const int oldCount = Anim.FrameCount();
  const int jointCount = Anim.JointCount();
  const size_t planned = Plan.size();
  std::vector<int> carriedTo(static_cast<size_t>(oldCount), -1);
  // Index of each planned frame among the carried ones, or among the new ones.
  std::vector<int> indexOf(planned);
  int carried = 0, added = 0;
  for (size_t o = 0; o < planned; ++o) {
    if (Plan[o].Old >= 0) {
      carriedTo[static_cast<size_t>(Plan[o].Old)] = static_cast<int>(o);
      indexOf[o] = carried++;
    } else {
      indexOf[o] = added++;
    }
  }

  // What the new frames hold, and what the carried frames get, all read from the animation as it
  // is. The new frames' records are made in place, in a block with room for the carried ones too,
  // into which PutFrames then merges them without a copy; the carried frames' records are copies
  // of the old frames, as many as the animation had at most.
  TTakenFrames made;
  made.Samples.resize(static_cast<size_t>(jointCount));
  made.Positions.reserve(static_cast<size_t>(added));
  made.Frames.reserve(planned);
  std::vector<TSeqFrame> carriedFrames;
  carriedFrames.reserve(static_cast<size_t>(carried));
  for (size_t o = 0; o < planned; ++o) {
    if (Plan[o].Old >= 0) {
      carriedFrames.push_back(*Anim.FrameAt(Plan[o].Old));
      continue;
    }
    made.Positions.push_back(static_cast<int32_t>(o));
    made.Frames.emplace_back(Plan[o].Number);
  }
  struct TCarriedSample {
    int Carried;
    int Joint;
    TSeqJoint Value;
  };
  std::vector<TCarriedSample> carriedSamples;

  std::vector<uint8_t> carriedTouched(static_cast<size_t>(carried), 0);
  {
    // The sampling, in a scope of its own: its lists go before the frames are put in.
    const TChannelSampler sampler(Anim);
    TKeyNeeds needs(Anim, Plan, carriedTo);
    std::vector<int> outputs;
    // Per joint: the channels that each planned frame needs a key of (a bit per channel, cleared as
    // the sample is made), and the planned frames that get a sample, each made whole in turn.
    std::vector<uint8_t> channelsNeeded(planned, 0);
    std::vector<int> touched;
    for (int j = 0; j < jointCount; ++j) {
      touched.clear();
      for (size_t c = 0; c < kJointChannels.size(); ++c) {
        needs.Find(sampler.JointKeyFrames(j, kJointChannels[c]), KeysAtEveryNewFrame, outputs);
        for (const int o : outputs) {
          uint8_t& bits = channelsNeeded[static_cast<size_t>(o)];
          if (bits == 0) touched.push_back(o);
          bits = static_cast<uint8_t>(bits | (1u << c));
        }
      }
      std::sort(touched.begin(), touched.end());
      TJointTimeline& column = made.Samples[static_cast<size_t>(j)];
      for (const int o : touched) {
        const TPlannedFrame& plan = Plan[static_cast<size_t>(o)];
        uint8_t& bits = channelsNeeded[static_cast<size_t>(o)];
        TSeqJoint sample = plan.Old >= 0 ? Anim.Sample(plan.Old, j).value_or(TSeqJoint()) : TSeqJoint();
        for (size_t c = 0; c < kJointChannels.size(); ++c) {
          if (!(bits & (1u << c))) continue;
          if (plan.Old >= 0 && IsJointKey(kJointChannels[c], sample)) continue;
          sampler.SetJointKey(j, kJointChannels[c], plan.Source, sample);
        }
        bits = 0;
        if (plan.Old >= 0)
          carriedSamples.push_back({indexOf[static_cast<size_t>(o)], j, sample});
        else
          column.Append(indexOf[static_cast<size_t>(o)], sample);
      }
      // No room is reserved before: the samples' width (singles or doubles) shows only as they
      // come. Room beyond them would be held by every joint's samples until they are merged.
      column.ShrinkToFit();
    }

    for (int channel = 0; channel < kFigureChannelCount; ++channel) {
      needs.Find(sampler.FigureKeyFrames(channel), KeysAtEveryNewFrame, outputs);
      for (const int o : outputs) {
        const TPlannedFrame& plan = Plan[static_cast<size_t>(o)];
        const auto index = static_cast<size_t>(indexOf[static_cast<size_t>(o)]);
        TSeqFrame& record = plan.Old >= 0 ? carriedFrames[index] : made.Frames[index];
        if (plan.Old >= 0 && IsFigureKey(channel, record)) continue;
        sampler.SetFigureKey(channel, plan.Source, record);
        if (plan.Old >= 0) carriedTouched[index] = 1;
      }
    }
  }
  std::vector<int>().swap(indexOf);

  // The changes, in an order that Revert retraces backwards.
  std::vector<int32_t> dropped;
  for (int p = 0; p < oldCount; ++p)
    if (carriedTo[static_cast<size_t>(p)] < 0) dropped.push_back(p);
  // Taking no frames would still walk every timeline.
  Dropped = dropped.empty() ? TTakenFrames() : Anim.TakeFrames(dropped);
  std::vector<int32_t> numbers;
  numbers.reserve(static_cast<size_t>(carried));
  bool renumbered = false;
  for (const TPlannedFrame& plan : Plan) {
    if (plan.Old < 0) continue;
    numbers.push_back(plan.Number);
    renumbered = renumbered || plan.Number != Anim.FrameNumber(static_cast<int>(numbers.size()) - 1);
  }
  std::vector<TPlannedFrame>().swap(Plan);
  OldNumbers.clear();
  if (renumbered) {
    for (int c = 0; c < carried; ++c) OldNumbers.push_back(Anim.FrameNumber(c));
    Anim.RenumberFrames(numbers);
  }
  for (const TCarriedSample& s : carriedSamples) Changes.SetSample(Anim, s.Carried, s.Joint, s.Value);
  for (int c = 0; c < carried; ++c)
    if (carriedTouched[static_cast<size_t>(c)]) Changes.SetChannels(Anim, c, carriedFrames[static_cast<size_t>(c)]);
  Added = made.Positions;
  if (!Added.empty()) Anim.PutFrames(std::move(made));
}

void TFrameRebuild::Revert(TSeqAnimation& Anim) {
  if (!Added.empty()) Anim.TakeFrames(Added);
  Changes.Revert(Anim);
  if (!OldNumbers.empty()) Anim.RenumberFrames(OldNumbers);
  if (!Dropped.Positions.empty()) Anim.PutFrames(std::move(Dropped));
  Dropped = TTakenFrames();
  OldNumbers = {};
  Added = {};
}

}  // namespace kalivor
