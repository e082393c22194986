/*
 * Checks how TSeqAnimation::LoadFromFile chooses between its binary and text readers. A file the
 * binary reader accepts loads with FileKind 1. Otherwise the text reader runs, and a success gives
 * FileKind 2. When both readers fail, the thrown ESeqError carries the text reader's message and
 * the animation is left empty, even after an earlier good load. A missing file instead reports an
 * access error that names the path. The last test checks that both readers record the other
 * spellings of one joint in MergedSpellings, that Assign copies them and that Clear forgets them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

// Expected message for content that the text reader rejects at its header, here shared by plain
// text, a cut binary file and two stray bytes.
const char kNotAwsq[] = "This is not a valid text SEQ file: AWSQ";

// One joint with keys at times 0 and 33, with CRLF line ends; the loader test reads these times
// back unchanged, at 1000 frames per second.
const char kTextSeq[] =
    "AWSQ Version=1 Limbs=1 Duration=33\r\n"
    "pelvis frames=2\r\n"
    "0 0 0 1 0 0 0 0\r\n"
    "33 0 0 1 0 0 0 0\r\n";

// A binary file of one joint "pelvis" with one key at frame 1, an empty model name, root
// "pelvis" and four end groups with one key each at frame 1 (big-endian throughout).
std::vector<uint8_t> SmallBinarySeq() {
  std::vector<uint8_t> b = {0x7F, 0x7F, 0x7F, 0x79, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00};
  const std::vector<uint8_t> pelvis = {0x00, 0x07, 'p', 'e', 'l', 'v', 'i', 's', 0x00};
  b.insert(b.end(), pelvis.begin(), pelvis.end());  // root name
  b.insert(b.end(), pelvis.begin(), pelvis.end());  // track name
  const std::vector<uint8_t> track = {0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0, 0, 1, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), track.begin(), track.end());
  const std::vector<uint8_t> groupCount = {0, 0, 0, 4};
  b.insert(b.end(), groupCount.begin(), groupCount.end());
  const std::vector<uint8_t> locationGroup = {0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  for (int g = 0; g < 3; ++g) b.insert(b.end(), locationGroup.begin(), locationGroup.end());
  const std::vector<uint8_t> rotationGroup = {0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0, 0, 1, 0x3F, 0x80, 0, 0,
                                              0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), rotationGroup.begin(), rotationGroup.end());
  return b;
}

// The state each failed load must leave behind, whatever the animation held before.
void ExpectEmpty(const TSeqAnimation& Anim) {
  EXPECT_EQ(Anim.FileKind, 0);
  EXPECT_FALSE(Anim.IsLoaded());
  EXPECT_EQ(Anim.FrameCount(), 0);
  EXPECT_EQ(Anim.JointCount(), 0);
  EXPECT_EQ(Anim.ModelName, "");
  EXPECT_EQ(Anim.RootName, "");
}

// Gives the ESeqError message, or an empty string when the load does not throw; any other
// exception escapes and fails the test.
std::string LoadError(TSeqAnimation& Anim, const std::string& FileName) {
  try {
    Anim.LoadFromFile(FileName);
  } catch (const ESeqError& e) {
    return e.what();
  }
  return "";
}

// Each test gets a fresh temporary directory and a fresh animation.
class SeqLoader : public testing::Test {
 protected:
  test::TTempDir Dir;
  TSeqAnimation Anim;
};

TEST_F(SeqLoader, ReadsABinaryFileAsBinary) {
  const std::string file = Dir.File("small.seq");
  test::WriteBytes(file, SmallBinarySeq());
  ASSERT_TRUE(Anim.LoadFromFile(file));
  EXPECT_EQ(Anim.FileKind, 1);
  EXPECT_EQ(Anim.RootName, "pelvis");
  EXPECT_EQ(Anim.EndGroupCount, 4);
  ASSERT_TRUE(Anim.FindFrameJoint(1, "pelvis").has_value());
}

TEST_F(SeqLoader, ReadsATextFileAfterTheBinaryAttemptFails) {
  const std::string file = Dir.File("walk.seq");
  test::WriteText(file, kTextSeq);
  ASSERT_TRUE(Anim.LoadFromFile(file));
  EXPECT_EQ(Anim.FileKind, 2);
  // The text reader's model name is the file name passed in, not a value taken from the header.
  EXPECT_EQ(Anim.ModelName, "walk.seq");
  EXPECT_EQ(Anim.FramesPerSecond, 1000.0);
  // The times stay as in the file: rebasing is the caller's business.
  EXPECT_EQ(Anim.FirstFrameNumber(), 0);
  EXPECT_EQ(Anim.LastFrameNumber(), 33);
  // Nothing of the binary attempt survives.
  EXPECT_EQ(Anim.HeaderText(), std::string("\x7F\x7F\x7F\x79", 4));
  EXPECT_EQ(Anim.EndGroupCount, 4);
}

TEST_F(SeqLoader, DamagedBinaryFileReportsTheTextReadersMessage) {
  std::vector<uint8_t> bytes = SmallBinarySeq();
  // Cut inside the joint track: the header passes, the rest does not.
  bytes.resize(30);
  const std::string file = Dir.File("damaged.seq");
  test::WriteBytes(file, bytes);
  // The binary reader fails first, but the reported message is the one from the text reader, which
  // ran last.
  EXPECT_EQ(LoadError(Anim, file), kNotAwsq);
  ExpectEmpty(Anim);
}

TEST_F(SeqLoader, FileNeitherReaderAcceptsLeavesTheAnimationEmpty) {
  const struct {
    const char* Content;
    const char* Message;
  } cases[] = {
      {"hello\r\n", kNotAwsq},
      {"", "This is not a valid text SEQ file: empty header"},
      {"AWSQ Version=1 Limbs=1 Duration=0\r\n", "This is not a valid text SEQ file: no frames"},
      {"AWSQ Version=1 Limbs=0 Duration=0\r\n", "This is not a valid SEQ file: Limbs"},
      {"\x7F\x7F", kNotAwsq},
  };
  // Every case rewrites the same file and reuses one animation, so each failure must also clear
  // what the case before it left.
  for (const auto& c : cases) {
    const std::string file = Dir.File("bad.seq");
    test::WriteText(file, c.Content);
    EXPECT_EQ(LoadError(Anim, file), c.Message) << c.Content;
    ExpectEmpty(Anim);
  }
}

// A failed load must empty the animation whether the previous good load was a text file or a
// binary one.
TEST_F(SeqLoader, BadFileAfterAGoodOneClearsTheAnimation) {
  const std::string good = Dir.File("good.seq");
  test::WriteText(good, kTextSeq);
  const std::string bad = Dir.File("bad.seq");
  test::WriteText(bad, "hello\r\n");

  ASSERT_TRUE(Anim.LoadFromFile(good));
  EXPECT_EQ(LoadError(Anim, bad), kNotAwsq);
  ExpectEmpty(Anim);

  const std::string binary = Dir.File("small.seq");
  test::WriteBytes(binary, SmallBinarySeq());
  ASSERT_TRUE(Anim.LoadFromFile(binary));
  EXPECT_EQ(LoadError(Anim, bad), kNotAwsq);
  ExpectEmpty(Anim);
}

TEST_F(SeqLoader, MissingFileReportsTheFileAccessError) {
  const std::string good = Dir.File("good.seq");
  test::WriteText(good, kTextSeq);
  ASSERT_TRUE(Anim.LoadFromFile(good));

  const std::string missing = Dir.File("missing.seq");
  const std::string message = LoadError(Anim, missing);
  // The access error must name the path, and it must not be mistaken for a format complaint.
  EXPECT_NE(message.find(missing), std::string::npos) << message;
  EXPECT_EQ(message.find("This is not a valid SEQ file!"), std::string::npos) << message;
  ExpectEmpty(Anim);
}

// Both readers note the spellings that they read as one joint; Clear forgets them, Assign copies.
TEST(SeqReaders, NoteTheSpellingsTheyMerged) {
  using TPairs = std::vector<std::pair<std::string, std::string>>;
  struct TCase {
    const char* Name;
    std::string Data;
    TPairs Merged;
  };
  // Builds a binary file with one frame and one track per name, each keyed at frame 1, followed by
  // a zero word, and returns it as a string for WriteText.
  const auto binary = [](std::initializer_list<const char*> Tracks) {
    test::TSeqBytes bytes;
    bytes.Start(1, static_cast<uint16_t>(Tracks.size()));
    for (const char* t : Tracks) bytes.Track(t, {{1, 1, 0, 0, 0}});
    bytes.U32(0);
    return std::string(bytes.Data().begin(), bytes.Data().end());
  };
  // In the second case the first spelling, Head, is paired with each later distinct spelling once:
  // HEAD, then head. The repeated HEAD adds no pair.
  const TCase cases[] = {
      {"binary, one spelling each", binary({"head", "neck"}), {}},
      {"binary, three spellings of one joint, one twice", binary({"Head", "HEAD", "neck", "head", "HEAD"}),
       {{"Head", "HEAD"}, {"Head", "head"}}},
      {"text, one spelling each", "AWSQ Version=1 Limbs=2 Duration=1\nhead frames=2\n0 0 0 1 0 0 0 0\n1 0 0 1 0 0 0 0\n",
       {}},
      {"text, a second block spelt otherwise",
       "AWSQ Version=1 Limbs=2 Duration=1\npelvis frames=2\n0 0 0 1 0 0 0 0\n1 0 0 1 0 0 0 0\n"
       "Pelvis frames=2\n2 0 0 1 0 0 0 0\n3 0 0 1 0 0 0 0\n",
       {{"pelvis", "Pelvis"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir dir;
    // Binary data also goes through WriteText, so LoadFromFile must pick the reader by the
    // content, not by the name.
    test::WriteText(dir.File("a.seq"), c.Data);
    TSeqAnimation anim;
    ASSERT_TRUE(anim.LoadFromFile(dir.File("a.seq")));
    EXPECT_EQ(anim.MergedSpellings, c.Merged);
    TSeqAnimation copy;
    copy.Assign(anim);
    EXPECT_EQ(copy.MergedSpellings, c.Merged);
    anim.Clear();
    EXPECT_TRUE(anim.MergedSpellings.empty());
  }
}

}  // namespace
}  // namespace kalivor
