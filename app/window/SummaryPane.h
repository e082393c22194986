#pragma once

// The inspector's summary pane: the file's name in the caption of its box, the model, the root,
// the header, the counts of joints, frames and key frames, and the kind of the file (BINARY or
// TEXT) on the right of the frame number. "<none>" while nothing is loaded.

class QWidget;

namespace kalivor {

class TAnimationDocument;
class TCaptionGroupBox;
class TCaptionLabel;

class TSummaryPane {
 public:
  // Makes the controls in Inspector, at their designed places; they show nothing until Update.
  TSummaryPane(const TAnimationDocument& Document, QWidget& Inspector);

  // Shows the document as it is now.
  void Update();

  TCaptionGroupBox* grpFile;
  TCaptionLabel* lblModel;
  TCaptionLabel* lblRoot;
  TCaptionLabel* lblHeader;
  TCaptionLabel* lblJointCount;
  TCaptionLabel* lblFrameCount;
  TCaptionLabel* lblKeyFrameCount;
  TCaptionLabel* lblSEQType;

 private:
  const TAnimationDocument& Document;
  // The designed right edge of the kind label, which sizes itself to its text.
  int SeqTypeRight;
};

}  // namespace kalivor
