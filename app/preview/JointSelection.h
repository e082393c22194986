#pragma once

// The selected joint of the viewer, by name (empty for none): one object that the joint list, the
// preview and the transport share. Views find the joint by its name with ASCII case folding.

#include <QObject>
#include <QString>

#include <string>

namespace kalivor {

// A joint name of the model (Windows-1252 bytes) as text, and back (empty when the text holds a
// character that the code page cannot store).
QString JointNameText(const std::string& Bytes);
std::string JointNameBytes(const QString& Text);

class TJointSelection : public QObject {
  Q_OBJECT

 public:
  explicit TJointSelection(QObject* Parent = nullptr) : QObject(Parent) {}

  const QString& Joint() const { return Name; }
  // Emits Changed when Joint names another joint than the present one.
  void Select(const QString& Joint);

 signals:
  void Changed(const QString& Joint);

 private:
  QString Name;
};

}  // namespace kalivor
