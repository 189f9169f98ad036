#ifndef VYX_OVERLAY_TYPE_HPP
#define VYX_OVERLAY_TYPE_HPP

// Kinds of overlay elements. VYX_OVERLAY_ALL stands for every kind where a kind filters. An
// element's Qt item type is QGraphicsItem::UserType plus its kind. 32 bits: any int value is a
// valid (possibly unnamed) kind.
enum VyxOverlayType : int {
  VYX_OVERLAY_ALL = 0,
  VYX_OVERLAY_ELLIPSE = 1,
  VYX_OVERLAY_RECTANGLE = 2,
  VYX_OVERLAY_CROSS = 3,
  VYX_OVERLAY_TEXT = 4,
  VYX_OVERLAY_LINE = 5,
  VYX_OVERLAY_SLIT = 6,
  VYX_OVERLAY_REF_LINE = 7,
  VYX_OVERLAY_STAT_RECTANGLE = 8,
  VYX_OVERLAY_COMPASS = 9,
  VYX_OVERLAY_IMAGE = 10
};

#endif
