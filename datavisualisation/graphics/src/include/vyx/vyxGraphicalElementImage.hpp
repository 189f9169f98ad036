#ifndef VYX_GRAPHICAL_ELEMENT_IMAGE_HPP
#define VYX_GRAPHICAL_ELEMENT_IMAGE_HPP

#include <QPixmap>
#include <QString>

#include <cstdint>

#include "vyx/vyxGraphicalElement.hpp"

// A picture from an image file, stretched to width x height with its top-left corner at (x, y).
// The decoded and scaled picture is kept while the file stays the same file (device and inode)
// with the same size, modification and status change times (nanoseconds); a file that cannot be
// read draws nothing.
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
  // What tells a file apart from its replacement; all zero for a missing file.
  struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileStamp& other) const;
  };
  static FileStamp stampOf(const QString& file_name);

  // The scaled picture of the file as it is now; read again only when the file changed.
  const QPixmap& currentPixmap();

  QPixmap cached_pixmap;
  FileStamp cached_stamp;
  bool cached;
};

#endif
