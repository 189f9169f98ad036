/*
 * Shows a HUX image as a scene item that can invert its colours. The constructors let a temporary
 * VyxHUXImageGraphicsItem, or an item passed in, supply the picture and take it over through
 * adopt. A float colour map is inverted before the picture is built; GetImage inverts the pixels
 * in place, so calling it changes what paint draws next.
 */
#include "vyx/vyxHUXInversGraphicsItem.hpp"

#include <QPainter>

#include "vyx/vyxHUXImageGraphicsItem.hpp"

VyxHUXInversGraphicsItem::VyxHUXInversGraphicsItem() : width(0), height(0) { setAcceptHoverEvents(true); }

VyxHUXInversGraphicsItem::VyxHUXInversGraphicsItem(hux_image* in_image) : VyxHUXInversGraphicsItem() {
  VyxHUXImageGraphicsItem grey(in_image);
  adopt(grey);
}

VyxHUXInversGraphicsItem::VyxHUXInversGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map,
                                                   vyx::scalingLut_t* scaling_lut)
    : VyxHUXInversGraphicsItem() {
  VyxHUXImageGraphicsItem built(in_image, color_map, scaling_lut);
  adopt(built);
}

VyxHUXInversGraphicsItem::VyxHUXInversGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                                   vyx::scalingLut_t* scaling_lut)
    : VyxHUXInversGraphicsItem() {
  // There is no map to invert, so the null pointer is passed on to the image item.
  if (color_map == nullptr) {
    VyxHUXImageGraphicsItem built(in_image, color_map, scaling_lut);
    adopt(built);
    return;
  }
  vyx::colorMapARGB_t inverted = InvertedPackedColours(*color_map);
  VyxHUXImageGraphicsItem built(in_image, &inverted, scaling_lut);
  adopt(built);
}

// Takes ownership of the source, which is destroyed with the parameter once its picture is
// adopted; a null source leaves the item empty.
VyxHUXInversGraphicsItem::VyxHUXInversGraphicsItem(std::unique_ptr<VyxImageGraphicsItem> source)
    : VyxHUXInversGraphicsItem() {
  if (source) adopt(*source);
}

VyxHUXInversGraphicsItem::~VyxHUXInversGraphicsItem() = default;

void VyxHUXInversGraphicsItem::adopt(VyxImageGraphicsItem& source) {
  const QImage* picture = source.GetImage();
  // Without a picture width and height stay 0, so the bounding rectangle is empty and paint draws
  // nothing.
  if (picture == nullptr || picture->isNull()) return;
  // The copy shares the pixels until the source item goes; the first inversion then owns them.
  qimage = std::make_unique<QImage>(*picture);
  width = picture->width();
  height = picture->height();
}

QRectF VyxHUXInversGraphicsItem::boundingRect() const { return QRectF(0, 0, width, height); }

void VyxHUXInversGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!qimage) return;
  painter->drawImage(boundingRect(), *qimage, QRectF(0, 0, qimage->width(), qimage->height()));
}

int VyxHUXInversGraphicsItem::type() const { return ITEM_TYPE; }

QImage* VyxHUXInversGraphicsItem::GetImage() {
  if (!qimage) return nullptr;
  // Each call flips the pixels again: a channel of 0x10 becomes 0xEF, and the next call brings
  // back 0x10. Alpha is left alone.
  qimage->invertPixels(QImage::InvertRgb);
  return qimage.get();
}

vyx::colorMapARGB_t VyxHUXInversGraphicsItem::InvertedPackedColours(const vyx::colorMap_t& color_map) {
  vyx::colorMapARGB_t packed;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    // Held within 0..255 before the conversion (components outside 0..1 would leave the channel);
    // not a number gives 0.
    const auto channel = [](float component) {
      // Component 0.25 gives 191.25, truncated to 191; 1.5 gives -127.5 and is held at 0.
      const float level = 255.0f - 255.0f * component;
      return static_cast<std::uint32_t>(level > 0.0f ? (level < 255.0f ? level : 255.0f) : 0.0f);
    };
    packed[i] =
        0xFF000000u + channel(color_map[i][0]) * 65536u + channel(color_map[i][1]) * 256u + channel(color_map[i][2]);
  }
  return packed;
}
