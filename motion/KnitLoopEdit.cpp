/*
 * Closes a loop by easing the last frames of the animation. The last Frames frames, capped at all
 * but the first, are rewritten through TChannelSampler, which is also given the first frame number
 * and a smoothstep weight. Each rewritten sample and frame record is recorded in Changes.
 */
#include <algorithm>
#include <string>

#include "motion/ChannelSampler.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

bool TKnitLoopEdit::Apply(TSeqAnimation& Anim) {
  Reason.clear();
  const int frames = Anim.FrameCount();
  if (Frames < 1) return Refuse("the number of frames to blend must be 1 or more");
  if (frames < 2) return Refuse("a loop needs two frames or more");
  // At least one frame stays unblended, so start is a real frame; e.g. 10 frames with Frames 3
  // gives blended 3, from 7, start at frame 6.
  const int blended = std::min(Frames, frames - 1);
  const int from = frames - blended;  // the first blended frame
  const double first = Anim.FirstFrameNumber();
  const double start = Anim.FrameNumber(from - 1);
  const double span = static_cast<double>(Anim.LastFrameNumber()) - start;

  const TChannelSampler sampler(Anim);
  for (int p = from; p < frames; ++p) {
    const double t = Anim.FrameNumber(p);
    // u rises from 0 at start to exactly 1 on the last frame; with numbers 0 to 9 and start 6,
    // frame 7 gets u = 1/3, weight = 7/27 ≈ 0.26.
    const double u = p == frames - 1 ? 1.0 : (t - start) / span;
    const double weight = u * u * (3 - 2 * u);
    for (int j = 0; j < Anim.JointCount(); ++j) {
      TSeqJoint sample = Anim.Sample(p, j).value_or(TSeqJoint());
      bool keyed = false;
      for (const EJointChannel channel : {EJointChannel::Rotation, EJointChannel::Location}) {
        // Channels without keys stay untouched, and a joint with neither keyed is not written; the
        // frame record is written back for every blended frame.
        if (sampler.JointKeyFrames(j, channel).empty()) continue;
        sampler.SetJointKey(j, channel, t, sample, first, weight);
        keyed = true;
      }
      if (keyed) Changes.SetSample(Anim, p, j, sample);
    }
    TSeqFrame record = *Anim.FrameAt(p);
    for (int channel = 0; channel < 4; ++channel)
      if (!sampler.FigureKeyFrames(channel).empty()) sampler.SetFigureKey(channel, t, record, first, weight);
    Changes.SetChannels(Anim, p, record);
  }
  return true;
}

}  // namespace kalivor
