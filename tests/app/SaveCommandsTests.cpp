/*
 * Drives the main window's binary and text save commands end to end through scripted dialogs. Each
 * test plans file answers, confirmations or modal actions on Dialogs before it triggers a menu
 * action. The action takes those plans when it opens each dialog, and the test then checks
 * Dialogs.Shown, FileDialogs and Messages, the files in Dir, the file group box title and the
 * folder remembered for the next save. Text saving first runs the stretching dialog, whose factor,
 * walking flag and tag item decide what the writer outputs. Binary and text saves share one
 * remembered save folder.
 */
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "ViewerFixture.h"
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/StretchingDialog.h"
#include "app/widgets/RadioGroup.h"
#include "model/SeqAnimation.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor::test {
namespace {

using TSaveCommands = TViewerTest;

// Pelvis moving forward along z (0, 0.5, 1 metres) and a joint "hair" beyond the traditional tags.
std::string WriteDriftText(const std::string& Path) {
  // Two joints are written in the text format. The last pelvis column rises 0, 0.05, 0.1, which
  // the walking option is expected to remove. "hair" is kept or dropped depending on the tag item
  // chosen.
  WriteText(Path,
            "AWSQ Version=1 Limbs=2 Duration=100\n"
            "pelvis frames=3\n"
            "0 0 0 1 0 0 0 0\n50 0 0 1 0 0 0 0.05\n100 0 0 1 0 0 0 0.1\n"
            "hair frames=2\n"
            "0 0 0 1 0 0 0 0\n100 0 0 1 0 0 0 0\n");
  return Path;
}

// Accepts the stretching dialog after setting its fields.
TScriptedDialogs::TDialogAction AcceptStretching(QString Factor, bool Walking, int TagItem) {
  // Captures by value because the action runs later, when the stretching dialog is shown.
  // dynamic_cast on a reference throws std::bad_cast if a different dialog arrives, so the mistake
  // fails loudly.
  return [=](QDialog& d) {
    auto& s = dynamic_cast<TStretchingDialog&>(d);
    s.edFactor->setText(Factor);
    s.IsWalking->setChecked(Walking);
    s.rgTags->SetItemIndex(TagItem);
    s.btOk->click();
  };
}

TEST_F(TSaveCommands, SaveBinaryWritesTheFileAndRemembersNameAndFolder) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  std::filesystem::create_directory(Dir.Path() / "out");
  const std::string target = Dir.File("out/copy.seq");
  Dialogs.PlanFile(QString::fromStdString(target));
  w.Files->mnuSaveBinarySEQ->trigger();

  const TFileDialog& shown = Dialogs.FileDialogs.back();
  EXPECT_EQ(shown.Kind, TFileDialog::EKind::Save);
  EXPECT_EQ(shown.Title, "Save Lifeforms binary SEQ");
  EXPECT_EQ(shown.Filter, "SEQ Animation (*.seq)|*.seq");
  EXPECT_EQ(shown.DefaultExt, "seq");
  // The first save dialog opens in the opened file's folder, with a trailing slash, and proposes
  // the opened file's name.
  EXPECT_EQ(shown.InitialDir, QString::fromStdString(DirText() + "/"));
  EXPECT_EQ(shown.FileName, "wave.seq");
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("; ").toStdString();
  // After a successful save, the title names the new file.
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  copy.seq");

  TSeqAnimation saved;
  ASSERT_TRUE(saved.LoadFromFile(target));
  EXPECT_EQ(saved.FrameCount(), 3);
  EXPECT_EQ(saved.JointCount(), 3);
  EXPECT_EQ(saved.ModelName, "wave");

  // std::nullopt plans a cancel. The next dialog opens in the folder of the last save, written
  // without a slash, and proposes the saved name.
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(Dir.File("out")));
  EXPECT_EQ(Dialogs.FileDialogs.back().FileName, "copy.seq");
  Stop();
  // After Stop, the ini file holds SaveDir set to the out folder, so the folder outlasts the run.
  EXPECT_NE(ReadIni().find("SaveDir=" + Dir.File("out") + "\n"), std::string::npos) << ReadIni();
}

TEST_F(TSaveCommands, CancelledSaveBinaryWritesNothingAndStillRefreshes) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  // A cancelled save leaves only the source file on disk, keeps the title, and does not change the
  // remembered folder.
  EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"wave.seq"});
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(DirText() + "/"));
}

TEST_F(TSaveCommands, IncompleteEndGroupsAreAddedOnlyWhenTheUserSaysYes) {
  TMainWindow& w = Start();
  // The file declares 2 end groups and carries groups 1 and 2. The save asks whether to add the
  // missing ones: yes gives 4, and no leaves 2.
  OpenFile(WriteBytesFile(Dir.File("two.seq"), TSeqBytes()
                                                   .Start(1, 1, "m", "pelvis")
                                                   .Track("pelvis", {{1, 1, 0, 0, 0}})
                                                   .U32(2)
                                                   .Group(1, {{1, {0.5f}}})
                                                   .Group(2, {{1, {0.25f}}})
                                                   .Data()));
  // The no run comes after the yes run and still gets the question. Adding groups on yes therefore
  // must not change the loaded animation.
  for (const bool yes : {true, false}) {
    const std::string target = Dir.File(yes ? "yes.seq" : "no.seq");
    Dialogs.PlanFile(QString::fromStdString(target));
    Dialogs.PlanConfirm(yes);
    w.Files->mnuSaveBinarySEQ->trigger();
    EXPECT_EQ(Dialogs.Shown.last(), "yes/no: The end groups are incomplete: do you wish to add them?");
    TSeqAnimation saved;
    ASSERT_TRUE(saved.LoadFromFile(target));
    EXPECT_EQ(saved.EndGroupCount, yes ? 4 : 2);
  }
}

TEST_F(TSaveCommands, SaveBinaryWithoutFramesSaysThereIsNothingToSave) {
  TMainWindow& w = Start();
  // The file has zero frames. Messages is cleared so only what the save reports is counted.
  OpenFile(WriteBytesFile(Dir.File("empty.seq"), TSeqBytes().Start(0, 1).Track("pelvis", {}).U32(0).Data()));
  Dialogs.Messages.clear();
  std::filesystem::create_directory(Dir.Path() / "out");
  Dialogs.PlanFile(QString::fromStdString(Dir.File("out/none.seq")));
  w.Files->mnuSaveBinarySEQ->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"There is nothing to save: the animation has no frames."}));
  // The file dialog is still shown, so its folder is remembered, but nothing is written and the
  // title keeps the opened file.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out/none.seq")));
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  empty.seq");
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(Dir.File("out")));
}

TEST_F(TSaveCommands, FailedSavesAreReportedWithTheErrorsMessage) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  const std::string target = Dir.File("missing/copy.seq");

  Dialogs.PlanFile(QString::fromStdString(target));
  w.Files->mnuSaveBinarySEQ->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  // Writing into a folder that does not exist fails, and the message has to name the full target
  // path.
  EXPECT_TRUE(Dialogs.Messages[0].contains(QString::fromStdString(target))) << Dialogs.Messages[0].toStdString();
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");

  // A text save needs the stretching dialog accepted first. Otherwise no file dialog would be
  // shown.
  Dialogs.PlanModal(AcceptStretching("1", false, 1));
  Dialogs.PlanFile(QString::fromStdString(target));
  w.Files->mnuSaveTextSEQ->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 2);
  EXPECT_FALSE(Dialogs.Messages[1].isEmpty());
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");

  // The folder is remembered all the same.
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  // Even after two failed saves, the next dialog starts in the folder that was chosen.
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(Dir.File("missing")));
}

TEST_F(TSaveCommands, SaveTextAsksForTheFactorFirstAndWritesACopy) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));

  // Cancelling the stretching dialog never shows the save dialog.
  Dialogs.PlanModal([](QDialog& d) { dynamic_cast<TStretchingDialog&>(d).btCancel->click(); });
  w.Files->mnuSaveTextSEQ->trigger();
  // Shown holds only the earlier open and the modal dialog, with no save entry.
  EXPECT_EQ(Dialogs.Shown, QStringList({"open: ", "modal: StretchingDialog"}));

  Dialogs.PlanModal(AcceptStretching("1.0", false, 1));
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveTextSEQ->trigger();
  EXPECT_EQ(Dialogs.Shown.last(), "save: Save Tarvel TEXT SEQ");
  EXPECT_EQ(Dialogs.FileDialogs.back().DefaultExt, "seq");
  EXPECT_EQ(Dialogs.FileDialogs.back().FileName, "walk.seq");
  // Cancelling the file dialog leaves only the source file on disk.
  EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"walk.seq"});

  Dialogs.PlanModal(AcceptStretching("2", false, 1));
  Dialogs.PlanFile(QString::fromStdString(Dir.File("slow.seq")));
  w.Files->mnuSaveTextSEQ->trigger();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("; ").toStdString();
  // A factor of 2 doubles Duration from 100 to 200. Thirty-seven characters is exactly that header
  // plus "\r\n".
  EXPECT_EQ(ReadText(Dir.File("slow.seq")).substr(0, 37), "AWSQ Version=1 Limbs=2 Duration=200\r\n");
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  slow.seq");
  // The animation shown is unchanged.
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"0", "50", "100"}));
}

TEST_F(TSaveCommands, TagRangeAndWalkingReachTheWriter) {
  TMainWindow& w = Start();
  OpenFile(WriteDriftText(Dir.File("drift.seq")));
  struct TCase {
    int TagItem;
    bool Walking;
    bool HasHair;
    bool HasDrift;
  };
  // Items 0 and 2 keep "hair", while items 1 and -1 drop it. This matches TagLimit giving -1, 42,
  // 30 and 30 for those items in the last test. The drift value " -0.0500" is written only when
  // walking is off.
  const TCase cases[] = {{-1, false, false, true}, {0, false, true, true}, {2, true, true, false}, {1, true, false, false}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string target = Dir.File("out" + std::to_string(n++) + ".seq");
    Dialogs.PlanModal(AcceptStretching("1", c.Walking, c.TagItem));
    Dialogs.PlanFile(QString::fromStdString(target));
    w.Files->mnuSaveTextSEQ->trigger();
    const std::string text = ReadText(target);
    EXPECT_EQ(text.find("hair frames=") != std::string::npos, c.HasHair) << c.TagItem << "\n" << text;
    EXPECT_EQ(text.find(" -0.0500\r\n") != std::string::npos, c.HasDrift) << c.Walking << "\n" << text;
  }
}

TEST_F(TSaveCommands, StretchingFactorIsValidatedOnAccept) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  Dialogs.PlanModal([&](QDialog& d) {
    auto& s = dynamic_cast<TStretchingDialog&>(d);
    // Seven texts are rejected: one below 0.1, a comma decimal, inf, nan, hexadecimal, empty and
    // negative. Each rejection adds one message and leaves the dialog open.
    for (const char* bad : {"0.09", "1,5", "inf", "nan", "0x1", "", "-2"}) {
      s.edFactor->setText(bad);
      s.btOk->click();
      EXPECT_NE(d.result(), QDialog::Accepted) << bad;
    }
    // The surrounding spaces are accepted, and 0.1 itself is within range, so the lower bound is
    // inclusive.
    s.edFactor->setText(" 0.1 ");
    s.btOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveTextSEQ->trigger();
  // Exactly seven messages appear, one per rejected text. The accepted factor then leads on to the
  // save dialog.
  EXPECT_EQ(Dialogs.Messages, QStringList(7, "Not a valid number or out of range!"));
  EXPECT_EQ(Dialogs.Shown.last(), "save: Save Tarvel TEXT SEQ");
}

TEST_F(TSaveCommands, EscapeAcceptsTheStretchingDialogLikeEnter) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  Dialogs.PlanModal([&](QDialog& d) {
    auto& s = dynamic_cast<TStretchingDialog&>(d);
    s.edFactor->setText("abc");
    // Escape goes through the same validation as OK. "abc" is refused with the message, and 0.5 is
    // accepted, which halves Duration from 100 to 50.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_NE(d.result(), QDialog::Accepted);
    s.edFactor->setText("0.5");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  Dialogs.PlanFile(QString::fromStdString(Dir.File("fast.seq")));
  w.Files->mnuSaveTextSEQ->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"Not a valid number or out of range!"}));
  EXPECT_EQ(ReadText(Dir.File("fast.seq")).substr(0, 36), "AWSQ Version=1 Limbs=2 Duration=50\r\n");
}

TEST_F(TSaveCommands, StretchingDialogKeepsItsFieldsForTheRun) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  // The dialog is a member of Files and is built once, with a factor of "1.0", tag item 1 and
  // walking off.
  EXPECT_EQ(w.Files->StretchingDialog->edFactor->text(), "1.0");
  EXPECT_EQ(w.Files->StretchingDialog->rgTags->ItemIndex(), 1);
  EXPECT_FALSE(w.Files->StretchingDialog->IsWalking->isChecked());
  Dialogs.PlanModal(AcceptStretching("2.5", true, 2));
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveTextSEQ->trigger();
  // The previous run was accepted and its file dialog cancelled. The fields still hold 2.5,
  // walking and item 2, because the dialog is reused for the whole run.
  Dialogs.PlanModal([&](QDialog& d) {
    auto& s = dynamic_cast<TStretchingDialog&>(d);
    EXPECT_EQ(s.edFactor->text(), "2.5");
    EXPECT_TRUE(s.IsWalking->isChecked());
    EXPECT_EQ(s.rgTags->ItemIndex(), 2);
    s.btCancel->click();
  });
  w.Files->mnuSaveTextSEQ->trigger();
}

TEST(Stretching, TagLimitByChosenItem) {
  TScriptedDialogs dialogs;
  TStretchingDialog dialog(dialogs, nullptr);
  // Items 0, 1 and 2 give limits of -1, 30 and 42. Setting -1 reads back as -1, yet its limit is
  // 30, the same as item 1.
  const std::pair<int, int32_t> cases[] = {{0, -1}, {1, 30}, {2, 42}, {-1, 30}};
  for (const auto& [item, limit] : cases) {
    dialog.rgTags->SetItemIndex(item);
    EXPECT_EQ(dialog.rgTags->ItemIndex(), item);
    EXPECT_EQ(dialog.TagLimit(), limit) << item;
  }
}

}  // namespace
}  // namespace kalivor::test
