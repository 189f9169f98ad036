#include "ElementAngles.h"

#include <cmath>

namespace vyx_widgets {

float ElementRotation(double degrees) {
  const double clockwise = std::fmod(-degrees, 360.0);
  // fmod keeps the sign: -0 and negative remainders move into [0, 360).
  const double turned = clockwise < 0.0 ? clockwise + 360.0 : clockwise + 0.0;
  return turned >= 360.0 ? 0.0f : float(turned);
}

double ShownAngle(float rotation_deg) {
  const double angle = std::remainder(-double(rotation_deg), 360.0);
  return angle == -180.0 ? 180.0 : angle + 0.0;
}

}  // namespace vyx_widgets
