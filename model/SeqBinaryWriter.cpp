#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

#include "model/AtomicFile.h"
#include "model/SeqAnimation.h"
#include "model/SeqBinaryFormat.h"

namespace kalivor {

namespace {

constexpr size_t kChunkSize = size_t{1} << 20;
constexpr size_t kMaxNameLength = 0xFFFF - 1;  // the u16 length also counts the terminating 00
constexpr int kMaxTracks = 0xFFFF;
constexpr int kWrittenEndGroups = 4;
constexpr size_t kTrackKeySize = 4 + 16;

// Where the writer is, for the message of a failure.
struct TProgress {
  int Group = -1;
  int64_t Frame = 0;
  std::string Joint;
};

std::string FailureText(const char* Message, const TProgress& Progress) {
  return std::string(Message) + "\rat group " + std::to_string(Progress.Group) + "\rframe " +
         std::to_string(Progress.Frame) + ", joint " + Progress.Joint;
}

// Singles go out bit for bit: widening one to double would quiet a signalling NaN.
float Single(float v) { return v; }
float Single(double v) { return ToSingle(v); }

// One key: the frame number, then the first Count values as singles.
template <class TValue>
void StoreKey(uint8_t* p, uint32_t Frame, const std::array<TValue, 4>& Values, size_t Count) {
  StoreBigEndianU32(p, Frame);
  for (size_t i = 0; i < Count; ++i) StoreBigEndianU32(p + 4 + 4 * i, std::bit_cast<uint32_t>(Single(Values[i])));
}

// What a stretch of the file holds, from its first byte on: the header (Group -1), a track of
// Joint (Group 0) or end group Group; KeySize is the size of its keys, or 0 for other bytes.
struct TMark {
  size_t Offset;
  int Group;
  int Joint;
  size_t KeySize;
};

// Where a sink failed: the mark of the stretch and, within keys, the binary frame number of the key.
struct TFailurePlace {
  TMark Mark;
  std::optional<uint32_t> BinaryFrame;
};

// Big-endian values gathered in chunks, so that the sink sees a few large writes. Keys never
// straddle two chunks. When the sink refuses a chunk, the chunk is offered again stretch by
// stretch and key by key, so that the first piece it refuses says where the failure is.
class TChunkedOut {
 public:
  explicit TChunkedOut(TByteSink& Sink) : Sink(Sink), Buffer(kChunkSize) {}

  std::optional<TFailurePlace> Failure;

  // The bytes from here on belong to what Mark describes.
  void Mark(int Group, int Joint, size_t KeySize) {
    const size_t offset = Written + Used;
    if (!Marks.empty() && Marks.back().Offset == offset) Marks.pop_back();
    Marks.push_back(TMark{offset, Group, Joint, KeySize});
  }

  void Raw(std::span<const uint8_t> Bytes) {
    while (!Bytes.empty()) {
      if (Used == Buffer.size()) Flush();
      const size_t n = std::min(Bytes.size(), Buffer.size() - Used);
      std::copy_n(Bytes.begin(), n, Buffer.begin() + static_cast<std::ptrdiff_t>(Used));
      Used += n;
      Bytes = Bytes.subspan(n);
    }
  }
  void Raw(std::string_view Text) { Raw({reinterpret_cast<const uint8_t*>(Text.data()), Text.size()}); }
  // Whole keys of KeySize bytes each.
  void Keys(std::span<const uint8_t> Bytes, size_t KeySize) {
    const size_t perChunk = Buffer.size() / KeySize * KeySize;
    while (!Bytes.empty()) {
      if (Buffer.size() - Used < KeySize) Flush();
      const size_t room = (Buffer.size() - Used) / KeySize * KeySize;
      const size_t n = std::min({Bytes.size(), room, perChunk});
      std::copy_n(Bytes.begin(), n, Buffer.begin() + static_cast<std::ptrdiff_t>(Used));
      Used += n;
      Bytes = Bytes.subspan(n);
    }
  }
  void U16(uint16_t v) {
    uint8_t* p = Room(2);
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
  }
  void U32(uint32_t v) { StoreBigEndianU32(Room(4), v); }
  void Name(std::string_view Text) {
    if (Text.size() > kMaxNameLength)
      throw ESeqError("A name of " + std::to_string(Text.size()) + " characters is too long for a binary SEQ file");
    U16(static_cast<uint16_t>(Text.size() + 1));
    Raw(Text);
    Raw(std::string_view("\0", 1));
  }
  void Flush() {
    if (Used == 0) return;
    const size_t size = Used;
    Used = 0;
    try {
      Sink.Write(Buffer.data(), size);
    } catch (...) {
      OfferInPieces(size);
    }
    Written += size;
    // Only the mark of the stretch that goes on is needed from here.
    if (Marks.size() > 1) Marks.erase(Marks.begin(), Marks.end() - 1);
  }

 private:
  uint8_t* Room(size_t Size) {
    if (Used + Size > Buffer.size()) Flush();
    uint8_t* p = Buffer.data() + Used;
    Used += Size;
    return p;
  }

  // The chunk of Size bytes again, piece by piece; the first piece refused is the failure's place,
  // and its error is raised. When every piece goes through, the chunk is written after all.
  void OfferInPieces(size_t Size) {
    const size_t end = Written + Size;
    size_t at = Written;
    size_t m = 0;
    while (at < end) {
      while (m + 1 < Marks.size() && Marks[m + 1].Offset <= at) ++m;
      const TMark& mark = Marks[m];
      size_t next = m + 1 < Marks.size() ? std::min(end, Marks[m + 1].Offset) : end;
      std::optional<uint32_t> frame;
      if (mark.KeySize > 0) {
        next = std::min(next, at + mark.KeySize);
        frame = LoadBigEndianU32(Buffer.data() + (at - Written));
      }
      try {
        Sink.Write(Buffer.data() + (at - Written), next - at);
      } catch (...) {
        Failure = TFailurePlace{mark, frame};
        throw;
      }
      at = next;
    }
  }

  TByteSink& Sink;
  std::vector<uint8_t> Buffer;
  size_t Used = 0;
  size_t Written = 0;  // bytes of the file before the buffer
  std::vector<TMark> Marks;
};

// One save: the layout of the file, front to back, with the progress kept for a failure message.
class TBinaryWriter {
 public:
  explicit TBinaryWriter(TSeqAnimation& Anim) : Anim(Anim) {}

  TProgress Progress;

  void Write(TByteSink& Sink) {
    TChunkedOut out(Sink);
    try {
      WriteTo(out);
    } catch (...) {
      SinkFailure = out.Failure;
      throw;
    }
  }

 private:
  void WriteTo(TChunkedOut& out) {
    Progress.Group = -1;
    out.Mark(-1, -1, 0);
    out.Raw(Anim.HeaderText());
    LoadFrames();
    out.U16(static_cast<uint16_t>(BinaryFrameNumber(Anim.LastFrameNumber())));
    out.U16(0);
    if (Anim.JointCount() > kMaxTracks)
      throw ESeqError("A binary SEQ file holds at most " + std::to_string(kMaxTracks) + " joints, not " +
                      std::to_string(Anim.JointCount()));
    out.U16(static_cast<uint16_t>(Anim.JointCount()));
    out.Name(Anim.ModelName);
    out.Name(Anim.RootName);

    Progress.Group = 0;
    for (int d = 0; d < Anim.JointCount(); ++d) {
      const std::string& name = Anim.Joints().Name(d);
      Progress.Joint = name;
      out.Mark(0, d, 0);
      out.Name(name);
      out.U32(16);
      WriteTrack(out, d, Anim.Timeline(d));
    }

    Progress.Joint.clear();
    out.Mark(0, -1, 0);
    if (Anim.EndGroupCount < kWrittenEndGroups && Anim.DoIncompleteEndGroups())
      WriteDefaultEndGroups(out);
    else
      WriteEndGroups(out);
    out.Flush();
  }

 private:
  // Frames are converted to 30 per second counted from 1. The difference of two frame numbers
  // needs 33 bits; a rate of 0 or a NaN gives no finite result, and such a number is held at the
  // ends of the 64-bit range (or at the first frame for NaN) instead of overflowing a conversion.
  int64_t BinaryFrameNumber(int32_t n) const {
    const double offset = static_cast<double>(int64_t{n} - Anim.FirstFrameNumber());
    const double scaled = std::nearbyint(offset / Anim.FramesPerSecond * 30.0);
    if (std::isnan(scaled)) return 1;
    constexpr double kLimit = 0x1p62;
    return static_cast<int64_t>(std::clamp(scaled, -kLimit, kLimit)) + 1;
  }

  // What every walk over the frames needs, gathered once in one compact array: the walks of the
  // joint tracks then touch nothing of a frame but the samples they read.
  struct TFrameRef {
    const TSeqFrame* Frame;
    int32_t Number;
    int64_t BinaryNumber;
  };

  void LoadFrames() {
    Frames.clear();
    Frames.reserve(static_cast<size_t>(Anim.FrameCount()));
    for (int i = 0; i < Anim.FrameCount(); ++i) {
      const TSeqFrame* f = Anim.FrameAt(i);
      // A reader takes the u32 frame numbers as signed: beyond that range they would come back
      // in another order, with keys lost, so such an animation is refused.
      const int64_t number = BinaryFrameNumber(f->FrameNumber);
      if (number > INT32_MAX || number < INT32_MIN)
        throw ESeqError("The frames span more than a binary SEQ file can number: frame " +
                        std::to_string(f->FrameNumber) + " would be written as " + std::to_string(number));
      Frames.push_back(TFrameRef{f, f->FrameNumber, number});
    }
  }

  // The keys of one track or group: at most one per binary frame number, the first in ascending
  // order that is a key; the count is written before them. KeyOf gives what holds a frame's key
  // (or nullptr), ValuesOf the values of that key, of which the first ValueCount are written.
  template <class TKeyOf, class TValuesOf>
  void WriteKeys(TChunkedOut& Out, size_t ValueCount, TKeyOf KeyOf, TValuesOf ValuesOf) {
    using TItem = std::remove_pointer_t<std::invoke_result_t<TKeyOf, const TFrameRef&>>;
    // The keys are gathered first because their count comes before them; one walk reads each
    // sample once.
    KeyBytes.clear();
    uint32_t count = 0;
    int64_t last = -1;
    for (const TFrameRef& f : Frames) {
      if (f.BinaryNumber <= last) continue;
      if (const TItem* item = KeyOf(f)) {
        const size_t at = KeyBytes.size();
        KeyBytes.resize(at + 4 + 4 * ValueCount);
        StoreKey(KeyBytes.data() + at, static_cast<uint32_t>(f.BinaryNumber), ValuesOf(*item), ValueCount);
        ++count;
        last = f.BinaryNumber;
      }
    }
    Progress.Frame = Frames.back().Number;  // the walk visits every frame
    Out.U32(count);
    Out.Mark(Progress.Group, -1, 4 + 4 * ValueCount);
    Out.Keys(KeyBytes, 4 + 4 * ValueCount);
  }

  // A joint's rotation keys: a column walk over its timeline, in frame order, with the rule of
  // WriteKeys (at most one key per binary frame number, the first).
  void WriteTrack(TChunkedOut& Out, int Joint, const TJointTimeline& Samples) {
    KeyBytes.clear();
    uint32_t count = 0;
    int64_t last = -1;
    for (int k = 0; k < Samples.Count(); ++k) {
      const TFrameRef& f = Frames[static_cast<size_t>(Samples.FramePosition(k))];
      if (f.BinaryNumber <= last || !Samples.HasRotation(k)) continue;
      const TQuaternion q = Samples.Rotation(k);
      const size_t at = KeyBytes.size();
      KeyBytes.resize(at + kTrackKeySize);
      StoreKey(KeyBytes.data() + at, static_cast<uint32_t>(f.BinaryNumber), std::array<double, 4>{q.w, q.x, q.y, q.z}, 4);
      ++count;
      last = f.BinaryNumber;
    }
    Progress.Frame = Frames.back().Number;  // the walk visits every frame
    Out.U32(count);
    Out.Mark(0, Joint, kTrackKeySize);
    Out.Keys(KeyBytes, kTrackKeySize);
  }

  void WriteEndGroups(TChunkedOut& Out) {
    const int32_t count = std::clamp(Anim.EndGroupCount, 0, kWrittenEndGroups);
    Out.U32(static_cast<uint32_t>(count));
    for (int g = 1; g <= count; ++g) {
      Progress.Group = g;
      Out.Mark(g, -1, 0);
      const TEndGroupFields& fields = kEndGroupFields[g - 1];
      Out.U32(static_cast<uint32_t>(4 * fields.ValueCount()));
      WriteKeys(
          Out, fields.ValueCount(), [&](const TFrameRef& f) { return f.Frame->*fields.Flag ? f.Frame : nullptr; },
          [&](const TSeqFrame& f) {
            std::array<float, 4> values{};
            for (size_t i = 0; i < fields.ValueCount(); ++i) values[i] = f.*fields.Values[i];
            return values;
          });
    }
  }

  // Figure at the origin with the identity rotation, one key each at frame 1. The animation's own
  // groups are left out.
  void WriteDefaultEndGroups(TChunkedOut& Out) {
    Progress.Frame = 1;
    Out.U32(kWrittenEndGroups);
    for (int g = 1; g <= kWrittenEndGroups; ++g) {
      Progress.Group = g;
      const size_t valueCount = kEndGroupFields[g - 1].ValueCount();
      Out.Mark(g, -1, 0);
      Out.U32(static_cast<uint32_t>(4 * valueCount));
      Out.U32(1);  // one key
      Out.Mark(g, -1, 4 + 4 * valueCount);
      Out.U32(1);  // at frame 1
      // 0 for a location; the identity, w first, for the rotation.
      const std::array<float, 4> values = {valueCount == 4 ? 1.0f : 0.0f, 0, 0, 0};
      for (size_t i = 0; i < valueCount; ++i) Out.U32(std::bit_cast<uint32_t>(values[i]));
    }
  }

 public:
  // Where the sink failed, when it did: the progress of the bytes it refused.
  TProgress FailedProgress() const {
    if (!SinkFailure) return Progress;
    const TFailurePlace& place = *SinkFailure;
    TProgress p;
    p.Group = place.Mark.Group;
    p.Joint = place.Mark.Joint >= 0 ? Anim.Joints().Name(place.Mark.Joint) : std::string();
    p.Frame = 0;
    if (place.BinaryFrame) {
      // The key's binary number names its frame: the first frame written under that number.
      const auto number = static_cast<int64_t>(static_cast<int32_t>(*place.BinaryFrame));
      const auto it = std::lower_bound(Frames.begin(), Frames.end(), number,
                                       [](const TFrameRef& f, int64_t n) { return f.BinaryNumber < n; });
      p.Frame = it != Frames.end() && it->BinaryNumber == number ? it->Number : number;
    }
    return p;
  }

 private:
  TSeqAnimation& Anim;
  std::vector<TFrameRef> Frames;
  std::vector<uint8_t> KeyBytes;
  std::optional<TFailurePlace> SinkFailure;
};

}  // namespace

bool TSeqAnimation::SaveBinaryToSink(TByteSink& Sink) {
  if (FrameCount() == 0) return false;
  TBinaryWriter writer(*this);
  try {
    writer.Write(Sink);
  } catch (const std::exception& e) {
    throw ESeqError(FailureText(e.what(), writer.FailedProgress()));
  }
  return true;
}

bool TSeqAnimation::SaveBinary(const std::string& FileName) {
  if (FrameCount() == 0) return false;
  TAtomicFile file(FileName);
  TBinaryWriter writer(*this);
  try {
    writer.Write(file);
    file.Commit();
  } catch (const std::exception& e) {
    throw ESeqError(FailureText(e.what(), writer.FailedProgress()));
  }
  return true;
}

}  // namespace kalivor
