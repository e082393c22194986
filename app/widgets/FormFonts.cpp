#include "app/widgets/FormFonts.h"


namespace kalivor {

QFont FormFont() {
  QFont f("DejaVu Sans");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  return f;
}

QFont ValueFont() {
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPointSize(8);
  // Set explicitly, so that a value label inside a bold group box stays regular.
  f.setBold(false);
  return f;
}

QFont SizedFont(int Points, bool Bold) {
  QFont f = FormFont();
  f.setPointSize(Points);
  f.setBold(Bold);
  return f;
}

QString LiteralAmpersands(const QString& Text) {
  QString literal = Text;
  literal.replace(QChar('&'), QStringLiteral("&&"));
  return literal;
}

}  // namespace kalivor
