#include "vyx/vyxGraphicalElementImage.hpp"

#include <QFileInfo>

#include "ElementPainting.h"

VyxGraphicalElementImage::VyxGraphicalElementImage(const VyxGraphicalElementProperties& properties, int left, int top,
                                                   int w, int h, QString file_name)
    : VyxGraphicalElement(properties),
      x(left),
      y(top),
      width(w),
      height(h),
      filename(file_name),
      cached_size(-1),
      cached(false) {
  element_type = VYX_OVERLAY_IMAGE;
}

VyxGraphicalElementImage::~VyxGraphicalElementImage() = default;

QRectF VyxGraphicalElementImage::boundingRect() const { return QRectF(x, y, width, height); }

int VyxGraphicalElementImage::type() const { return UserType + VYX_OVERLAY_IMAGE; }

const QPixmap& VyxGraphicalElementImage::currentPixmap() {
  const QFileInfo info(filename);
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  const qint64 size = info.exists() ? info.size() : -1;
  if (!cached || modified != cached_modified || size != cached_size) {
    const QRectF bounds = boundingRect();
    const QPixmap file_pixmap(filename);
    cached_pixmap = file_pixmap.isNull() ? QPixmap()
                                         : file_pixmap.scaled(int(bounds.width()), int(bounds.height()),
                                                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
    cached_modified = modified;
    cached_size = size;
    cached = true;
  }
  return cached_pixmap;
}

void VyxGraphicalElementImage::DrawElement(QPainter* painter) {
  const QPen pen = vyx_graphics::ElementPen(element_properties, true);
  painter->setPen(pen);
  painter->setBrush(element_properties.fill_colour);
  const QPixmap& pixmap = currentPixmap();
  if (!pixmap.isNull()) painter->drawPixmap(x, y, pixmap);
  if (isSelected()) vyx_graphics::DrawSelectionHatch(painter, pen, element_properties.fill_colour, boundingRect());
}
