#pragma once

// The motion of the document's animation: its key index and its figure on a skeleton, built again
// whenever the document says that the animation was replaced, edited, undone or redone. The
// preview and the transport pose the figure from it; none of them reads the animation or keeps a
// copy of its keys.

#include <QObject>

#include "motion/FigureMotion.h"

namespace kalivor {

class TAnimationDocument;

class TDocumentMotion : public QObject {
  Q_OBJECT

 public:
  explicit TDocumentMotion(TAnimationDocument& Document, QObject* Parent = nullptr);

  const TFigureMotion& Motion() const { return Figure; }
  // Binds the animation's joints to Skeleton (DefaultSkeleton() for the built-in one).
  void SetSkeleton(TSkeleton Skeleton);

 signals:
  // The key index or the figure is new: whoever holds a pointer to Motion() shows it again.
  void Rebuilt();

 private:
  void Rebuild();

  TAnimationDocument& Document;
  TFigureMotion Figure;
};

}  // namespace kalivor
