#ifndef VYX_HUX_INVERS_GRAPHICS_ITEM_HPP
#define VYX_HUX_INVERS_GRAPHICS_ITEM_HPP

#include <QImage>
#include <hux/hux_types.h>

#include <memory>

#include "vyx/imageColor.h"
#include "vyx/vyxImageGraphicsItem.hpp"

// The inverted-colour renderer's picture item. The RGB32 picture is built as the default item
// builds it (first image row at the bottom, scaling table and colour map, or the grey ramp), except
// that a float colour map is packed with inverted channels; a packed (ARGB) map and the grey ramp
// are used as they are.
//
// GetImage() inverts the picture in place before handing it out, on every call: successive calls
// alternate between the built colours and their inversion, and the item never restores them. What
// is shown therefore depends on how many callers asked; the image widget asks once per item.
class VyxHUXInversGraphicsItem : public VyxImageGraphicsItem {
 public:
  // Same value as the default item, so that code looking for the picture in a scene finds it.
  static constexpr int ITEM_TYPE = QGraphicsItem::UserType + 500;

  VyxHUXInversGraphicsItem();
  explicit VyxHUXInversGraphicsItem(hux_image* in_image);
  VyxHUXInversGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map, vyx::scalingLut_t* scaling_lut);
  VyxHUXInversGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map, vyx::scalingLut_t* scaling_lut);
  // Takes over the picture of another item (which may have none).
  explicit VyxHUXInversGraphicsItem(std::unique_ptr<VyxImageGraphicsItem> source);
  ~VyxHUXInversGraphicsItem() override;

  QRectF boundingRect() const override;
  // Draws the picture in the state it is in now.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  int type() const override;
  // Inverts the picture in place (alpha stays) and returns it, not a copy; null without a picture.
  QImage* GetImage() override;

  // Entry i: 0xFF000000 + R x 65536 + G x 256 + B with R = 255 - 255 x red (single precision,
  // truncated), and so on: a component of 0.0 gives 255, one of 1.0 gives 0. Each channel is held
  // within 0..255 (components outside 0..1 give 0 or 255, not a number gives 0).
  static vyx::colorMapARGB_t InvertedPackedColours(const vyx::colorMap_t& color_map);

 private:
  void adopt(VyxImageGraphicsItem& source);

  std::unique_ptr<QImage> qimage;
  int width;
  int height;
};

#endif
