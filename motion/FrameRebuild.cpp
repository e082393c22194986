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
      : Anim(Anim), Plan(Plan), CarriedTo(CarriedTo), Stamps(Plan.size(), 0) {
    Sources.reserve(Plan.size());
    for (const TPlannedFrame& p : Plan) Sources.push_back(p.Source);
  }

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
      const auto after = std::upper_bound(Sources.begin(), Sources.end(), static_cast<double>(number));
      const size_t next = static_cast<size_t>(after - Sources.begin());
      if (next > 0) mark(next - 1);
      if (next < Plan.size() && (next == 0 || Sources[next - 1] != number)) mark(next);
    }
    std::sort(Outputs.begin(), Outputs.end());
  }

 private:
  const TSeqAnimation& Anim;
  const std::vector<TPlannedFrame>& Plan;
  const std::vector<int>& CarriedTo;
  std::vector<double> Sources;
  std::vector<uint32_t> Stamps;
  uint32_t Stamp = 0;
};

}  // namespace

void TFrameRebuild::Apply(TSeqAnimation& Anim, const std::vector<TPlannedFrame>& Plan, bool KeysAtEveryNewFrame) {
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

  const TChannelSampler sampler(Anim);
  TKeyNeeds needs(Anim, Plan, carriedTo);
  std::vector<int> outputs;

  // What the new frames hold, and what the carried frames get, all read from the animation as it is.
  TTakenFrames made;
  made.Samples.resize(static_cast<size_t>(jointCount));
  made.Frames.reserve(static_cast<size_t>(added));
  for (size_t o = 0; o < planned; ++o) {
    if (Plan[o].Old >= 0) continue;
    made.Positions.push_back(static_cast<int32_t>(o));
    made.Frames.emplace_back(Plan[o].Number);
  }
  struct TCarriedSample {
    int Carried;
    int Joint;
    TSeqJoint Value;
  };
  std::vector<TCarriedSample> carriedSamples;
  std::vector<std::pair<int, TSeqFrame>> carriedRecords;

  // Per joint, the planned frames that get a sample, with the sample being made.
  std::vector<TSeqJoint> pending(planned);
  std::vector<int> pendingStamp(planned, -1);
  std::vector<int> touched;
  for (int j = 0; j < jointCount; ++j) {
    touched.clear();
    for (const EJointChannel channel : kJointChannels) {
      needs.Find(sampler.JointKeyFrames(j, channel), KeysAtEveryNewFrame, outputs);
      for (const int o : outputs) {
        const TPlannedFrame& plan = Plan[static_cast<size_t>(o)];
        TSeqJoint& sample = pending[static_cast<size_t>(o)];
        if (pendingStamp[static_cast<size_t>(o)] != j) {
          pendingStamp[static_cast<size_t>(o)] = j;
          touched.push_back(o);
          sample = plan.Old >= 0 ? Anim.Sample(plan.Old, j).value_or(TSeqJoint()) : TSeqJoint();
        }
        if (plan.Old >= 0 && IsJointKey(channel, sample)) continue;
        sampler.SetJointKey(j, channel, plan.Source, sample);
      }
    }
    std::sort(touched.begin(), touched.end());
    TJointTimeline& column = made.Samples[static_cast<size_t>(j)];
    for (const int o : touched) {
      const TSeqJoint& sample = pending[static_cast<size_t>(o)];
      if (Plan[static_cast<size_t>(o)].Old >= 0)
        carriedSamples.push_back({indexOf[static_cast<size_t>(o)], j, sample});
      else
        column.Append(indexOf[static_cast<size_t>(o)], sample);
    }
  }

  std::vector<TSeqFrame> records;
  records.reserve(planned);
  for (const TPlannedFrame& plan : Plan)
    records.push_back(plan.Old >= 0 ? *Anim.FrameAt(plan.Old) : TSeqFrame(plan.Number));
  std::vector<uint8_t> recordTouched(planned, 0);
  for (int channel = 0; channel < kFigureChannelCount; ++channel) {
    needs.Find(sampler.FigureKeyFrames(channel), KeysAtEveryNewFrame, outputs);
    for (const int o : outputs) {
      TSeqFrame& record = records[static_cast<size_t>(o)];
      const TPlannedFrame& plan = Plan[static_cast<size_t>(o)];
      if (plan.Old >= 0 && IsFigureKey(channel, record)) continue;
      sampler.SetFigureKey(channel, plan.Source, record);
      recordTouched[static_cast<size_t>(o)] = 1;
    }
  }
  for (size_t o = 0; o < planned; ++o) {
    if (Plan[o].Old < 0)
      made.Frames[static_cast<size_t>(indexOf[o])] = records[o];
    else if (recordTouched[o])
      carriedRecords.emplace_back(indexOf[o], records[o]);
  }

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
  OldNumbers.clear();
  if (renumbered) {
    for (int c = 0; c < carried; ++c) OldNumbers.push_back(Anim.FrameNumber(c));
    Anim.RenumberFrames(numbers);
  }
  for (const TCarriedSample& s : carriedSamples) Changes.SetSample(Anim, s.Carried, s.Joint, s.Value);
  for (const auto& [c, record] : carriedRecords) Changes.SetChannels(Anim, c, record);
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
