/*
 * Draws an image file stretched to the element's box and keeps the scaled pixmap between paints.
 * Each paint asks the file system for the file's stamp and reads the image again only when the
 * stamp differs from the one stored with the pixmap.
 */
#include "vyx/vyxGraphicalElementImage.hpp"

#include <QFile>
#include <QImage>

#include <sys/stat.h>

#include "ElementPainting.h"

namespace {

// Whole seconds and the nanosecond part join into one number, so changes within the same second
// still differ: 1 s and 5 ns give 1000000005.
std::int64_t nanoseconds(const timespec& time) { return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

}  // namespace

VyxGraphicalElementImage::VyxGraphicalElementImage(const VyxGraphicalElementProperties& properties, int left, int top,
                                                   int w, int h, QString file_name)
    : VyxGraphicalElement(properties), x(left), y(top), width(w), height(h), filename(file_name), cached(false) {
  element_type = VYX_OVERLAY_IMAGE;
}

VyxGraphicalElementImage::~VyxGraphicalElementImage() = default;

QRectF VyxGraphicalElementImage::boundingRect() const { return QRectF(x, y, width, height); }

int VyxGraphicalElementImage::type() const { return UserType + VYX_OVERLAY_IMAGE; }

bool VyxGraphicalElementImage::FileStamp::operator==(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size && modified_ns == other.modified_ns &&
         changed_ns == other.changed_ns;
}

VyxGraphicalElementImage::FileStamp VyxGraphicalElementImage::stampOf(const QString& file_name) {
  FileStamp stamp;
  struct stat info {};
  // If the file cannot be examined, the stamp keeps its default values.
  if (::stat(QFile::encodeName(file_name).constData(), &info) != 0) return stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified_ns = nanoseconds(info.st_mtim);
  // A file rewritten in place with its size and modification time kept (cp -p) still changes this.
  stamp.changed_ns = nanoseconds(info.st_ctim);
  return stamp;
}

const QPixmap& VyxGraphicalElementImage::currentPixmap() {
  // Taken before the file is read: if the file changes during the read, the stored stamp is the
  // older one and the next paint loads it again.
  const FileStamp stamp = stampOf(filename);
  // The flag forces the first load, whatever the stamp holds. Only the file is compared, so code
  // that alters width or height must also clear the flag.
  if (!cached || !(stamp == cached_stamp)) {
    const QRectF bounds = boundingRect();
    // Read as an image: a pixmap read from a file comes from Qt's pixmap cache while the file's
    // name, size and modification time in milliseconds stay the same.
    const QImage file_image(filename);
    // An unreadable file is cached as a null pixmap, which DrawElement skips. Otherwise the
    // proportions give way to the box: a 100 by 50 image in a 40 by 40 element becomes 40 by 40.
    cached_pixmap = file_image.isNull()
                        ? QPixmap()
                        : QPixmap::fromImage(file_image.scaled(int(bounds.width()), int(bounds.height()),
                                                               Qt::IgnoreAspectRatio, Qt::FastTransformation));
    cached_stamp = stamp;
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
