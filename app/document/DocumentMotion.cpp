#include "app/document/DocumentMotion.h"

#include <utility>

#include "app/document/AnimationDocument.h"

namespace kalivor {

TDocumentMotion::TDocumentMotion(TAnimationDocument& Document, QObject* Parent) : QObject(Parent), Document(Document) {
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TDocumentMotion::Rebuild);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, [this](int Changes) {
    // The model's and the root's names and the end groups play no part in a pose.
    if (Changes & ~TAnimationDocument::kSummaryChanged) Rebuild();
  });
  Rebuild();
}

void TDocumentMotion::SetSkeleton(TSkeleton Skeleton) {
  Figure.SetSkeleton(std::move(Skeleton));
  emit Rebuilt();
}

void TDocumentMotion::Rebuild() {
  Figure.Rebuild(Document.Anim());
  emit Rebuilt();
}

}  // namespace kalivor
