#pragma once

// The fonts of the forms: a sans-serif face at 8 points, the fixed-pitch face of the value labels,
// and captions that show an "&" as it stands.

#include <QFont>
#include <QString>

namespace kalivor {

// The forms' default font: a sans-serif face at 8 points.
QFont FormFont();
// The fixed-pitch font of the value labels, at 8 points.
QFont ValueFont();
// The form font in Points, bold or regular.
QFont SizedFont(int Points, bool Bold);

// Text for a caption that takes "&" as an access-key marker (menus, group boxes, labels with a
// buddy): every "&" doubled, so that the text shows as it stands.
QString LiteralAmpersands(const QString& Text);

}  // namespace kalivor
