// The question before unsaved changes are lost, on its own: which save it runs, and what each
// answer lets happen.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScriptedDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/window/UnsavedChangesGuard.h"
#include "model/EditInverses.h"
#include "model/SeqAnimation.h"
#include "support/SampleEdit.h"

namespace kalivor::test {
namespace {

// An animation of Kind (1 binary, 2 text) read from Path (empty: never saved), changed when Edited.
void Open(TAnimationDocument& Document, uint8_t Kind, const QString& Path, bool Edited) {
  // Filling the animation between BeginLoad and EndLoad(Path) leaves it counted as unchanged: the
  // "nothing unsaved" case expects no question, so only the Run below makes the document edited.
  Document.BeginLoad();
  TSeqAnimation& anim = Document.Anim();
  anim.FileKind = Kind;
  anim.RootName = "pelvis";
  anim.FindOrAddJoint("pelvis").SetHasRotation(true);
  ChangeSample(anim, Kind == 1 ? 1 : 0, "pelvis", [](TSeqJoint& Pelvis) { Pelvis.SetHasRotation(true); });
  Document.EndLoad(Path);
  if (Edited) {
    // A single edit through Run, renaming the root to "hips", marks the document changed.
    // ASSERT_TRUE in this void helper returns from Open only, and the calling test then goes on.
    ASSERT_TRUE(Document.Run(std::make_unique<TRenameRootEdit>("hips"), "Rename Root Joint",
                             TAnimationDocument::kSummaryChanged));
  }
}

// Kind, Path and Edited set up the document as Open takes them. Choice is the scripted answer to
// the question. SaveWrites is what the save callback returns.
struct TGuardCase {
  const char* Name;
  uint8_t Kind;
  const char* Path;
  bool Edited;
  TSaveChoice Choice;
  bool SaveWrites;
  // What the guard answers, the kind of the save it ran (0: none) and the question (empty: none).
  bool MayDiscard;
  uint8_t SavedKind;
  const char* Question;
};

// The question names the file by its file name alone, and "The animation" when the path is empty.
// In the Save cases SavedKind equals Kind, so the save runs in the file's own kind. A save that
// returns false leaves MayDiscard false.
const TGuardCase kGuardCases[] = {
    {"nothing unsaved", 1, "/tmp/wave.seq", false, TSaveChoice::Cancel, false, true, 0, ""},
    {"save a binary file", 1, "/tmp/wave.seq", true, TSaveChoice::Save, true, true, 1,
     "wave.seq has unsaved changes. Save them before opening walk.seq?"},
    {"save a text file", 2, "/tmp/walk.seq", true, TSaveChoice::Save, true, true, 2,
     "walk.seq has unsaved changes. Save them before opening walk.seq?"},
    {"a save that writes nothing keeps the changes", 2, "/tmp/walk.seq", true, TSaveChoice::Save, false, false, 2,
     "walk.seq has unsaved changes. Save them before opening walk.seq?"},
    {"discard", 1, "/tmp/wave.seq", true, TSaveChoice::Discard, true, true, 0,
     "wave.seq has unsaved changes. Save them before opening walk.seq?"},
    {"cancel", 1, "/tmp/wave.seq", true, TSaveChoice::Cancel, true, false, 0,
     "wave.seq has unsaved changes. Save them before opening walk.seq?"},
    {"never saved", 1, "", true, TSaveChoice::Cancel, true, false, 0,
     "The animation has unsaved changes. Save them before opening walk.seq?"},
};

TEST(UnsavedChangesGuard, AsksOnlyAboutChangesAndSavesInTheKindOfTheFile) {
  for (const TGuardCase& c : kGuardCases) {
    SCOPED_TRACE(c.Name);
    TAnimationDocument document;
    Open(document, c.Kind, c.Path, c.Edited);
    TScriptedDialogs dialogs;
    // An answer is planned only for an edited document. If an edited document is never asked, the
    // planned answer is left unused and ExpectAllAnswersUsed fails.
    if (c.Edited) dialogs.PlanSaveChoice(c.Choice);
    std::vector<uint8_t> saves;
    // The save callback records the kind it was asked for and reports SaveWrites as whether
    // anything was written.
    const TUnsavedChangesGuard guard(document, dialogs, [&](uint8_t Kind) {
      saves.push_back(Kind);
      return c.SaveWrites;
    });

    EXPECT_EQ(guard.MayDiscardChanges("opening walk.seq"), c.MayDiscard);
    EXPECT_EQ(saves, c.SavedKind ? std::vector<uint8_t>{c.SavedKind} : std::vector<uint8_t>{});
    // Shown holds one entry per dialog, made of its kind prefix and its text. An empty Question
    // means no dialog at all.
    EXPECT_EQ(dialogs.Shown, *c.Question ? QStringList({QString("save/discard/cancel: ") + c.Question})
                                         : QStringList());
    dialogs.ExpectAllAnswersUsed();
  }
}

}  // namespace
}  // namespace kalivor::test
