#pragma once

// The document's selected joint as the window's panes and commands name it.

#include <QString>

#include <string>

namespace kalivor {

class TAnimationDocument;

// The selected joint's name as text; without one "<none>" once a file was opened, "<no joint>"
// before.
QString SelectedJointText(const TAnimationDocument& Document);
// The selected joint's name as stored in the animation; false when none is selected.
bool SelectedJointName(const TAnimationDocument& Document, std::string& Name);

}  // namespace kalivor
