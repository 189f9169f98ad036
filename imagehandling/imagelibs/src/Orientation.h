#ifndef VYX_IMAGELIBS_ORIENTATION_H
#define VYX_IMAGELIBS_ORIENTATION_H

namespace vyx {
namespace detail {

// Flips and turn of the processing chain: rows mirrored (flip x), then columns mirrored (flip y),
// then a quarter turn clockwise as displayed (rotate).
struct Orientation {
  bool flip_x;
  bool flip_y;
  bool rotate;
};

// Where one axis of the processed image comes from: the source image's x or y axis, read along or
// mirrored (pixel v of an axis of n pixels becomes n + 1 - v).
struct AxisSource {
  bool from_y;
  bool mirrored;
};

// The processed image's x and y axes (1-based pixels, y growing upwards as in the source).
struct AxisMap {
  AxisSource x;
  AxisSource y;
};

// The one definition of the eight flag states; the processed image, the pixel reads under an image
// position and the canvas coordinates all follow it. Indexed by flip_x + 2 flip_y + 4 rotate.
constexpr AxisMap ORIENTATION_TABLE[8] = {
    //  processed x          processed y
    {{false, false}, {true, false}},  // as the source
    {{false, false}, {true, true}},   // flip x: rows mirrored
    {{false, true}, {true, false}},   // flip y: columns mirrored
    {{false, true}, {true, true}},    // flip x and y
    {{true, false}, {false, true}},   // turn: a row becomes a column, the first row the left one
    {{true, true}, {false, true}},    // flip x, turn
    {{true, false}, {false, false}},  // flip y, turn
    {{true, true}, {false, false}},   // flip x and y, turn
};

constexpr const AxisMap& AxesOf(Orientation orientation) {
  return ORIENTATION_TABLE[(orientation.flip_x ? 1 : 0) + (orientation.flip_y ? 2 : 0) + (orientation.rotate ? 4 : 0)];
}

// Whether the processed image runs the source's rows (its y axis) backwards, its columns (x axis)
// backwards, and whether it swaps the axes.
constexpr bool RowsMirrored(const AxisMap& axes) { return axes.x.from_y ? axes.x.mirrored : axes.y.mirrored; }
constexpr bool ColumnsMirrored(const AxisMap& axes) { return axes.x.from_y ? axes.y.mirrored : axes.x.mirrored; }
constexpr bool AxesSwapped(const AxisMap& axes) { return axes.x.from_y; }

}  // namespace detail
}  // namespace vyx

#endif
