#ifndef VYX_HUX_IMAGE_GRAPHICS_ITEM_HPP
#define VYX_HUX_IMAGE_GRAPHICS_ITEM_HPP

#include <QImage>
#include <hux/hux_types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vyx/imageColor.h"
#include "vyx/vyxImageGraphicsItem.hpp"

// The default renderer's picture item. The RGB32 picture is made once, in the constructor, first
// image row at the bottom: through the scaling table and the colour map when both are given,
// otherwise through a grey ramp between the image's smallest and largest value. Images of another
// pixel type than int, float and double, and empty images, give an item without a picture.
class VyxHUXImageGraphicsItem : public VyxImageGraphicsItem {
 public:
  static constexpr int ITEM_TYPE = QGraphicsItem::UserType + 500;

  VyxHUXImageGraphicsItem();
  explicit VyxHUXImageGraphicsItem(hux_image* in_image);
  VyxHUXImageGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map, vyx::scalingLut_t* scaling_lut);
  VyxHUXImageGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map, vyx::scalingLut_t* scaling_lut);
  ~VyxHUXImageGraphicsItem() override;

  QRectF boundingRect() const override;
  // Copies the picture into the bounding rectangle; no colour work.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  int type() const override;
  // The picture itself (owned by the item); null without a picture.
  QImage* GetImage() override;

 protected:
  // The source image, used only while the constructor builds the picture.
  hux_image* cimage;
  std::unique_ptr<QImage> qimage;
  int width;
  int height;

 private:
  void Init();
  // The picture through the colours and the table when both are given, else through the grey ramp.
  void build(hux_image* image, const vyx::colorMapARGB_t* colors, const vyx::scalingLut_t* lut);
  void loadImageGrayColor(hux_image* image);
  void loadImageColor(const hux_image* image, const vyx::colorMapARGB_t& colors, const vyx::scalingLut_t& lut);
  // The empty picture of the image's size; false (no picture) for an empty or unhandled image.
  bool createImage(const hux_image* image);
  // Keeps the picture only when every pixel was written.
  void keepPictureIf(bool rendered);
  static vyx::colorMapARGB_t getRgbVectorGray();
  static vyx::colorMapARGB_t getRgbVectorColor(const vyx::colorMap_t& color_map);
};

#endif
