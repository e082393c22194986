#pragma once

// The inspector's frame panes: the current frame's number at the top, and the frame information
// under the summary (the figure's location and rotation in the frame, each value marked " key"
// when the frame stores it, and a "key" marker when it stores any).

class QWidget;

namespace kalivor {

class TAnimationDocument;
class TCaptionGroupBox;
class TCaptionLabel;
class TSeqFrame;

// The frame that the panes show: the current frame; without one the frame numbered 0, which a
// text file may have (nullptr when there is none either).
const TSeqFrame* ShownFrame(const TAnimationDocument& Document);

class TFramePane {
 public:
  // Makes the controls in Inspector, at their designed places.
  TFramePane(const TAnimationDocument& Document, QWidget& Inspector);

  // Shows the document's current frame.
  void Update();
  // Moves the key marker below the box's frame line, once the style has laid the box out.
  void PlaceKeyMarker();

  TCaptionLabel* lblFrameCaption;
  TCaptionLabel* lblFrameNumber;
  TCaptionGroupBox* grpFrame;
  TCaptionLabel* lblFrameKey;
  TCaptionLabel* lblLocation;
  TCaptionLabel* lblRotation;

 private:
  const TAnimationDocument& Document;
};

}  // namespace kalivor
