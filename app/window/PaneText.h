#pragma once

// How the inspector's panes write their values: a line break as the labels take it, numbers with
// eight decimals, angles in degrees, and the " key" that marks a stored value.

#include <QString>

namespace kalivor {

// The line break of a caption label's text.
inline const QString kLineBreak = QStringLiteral("\r");

// Eight decimals; a value too long for its line (beyond about 1e5) in scientific notation, with
// eight decimals too, so that it stays on its line.
QString ValueText(double Value);
// Four decimals and " deg".
QString DegreesText(double Value);
// " key" for a stored value, nothing for one the frame does not hold.
QString KeySuffix(bool Key);

}  // namespace kalivor
