// The HDUs of a FITS file as one pass over its headers found them, and images loaded by them.
#ifndef HUX_FITS_INDEX_HPP
#define HUX_FITS_INDEX_HPP

#include "hux_hdu_scan.hpp"
#include "hux_image_read.hpp"

#include <hux/hux_fits.h>
#include <hux/hux_propertylist.h>

#include <memory>
#include <string>
#include <vector>

struct hux_fits_index {
  struct Hdu {
    std::unique_ptr<hux_propertylist, void (*)(hux_propertylist*)> header{nullptr, hux_propertylist_delete};
    long long dataStart = -1;  // -1 for a damaged header
  };
  std::string filename;
  hux::core::FileIdentity identity;
  std::vector<Hdu> hdus;
};

namespace hux::core {

// Index of HDUs 0 to last (fewer when the file ends before); null with the error recorded when the
// file cannot be read or does not begin with a FITS header.
hux_fits_index* readFitsIndex(const char* filename, hux_size last, const char* where);

enum class HduKind { Image, CompressedImage, Other };

// HDU position of the index; null (error recorded) when the index has none or its header is
// damaged.
const hux_fits_index::Hdu* indexedHdu(const hux_fits_index& index, hux_size position, const char* where);
HduKind kindOf(const hux_propertylist* header, hux_size position);
// Layout of an image HDU, or of the image a tile-compressed HDU holds; false with the error recorded.
bool indexedLayout(const hux_fits_index& index, const hux_fits_index::Hdu& hdu, HduKind kind, ImageLayout* layout,
                   const char* where);

// Pixel type of HDU position's image as a load keeps it; HUX_TYPE_INVALID (error recorded) for an
// HDU without an image.
hux_type indexedImageType(const hux_fits_index& index, hux_size position, const char* where);

// The file of an index opened for reading the data of its HDUs; not ok (error recorded) when it
// cannot be opened or is not the file the index was made of.
class IndexedFile {
 public:
  IndexedFile(const hux_fits_index& index, const char* where);
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;
  bool ok() const { return fd >= 0; }
  int descriptor() const { return fd; }

 private:
  int fd;
};

// Plane pnum of HDU position: into image when given (the plane's size; its type is the one
// converted to), else into a new image of type (HUX_TYPE_UNSPECIFIED: the HDU's own). Plain
// images are read from the recorded position of their data, so HDUs after a damaged header load
// too; tile-compressed images go through cfitsio. A file changed since the index was read is
// refused. Plain data is read through opened when given. Gives the image, or null with the error
// recorded (a given image then holds no meaningful values).
hux_image* loadIndexedImage(const hux_fits_index& index, hux_type type, hux_size pnum, hux_size position,
                            hux_image* into, const char* where, const IndexedFile* opened = nullptr);
// Plane pnum of each HDU of positions through one opening of the file, handed to visit in order
// (null with the error recorded for one that does not load; every one null without an index).
void loadIndexedImages(const hux_fits_index* index, hux_type type, hux_size pnum, const hux_size* positions,
                       hux_size count, void (*visit)(void* context, hux_size i, hux_image* image), void* context,
                       const char* where);

}  // namespace hux::core

#endif
