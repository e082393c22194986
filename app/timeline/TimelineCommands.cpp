/*
 * Fills the timeline menu and runs its commands. Each handler gathers the input its edit needs (an
 * input box or the retime dialog), checks it, and passes the edit to Run. Run wraps the edit in
 * TExplainedEdit, whose refusal text lands in a string shared with Run. Run shows that text as a
 * warning when the document reports the edit not done. The actions are enabled only while an
 * animation is loaded; this is checked again on the document's AnimationReset and FileChanged
 * signals.
 */
#include "app/timeline/TimelineCommands.h"

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>

#include "app/dialogs/Dialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/timeline/RetimeDialog.h"
#include "model/NumberText.h"
#include "model/PlainText.h"
#include "model/SeqAnimation.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

namespace {

// Every typed answer is compared and parsed without its outer blanks.
std::string Typed(const QString& Text) { return TrimBlanks(Text.toStdString()); }

// "A:B" with blanks allowed around each number.
bool ReadRange(const QString& Text, int32_t& First, int32_t& Last) {
  const std::string text = Typed(Text);
  const size_t colon = text.find(':');
  return colon != std::string::npos && ParseInt32(TrimBlanks(text.substr(0, colon)), First) &&
         ParseInt32(TrimBlanks(text.substr(colon + 1)), Last);
}

// Hands a timeline edit to the document and keeps the reason of a refusal for the command: the
// document lets a refused edit go.
class TExplainedEdit final : public TSeqEdit {
 public:
  // The refusal string is shared because the document takes ownership of this wrapper and may drop
  // it on refusal, while Run still needs the text afterwards.
  TExplainedEdit(std::unique_ptr<TTimelineEdit> Edit, std::shared_ptr<std::string> Refusal)
      : Edit(std::move(Edit)), Refusal(std::move(Refusal)) {}
  // Only a failed Apply copies the inner edit's reason out.
  bool Apply(TSeqAnimation& Anim) override {
    if (Edit->Apply(Anim)) return true;
    *Refusal = Edit->Refusal();
    return false;
  }
  // Revert and Changed pass straight through to the wrapped edit.
  void Revert(TSeqAnimation& Anim) override { Edit->Revert(Anim); }
  bool Changed() const override { return Edit->Changed(); }

 private:
  std::unique_ptr<TTimelineEdit> Edit;
  std::shared_ptr<std::string> Refusal;
};

}  // namespace

TTimelineCommands::TTimelineCommands(TAnimationDocument& Document, TDialogs& Dialogs, QMenu& Menu,
                                     QWidget* DialogParent)
    : QObject(&Menu), Document(Document), Dialogs(Dialogs), Menu(Menu) {
  // Each action gets an object name, a caption and a slot on this object, and is appended to the
  // menu in call order.
  const auto action = [this](const char* Name, const QString& Caption, void (TTimelineCommands::*Handler)()) {
    QAction* a = this->Menu.addAction(Caption);
    a->setObjectName(Name);
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };
  mnuCrop = action("mnuCrop", "&Crop...", &TTimelineCommands::CropClick);
  mnuReverse = action("mnuReverse", "Re&verse", &TTimelineCommands::ReverseClick);
  mnuMirror = action("mnuMirror", "&Mirror Left and Right", &TTimelineCommands::MirrorClick);
  mnuRetime = action("mnuRetime", "Re&time...", &TTimelineCommands::RetimeClick);
  mnuKnitLoop = action("mnuKnitLoop", "&Knit Loop...", &TTimelineCommands::KnitLoopClick);
  mnuUnflip = action("mnuUnflip", "Make Rotations C&ontinuous", &TTimelineCommands::UnflipClick);
  mnuDropUntagged = action("mnuDropUntagged", "&Drop Untagged Joints...", &TTimelineCommands::DropUntaggedClick);
  // The retime dialog is created once and parented to DialogParent, not to this object.
  frmRetime = new TRetimeDialog(DialogParent);
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TTimelineCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::FileChanged, this, &TTimelineCommands::UpdateEnabled);
  // This first call sets the state before either document signal has fired.
  UpdateEnabled();
}

void TTimelineCommands::UpdateEnabled() {
  const bool loaded = Document.Anim().IsLoaded();
  for (QAction* a : {mnuCrop, mnuReverse, mnuMirror, mnuRetime, mnuKnitLoop, mnuUnflip, mnuDropUntagged})
    a->setEnabled(loaded);
}

// Changes is passed on to the document as the set of views it must refresh.
bool TTimelineCommands::Run(std::unique_ptr<TTimelineEdit> Edit, const QString& Text, int Changes) {
  const auto refusal = std::make_shared<std::string>();
  bool done = false;
  {
    // The busy cursor lasts only while the document runs the edit, so the warning is shown with
    // the normal cursor.
    const TBusyCursor busy(Dialogs);
    done = Document.Run(std::make_unique<TExplainedEdit>(std::move(Edit), refusal), Text, Changes);
  }
  if (!done) Dialogs.ShowMessage(Text + ": " + QString::fromStdString(*refusal), TMessageKind::Warning);
  return done;
}

void TTimelineCommands::CropClick() {
  const TSeqAnimation& anim = Document.Anim();
  const QString whole = QString("%1:%2").arg(anim.FirstFrameNumber()).arg(anim.LastFrameNumber());
  const QString answer = Dialogs.InputBox("Crop", "Keep the frames from:to", whole);
  // An answer equal to the full range, blanks aside, adds no undo step.
  if (Typed(answer) == Typed(whole)) return;
  int32_t first = 0, last = 0;
  if (!ReadRange(answer, first, last)) {
    Dialogs.ShowMessage("\"" + answer + "\" is not a range of frames such as " + whole + ".", TMessageKind::Warning);
    return;
  }
  Run(std::make_unique<TCropEdit>(first, last), QString("Crop to %1:%2").arg(first).arg(last),
      TAnimationDocument::kFramesChanged | TAnimationDocument::kValuesChanged);
}

void TTimelineCommands::ReverseClick() {
  Run(std::make_unique<TReverseEdit>(), "Reverse",
      TAnimationDocument::kFramesChanged | TAnimationDocument::kValuesChanged);
}

void TTimelineCommands::MirrorClick() {
  Run(std::make_unique<TMirrorEdit>(), "Mirror Left and Right",
      TAnimationDocument::kJointsChanged | TAnimationDocument::kValuesChanged);
}

void TTimelineCommands::RetimeClick() {
  frmRetime->Prepare(Document.Anim().FramesPerSecond);
  if (Dialogs.ShowModal(*frmRetime) != QDialog::Accepted) return;
  double speed = 1, rate = 0;
  if (!frmRetime->Read(speed, rate)) {
    Dialogs.ShowMessage("The speed or the number of frames per second must be a number above 0.",
                        TMessageKind::Warning);
    return;
  }
  // Read sets rate to 0 when speed was chosen, so rate > 0 picks the wording.
  const QString text =
      rate > 0 ? QString("Retime to %1 frames per second").arg(rate) : QString("Retime to speed %1").arg(speed);
  Run(std::make_unique<TRetimeEdit>(speed, rate), text,
      TAnimationDocument::kFramesChanged | TAnimationDocument::kValuesChanged);
}

void TTimelineCommands::KnitLoopClick() {
  const QString answer = Dialogs.InputBox("Knit Loop", "Frames to blend into the first pose", "5");
  int32_t frames = 0;
  // 0, negative numbers and non-numbers are refused before any edit is made.
  if (!ParseInt32(Typed(answer), frames) || frames < 1) {
    Dialogs.ShowMessage("\"" + answer + "\" is not a number of frames of 1 or more.", TMessageKind::Warning);
    return;
  }
  Run(std::make_unique<TKnitLoopEdit>(frames), QString("Knit Loop of %1 Frames").arg(frames),
      TAnimationDocument::kValuesChanged);
}

void TTimelineCommands::UnflipClick() {
  Run(std::make_unique<TUnflipEdit>(), "Make Rotations Continuous", TAnimationDocument::kValuesChanged);
}

void TTimelineCommands::DropUntaggedClick() {
  const QString answer = Dialogs.InputBox("Drop Untagged Joints", "Keep the joint tags 1 to (30 or 42)", "30");
  int32_t tags = 0;
  // Only the two tag counts 30 and 42 are accepted.
  if (!ParseInt32(Typed(answer), tags) || (tags != 30 && tags != 42)) {
    Dialogs.ShowMessage("\"" + answer + "\" is neither 30 nor 42.", TMessageKind::Warning);
    return;
  }
  Run(std::make_unique<TDropUntaggedEdit>(tags), QString("Drop Joints outside Tags 1-%1").arg(tags),
      TAnimationDocument::kJointsChanged | TAnimationDocument::kValuesChanged | TAnimationDocument::kSummaryChanged);
}

}  // namespace kalivor
