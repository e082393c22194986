// Opening a file (the Open command, the start-up request, a dropped file) and the summary pane.

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>

#include <exception>

#include "app/Data1.h"
#include "model/PlainText.h"
#include "model/qzCodePage.h"
#include "app/qzControls.h"
#include "app/qzDialogs.h"
#include "app/untMain.h"
#include "model/qzSeq.h"

namespace kalivor {

namespace {

QString NameText(const std::string& Bytes) { return QString::fromStdString(CodePageToUtf8(Bytes)); }

}  // namespace

// Sets up the shared open dialog with the SEQ filter, the last folder and the current name; on
// acceptance it remembers the chosen folder and loads the file. UpdateJointPane runs whether or
// not a file was chosen.
void TfrmMain::mnuOpenClick() {
  TqzFileDialog& dialog = DataModule1->OpenDialog1;
  dialog.Filter = kSeqAnimationFilter;
  dialog.InitialDir = OpenDir;
  dialog.FileName = CurrentFileName;
  if (Dialogs.ExecuteFileDialog(dialog)) {
    OpenDir = FolderOf(dialog.FileName);
    LoadSeqFile(dialog.FileName);
  }
  // The dialog comes from DataModule1 and is shared, so its filter is cleared after either outcome
  // and later uses do not inherit it.
  dialog.Filter.clear();
  UpdateJointPane();
}

// Only the first argument is opened and any others are ignored; with no arguments nothing happens.
void TfrmMain::WMUserOpen() {
  if (!Arguments.isEmpty()) LoadSeqFile(Arguments.first());
}

void TfrmMain::LoadSeqFile(const QString& FileName) {
  // A path that is not an existing regular file, such as a folder or a missing name, returns
  // before the lists are cleared, so the current display stays as it was.
  if (!QFileInfo(FileName).isFile()) return;
  ClearList(ListBox1);
  ClearList(ListBox2);

  try {
    Anim->LoadFromFile(FileSystemName(FileName));
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(QString::fromStdString(e.what()));
  }

  if (Anim->IsLoaded()) {
    const int32_t first = Anim->FirstFrameNumber();
    // Binary files (kind 1) are brought to a first frame of 1 and text files (kind 2) to 0. For
    // example, a binary file starting at frame 5 shows "from 5 to 1" before it is rebased.
    if (Anim->FileKind == 1 && first != 1) {
      Dialogs.ShowMessage(QString("Correcting binary Frame offset from %1 to 1...").arg(first));
      Anim->RebaseFrameNumbers();
    } else if (Anim->FileKind == 2 && first != 0) {
      Dialogs.ShowMessage(QString("Correcting text Frame offset from %1 to 0...").arg(first));
      Anim->RebaseFrameNumbers();
    }
    OpenDir = FolderOf(FileName);
    CurrentFileName = QFileInfo(FileName).fileName();

    {
      // Rows are added while the guard is in scope; row 0 is then selected and the click handler
      // is called once explicitly.
      const TSelectionGuard guard(*this);
      for (int i = 0; i < Anim->JointCount(); ++i) ListBox1->addItem(NameText(Anim->JointName(i)));
    }
    if (Anim->JointCount() > 0) SelectRow(ListBox1, 0);
    // Called even when there are no joints, so the joint pane is refreshed for an empty list too.
    ListBox1Click();

    {
      const TSelectionGuard guard(*this);
      for (int i = 0; i < Anim->FrameCount(); ++i) ListBox2->addItem(QString::number(Anim->FrameNumber(i)));
    }
    if (Anim->FrameCount() > 0) SelectRow(ListBox2, 0);
    ListBox2Click();
  } else {
    // After a failed load the name, frame and joint are reset, so the summary and panes show
    // nothing loaded.
    CurrentFileName.clear();
    CurrentFrame = 0;
    CurrentJoint = "<none>";
  }
  UpdateSummary();
}

// Total Frames is the last frame number and Key Frames is the count of stored frames. For example,
// frames 0, 10 and 30 give "Total Frames:  30" and "Key Frames:  3". A kind other than 1 or 2
// leaves the type label blank.
void TfrmMain::UpdateSummary() {
  const bool loaded = Anim->IsLoaded();
  if (loaded) {
    GroupBox3->setTitle("File:  " + CurrentFileName);
    Label5->SetCaption("Model:  " + NameText(Anim->ModelName));
    Label6->SetCaption("Root:  " + NameText(Anim->RootName));
    Label1->SetCaption("Header:  " + QString::fromStdString(HexText(Anim->HeaderText())));
    Label2->SetCaption("Total Joints:  " + QString::number(Anim->JointCount()));
    Label3->SetCaption("Total Frames:  " + QString::number(Anim->LastFrameNumber()));
    Label4->SetCaption("Key Frames:  " + QString::number(Anim->FrameCount()));
    lblSEQType->SetCaption(Anim->FileKind == 1 ? "BINARY" : Anim->FileKind == 2 ? "TEXT" : "");
  } else {
    GroupBox3->setTitle("File:  <none>");
    Label5->SetCaption("Model: <none>");
    Label6->SetCaption("Root:  <none>");
    Label1->SetCaption("Header:  <none>");
    Label2->SetCaption("Total Joints:  <none>");
    Label3->SetCaption("Total Frames:  <none>");
    Label4->SetCaption("Key Frames:  <none>");
    lblSEQType->SetCaption("");
  }
  // The save commands and the whole Edit menu are enabled only while an animation is loaded.
  mnuSaveBinarySEQ->setEnabled(loaded);
  mnuSaveTextSEQ->setEnabled(loaded);
  mnuEdit->menuAction()->setEnabled(loaded);

  // The kind label sizes itself to its text and stays right-aligned on its designed right edge.
  lblSEQType->move(SeqTypeRight - lblSEQType->width(), lblSEQType->y());
}

}  // namespace kalivor
