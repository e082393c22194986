/*
 * Converts joint names between the model's code-page bytes and Qt text, and holds the selected
 * joint name, signalling only real changes.
 */
#include "app/preview/JointSelection.h"

#include "model/CodePage.h"

namespace kalivor {

QString JointNameText(const std::string& Bytes) { return QString::fromStdString(CodePageToUtf8(Bytes)); }

std::string JointNameBytes(const QString& Text) {
  std::string bytes;
  // When conversion fails, the result is empty rather than partial bytes.
  return Utf8ToCodePage(Text.toStdString(), bytes) ? bytes : std::string();
}

void TJointSelection::Select(const QString& Joint) {
  if (Joint == Name) return;
  Name = Joint;
  emit Changed(Name);
}

}  // namespace kalivor
