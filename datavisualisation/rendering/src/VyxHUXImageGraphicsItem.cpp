/*
 * Turns an image into an RGB32 QImage once, during construction, and afterwards only draws it. The
 * constructors that take an image hand it to build, which picks the colour or the grey path. Both
 * paths first let createImage check the image and allocate a picture of its size, then have a
 * render function fill the pixels; keepPictureIf drops the picture when that fails. The picture,
 * width and height change together, so without a picture the item has size zero.
 */
#include "vyx/vyxHUXImageGraphicsItem.hpp"

#include <QPainter>
#include <hux/hux_drs.h>
#include <hux/hux_image.h>

#include <cmath>
#include <limits>

#include "PictureBuffers.h"
#include "vyx/HuxHandles.h"
#include "vyx/imagePicture.h"

namespace {

// Smallest and largest finite pixel value; both NaN when there is none.
template <typename T>
void finiteExtremes(const T* pixels, hux_size count, double* min, double* max) {
  // The first finite value replaces both start values: the pixels 3, NaN, -2 give low -2 and high
  // 3.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (hux_size i = 0; i < count; ++i) {
    const double v = pixels[i];
    if (!std::isfinite(v)) continue;
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  // Without a finite pixel low is still +infinity and high -infinity, so the test fails and both
  // results become NaN.
  const bool found = low <= high;
  *min = found ? low : std::nan("");
  *max = found ? high : std::nan("");
}

// The ramp's ends: the library's extremes (both from one pass; 0 when no pixel is good), or the
// finite extremes when not-a-number or infinite pixels make those unusable.
void rampRange(const hux_image* image, double* min, double* max) {
  const vyx::HuxStatsPtr extremes(hux_stats_new_from_image(image, HUX_STATS_MIN | HUX_STATS_MAX));
  *max = extremes ? hux_stats_get_max(extremes.get()) : 0.0;
  *min = extremes ? hux_stats_get_min(extremes.get()) : 0.0;
  // When no statistics could be made both ends are 0, which is finite, so the scan below is
  // skipped as well.
  if (std::isfinite(*min) && std::isfinite(*max)) return;
  const hux_size count = hux_image_get_size_x(image) * hux_image_get_size_y(image);
  if (hux_image_get_type(image) == HUX_TYPE_FLOAT) {
    finiteExtremes(hux_image_get_data_float_const(image), count, min, max);
  } else if (hux_image_get_type(image) == HUX_TYPE_DOUBLE) {
    finiteExtremes(hux_image_get_data_double_const(image), count, min, max);
  }
}

bool handledType(const hux_image* image) {
  const hux_type type = hux_image_get_type(image);
  return type == HUX_TYPE_INT || type == HUX_TYPE_FLOAT || type == HUX_TYPE_DOUBLE;
}

}  // namespace

VyxHUXImageGraphicsItem::VyxHUXImageGraphicsItem() : cimage(nullptr), width(0), height(0) {
  Init();
  setAcceptHoverEvents(true);
}

VyxHUXImageGraphicsItem::VyxHUXImageGraphicsItem(hux_image* in_image) : cimage(in_image), width(0), height(0) {
  build(in_image, nullptr, nullptr);
}

VyxHUXImageGraphicsItem::VyxHUXImageGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map,
                                                 vyx::scalingLut_t* scaling_lut)
    : cimage(in_image), width(0), height(0) {
  build(in_image, color_map, scaling_lut);
}

VyxHUXImageGraphicsItem::VyxHUXImageGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                                 vyx::scalingLut_t* scaling_lut)
    : cimage(in_image), width(0), height(0) {
  if (color_map == nullptr) {
    build(in_image, nullptr, scaling_lut);
    return;
  }
  // The packed copy may be a local because the picture is finished before build returns.
  const vyx::colorMapARGB_t packed = getRgbVectorColor(*color_map);
  build(in_image, &packed, scaling_lut);
}

void VyxHUXImageGraphicsItem::build(hux_image* image, const vyx::colorMapARGB_t* colors, const vyx::scalingLut_t* lut) {
  Init();
  if (colors != nullptr && lut != nullptr) {
    loadImageColor(image, *colors, *lut);
  } else {
    loadImageGrayColor(image);
  }
  // The image stays the caller's and may be deleted after construction, so no pointer to it is
  // left behind.
  cimage = nullptr;
  setAcceptHoverEvents(true);
}

VyxHUXImageGraphicsItem::~VyxHUXImageGraphicsItem() = default;

// Also the way back to an item without a picture, after a failed render.
void VyxHUXImageGraphicsItem::Init() {
  width = 0;
  height = 0;
  qimage.reset();
}

QRectF VyxHUXImageGraphicsItem::boundingRect() const { return QRectF(0, 0, width, height); }

void VyxHUXImageGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!qimage) return;
  // Both rectangles have the picture's size, so one image pixel covers one unit of item
  // coordinates.
  painter->drawImage(boundingRect(), *qimage, QRectF(0, 0, qimage->width(), qimage->height()));
}

int VyxHUXImageGraphicsItem::type() const { return ITEM_TYPE; }

QImage* VyxHUXImageGraphicsItem::GetImage() { return qimage.get(); }

bool VyxHUXImageGraphicsItem::createImage(const hux_image* image) {
  // A null image arrives here when a file could not be loaded; it has to be caught before its type
  // is read.
  if (image == nullptr || !handledType(image)) return false;
  const hux_size size_x = hux_image_get_size_x(image);
  const hux_size size_y = hux_image_get_size_y(image);
  // The range is checked before the sizes are narrowed to int below.
  if (size_x < 1 || size_y < 1 || size_x > INT32_MAX || size_y > INT32_MAX) return false;
  std::unique_ptr<QImage> picture = vyx_rendering::NewPicture(int(size_x), int(size_y));
  if (!picture) return false;  // no memory for it
  // Members change only after the allocation has succeeded, so a refusal leaves the item empty, as
  // Init made it.
  qimage = std::move(picture);
  width = int(size_x);
  height = int(size_y);
  return true;
}

void VyxHUXImageGraphicsItem::keepPictureIf(bool rendered) {
  if (!rendered) Init();
}

void VyxHUXImageGraphicsItem::loadImageGrayColor(hux_image* image) {
  if (!createImage(image)) return;
  double min = 0.0;
  double max = 0.0;
  rampRange(image, &min, &max);
  const vyx::colorMapARGB_t ramp = getRgbVectorGray();
  // NewPicture makes rows of exactly width four-byte pixels without padding, so the picture can be
  // filled as one run of 32-bit values.
  keepPictureIf(vyx::RenderRampPicture(image, min, max, ramp, reinterpret_cast<std::uint32_t*>(qimage->bits())));
}

void VyxHUXImageGraphicsItem::loadImageColor(const hux_image* image, const vyx::colorMapARGB_t& colors,
                                             const vyx::scalingLut_t& lut) {
  if (!createImage(image)) return;
  keepPictureIf(vyx::RenderScaledPicture(image, lut, colors, reinterpret_cast<std::uint32_t*>(qimage->bits())));
}

vyx::colorMapARGB_t VyxHUXImageGraphicsItem::getRgbVectorGray() {
  vyx::colorMapARGB_t ramp;
  // The multiplication copies i into red, green and blue under an opaque alpha: entry 128 becomes
  // 0xFF808080.
  for (std::uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = 0xFF000000u + i * 0x010101u;
  return ramp;
}

vyx::colorMapARGB_t VyxHUXImageGraphicsItem::getRgbVectorColor(const vyx::colorMap_t& color_map) {
  vyx::colorMapARGB_t packed;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    packed[i] = vyx::PackColorARGB(color_map[i][0], color_map[i][1], color_map[i][2]);
  }
  return packed;
}
