#ifndef VYX_WIDGETS_ORIENTATION_H
#define VYX_WIDGETS_ORIENTATION_H

namespace vyx_widgets {

// The facade's orientation flags: rows mirrored (flip x), then columns mirrored (flip y), then one
// clockwise quarter turn.
struct FacadeFlags {
  bool rotate;
  bool flip_x;
  bool flip_y;
  bool operator==(const FacadeFlags& other) const {
    return rotate == other.rotate && flip_x == other.flip_x && flip_y == other.flip_y;
  }
};

// The displayed orientation as a dihedral state: q clockwise quarter turns after the mirrors h and
// v of the image axes (R^q Fy^v Fx^h).
class Orientation {
 public:
  // Turns by a multiple of 90 degrees (positive clockwise); false (unchanged) for other angles.
  bool Turn(int degrees);
  void SetMirrors(bool horizontal, bool vertical);
  // Mirrors along a screen axis: the image axis that lies along it at the current turn.
  void FlipScreenHorizontal();
  void FlipScreenVertical();

  int Quarters() const { return quarters; }
  bool Horizontal() const { return horizontal; }
  bool Vertical() const { return vertical; }
  FacadeFlags Flags() const;

 private:
  int quarters = 0;
  bool horizontal = false;
  bool vertical = false;
};

}  // namespace vyx_widgets

#endif
