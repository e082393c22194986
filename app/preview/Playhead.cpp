/*
 * Holds the viewer's time and emits TimeChanged only on finite changes.
 */
#include "app/preview/Playhead.h"

#include <cmath>

namespace kalivor {

void TPlayhead::SetTime(double T) {
  if (!std::isfinite(T) || T == Current) return;
  Current = T;
  emit TimeChanged(T);
}

}  // namespace kalivor
