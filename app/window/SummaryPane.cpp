#include "app/window/SummaryPane.h"

#include <QString>

#include <utility>

#include "app/document/AnimationDocument.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"
#include "app/window/InspectorControls.h"
#include "model/CodePage.h"
#include "model/PlainText.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// Everything the name labels may take: the group box less their left margin and the same on the
// right.
constexpr int kSummaryTextWidth = 177 - 2 * 16;

// Names are stored in a code page and are converted to UTF-8 before QString takes them.
QString NameText(const std::string& Bytes) { return QString::fromStdString(CodePageToUtf8(Bytes)); }

}  // namespace

TSummaryPane::TSummaryPane(const TAnimationDocument& Document, QWidget& Inspector) : Document(Document) {
  grpFile = MakeGroupBox(&Inspector, "grpFile", 16, 8, 177, 169);
  // Pairs of member pointer and object name, so that one loop creates and places every label in
  // order.
  const std::pair<TCaptionLabel**, const char*> labels[] = {{&lblModel, "lblModel"}, {&lblRoot, "lblRoot"},
                                                            {&lblHeader, "lblHeader"}, {&lblJointCount, "lblJointCount"},
                                                            {&lblFrameCount, "lblFrameCount"}, {&lblKeyFrameCount, "lblKeyFrameCount"}};
  int top = 24;
  for (const auto& [label, name] : labels) {
    *label = MakeLabel(grpFile, name, true, FormFont());
    (*label)->move(16, top);
    (*label)->SetMaximumTextWidth(kSummaryTextWidth);
    // Labels sit 24 pixels apart, with tops at 24, 48, up to 144, inside the 169-pixel-high box.
    top += 24;
  }
  lblSEQType = MakeLabel(&Inspector, "lblSEQType", true, SizedFont(12, true));
  lblSEQType->SetCaption("         ");
  lblSEQType->setGeometry(424, 8, 46, 20);
  // The right edge is 424 + 46 = 470. It is kept so that Update can right-align the label after
  // its caption resizes it.
  SeqTypeRight = lblSEQType->x() + lblSEQType->width();
}

void TSummaryPane::Update() {
  const TSeqAnimation& anim = Document.Anim();
  if (anim.IsLoaded()) {
    grpFile->SetCaption("File:  " + Document.FileName());
    lblModel->SetCaption("Model:  " + NameText(anim.ModelName));
    lblRoot->SetCaption("Root:  " + NameText(anim.RootName));
    lblHeader->SetCaption("Header:  " + QString::fromStdString(HexText(anim.HeaderText())));
    lblJointCount->SetCaption("Total Joints:  " + QString::number(anim.JointCount()));
    // Total Frames shows the last frame number, while Key Frames shows how many frames are stored.
    lblFrameCount->SetCaption("Total Frames:  " + QString::number(anim.LastFrameNumber()));
    lblKeyFrameCount->SetCaption("Key Frames:  " + QString::number(anim.FrameCount()));
    // The kind of the file last opened or saved.
    const uint8_t kind = Document.FileKind();
    // Kind 1 shows BINARY and kind 2 shows TEXT; any other value leaves the label empty.
    lblSEQType->SetCaption(kind == 1 ? "BINARY" : kind == 2 ? "TEXT" : "");
  } else {
    // Without a loaded animation, every caption falls back to its placeholder and the kind label
    // is cleared.
    grpFile->SetCaption("File:  <none>");
    lblModel->SetCaption("Model: <none>");
    lblRoot->SetCaption("Root:  <none>");
    lblHeader->SetCaption("Header:  <none>");
    lblJointCount->SetCaption("Total Joints:  <none>");
    lblFrameCount->SetCaption("Total Frames:  <none>");
    lblKeyFrameCount->SetCaption("Key Frames:  <none>");
    lblSEQType->SetCaption("");
  }
  // The kind label sizes itself to its text and stays right-aligned on its designed right edge.
  lblSEQType->move(SeqTypeRight - lblSEQType->width(), lblSEQType->y());
}

}  // namespace kalivor
