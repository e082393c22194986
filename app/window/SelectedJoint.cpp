/*
 * Both helpers read the document's selected joint index, where a negative index means none. One
 * converts the stored code-page name to text for display; the other hands back the stored bytes
 * unchanged.
 */
#include "app/window/SelectedJoint.h"

#include "app/document/AnimationDocument.h"
#include "model/CodePage.h"
#include "model/SeqAnimation.h"

namespace kalivor {

QString SelectedJointText(const TAnimationDocument& Document) {
  const int joint = Document.SelectedJoint();
  if (joint >= 0) return QString::fromStdString(CodePageToUtf8(Document.Anim().JointName(joint)));
  return Document.HasOpened() ? "<none>" : "<no joint>";
}

bool SelectedJointName(const TAnimationDocument& Document, std::string& Name) {
  const int joint = Document.SelectedJoint();
  // Name is left untouched when false is returned.
  if (joint < 0) return false;
  Name = Document.Anim().JointName(joint);
  return true;
}

}  // namespace kalivor
