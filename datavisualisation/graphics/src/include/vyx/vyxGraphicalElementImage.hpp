#ifndef VYX_GRAPHICAL_ELEMENT_IMAGE_HPP
#define VYX_GRAPHICAL_ELEMENT_IMAGE_HPP

#include <QDateTime>
#include <QPixmap>
#include <QString>

#include "vyx/vyxGraphicalElement.hpp"

// A picture from an image file, stretched to width x height with its top-left corner at (x, y).
// The decoded and scaled picture is kept while the file's modification time and size stay the
// same; a file that cannot be read draws nothing.
class VyxGraphicalElementImage : public VyxGraphicalElement {
 public:
  VyxGraphicalElementImage(const VyxGraphicalElementProperties& element_properties, int x, int y, int width, int height,
                           QString file_name);
  ~VyxGraphicalElementImage() override;

  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  int x;
  int y;
  int width;
  int height;
  QString filename;

 private:
  // The scaled picture of the file as it is now; read again only when the file changed.
  const QPixmap& currentPixmap();

  QPixmap cached_pixmap;
  QDateTime cached_modified;
  qint64 cached_size;
  bool cached;
};

#endif
