#include "Orientation.h"

namespace vyx_widgets {

bool Orientation::Turn(int degrees) {
  if (degrees % 90 != 0) return false;
  quarters = ((quarters + degrees / 90) % 4 + 4) % 4;
  return true;
}

void Orientation::SetMirrors(bool in_horizontal, bool in_vertical) {
  horizontal = in_horizontal;
  vertical = in_vertical;
}

void Orientation::FlipScreenHorizontal() {
  if (quarters % 2 == 0) {
    horizontal = !horizontal;
  } else {
    vertical = !vertical;
  }
}

void Orientation::FlipScreenVertical() {
  if (quarters % 2 == 0) {
    vertical = !vertical;
  } else {
    horizontal = !horizontal;
  }
}

// Two quarter turns equal both mirrors, so q = 2 and 3 invert the mirror flags. The facade's flip x
// mirrors the rows (the image's y axis) and its flip y the columns (the x axis).
FacadeFlags Orientation::Flags() const {
  const bool half = quarters >= 2;
  return FacadeFlags{quarters % 2 == 1, vertical != half, horizontal != half};
}

}  // namespace vyx_widgets
