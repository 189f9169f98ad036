// The HDUs of a FITS file, found in one pass over its headers.
#include "hux_fits_index.hpp"

#include "hux_header_io.hpp"
#include "hux_object_util.hpp"

#include <hux/hux_property.h>

#include <new>

namespace hux::core {

namespace {

// Header look-ups that record no error for a missing keyword.
hux_type typeOf(const hux_propertylist* header, const char* name) {
  // A missing keyword reads as HUX_TYPE_INVALID, so callers can compare with the type they want
  // and need no separate test for presence.
  return hux_propertylist_has(header, name) != 0 ? hux_propertylist_get_type(header, name) : HUX_TYPE_INVALID;
}

// A keyword whose value is not a string counts as missing, and text is then left as it was.
bool headerText(const hux_propertylist* header, const char* name, std::string* text) {
  if (typeOf(header, name) != HUX_TYPE_STRING) {
    return false;
  }
  *text = hux_propertylist_get_string(header, name);
  return true;
}

double headerReal(const hux_propertylist* header, const char* name, double fallback) {
  return hux_propertylist_has(header, name) ? hux_propertylist_get_double(header, name) : fallback;
}

// The image axes of a tile-compressed HDU.
bool compressedLayout(const hux_propertylist* header, ImageLayout* layout, const char* where) {
  long long bitpix = 0;
  long long naxis = 0;
  // The axis count is bounded before it is narrowed to int and before the axes are read into the
  // layout. Zero axes are accepted.
  if (!headerInteger(header, "ZBITPIX", &bitpix) || !headerInteger(header, "ZNAXIS", &naxis) || naxis < 0 ||
      naxis > kMaxAxes) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the compressed image has no usable ZBITPIX or ZNAXIS");
    return false;
  }
  layout->bitpix = static_cast<int>(bitpix);
  layout->naxis = static_cast<int>(naxis);
  // Runs after naxis is set, since headerAxes is handed the layout and no separate count.
  if (!headerAxes(header, "ZNAXIS", layout, where)) {
    return false;
  }
  // By the FITS rule a physical value is BZERO + BSCALE * stored value, so these defaults leave
  // stored values unchanged. With BZERO 32768 and BSCALE 1, a stored -32768 stands for 0.
  layout->bzero = headerReal(header, "BZERO", 0.0);
  layout->bscale = headerReal(header, "BSCALE", 1.0);
  return true;
}

}  // namespace

hux_fits_index* readFitsIndex(const char* filename, hux_size last, const char* where) {
  auto scanner = HduScanner::open(filename, where);
  if (!scanner) {
    return nullptr;
  }
  // Held by a unique_ptr so that each early return below frees the headers gathered so far.
  std::unique_ptr<hux_fits_index> index(new (std::nothrow) hux_fits_index);
  if (!index) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  try {
    index->filename = filename;
    // Kept with the index so that a later load can tell whether the file is still the same; its
    // size also goes into the layout of plain images.
    index->identity = scanner->identity();
    HduHeader header;
    // With last = 0 only the first header is read; with last = 9 a file of three HDUs gives three
    // entries.
    for (hux_size position = 0; position <= last && position < kMaxHdus; ++position) {
      const HduScanner::Step step = scanner->next(header);
      // An error at a later HDU drops the whole index, including the entries already read.
      if (step == HduScanner::Step::Error) {
        return nullptr;
      }
      if (step == HduScanner::Step::End) {
        break;
      }
      hux_fits_index::Hdu hdu;
      // A damaged HDU still gets an entry, with a null header and dataStart -1, so later HDUs keep
      // their positions: if HDU 1 of three is damaged, HDU 2 is still found at 2.
      if (!header.damaged) {
        hdu.header.reset(parseHeaderCards(header.cards, where));
        if (!hdu.header) {
          return nullptr;
        }
        hdu.dataStart = header.dataStart;
      }
      // Moved because the entry owns its header through a unique_ptr, which cannot be copied.
      index->hdus.push_back(std::move(hdu));
    }
  } catch (const std::bad_alloc&) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  // Reached when the scan ends at its first step, or when last is negative and the loop never
  // runs.
  if (index->hdus.empty()) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the file has no HDU");
    return nullptr;
  }
  // The caller now owns the index and frees it with hux_fits_index_delete.
  return index.release();
}

// The two failures carry different codes: a position past the end is data not found, a damaged
// header is a bad file format. The pointer leads into the index and must not outlive it. Callers
// may rely on the header of the result being non-null.
const hux_fits_index::Hdu* indexedHdu(const hux_fits_index& index, hux_size position, const char* where) {
  if (position < 0 || position >= static_cast<hux_size>(index.hdus.size())) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "the file has no HDU %lld", position);
    return nullptr;
  }
  const hux_fits_index::Hdu& hdu = index.hdus[static_cast<size_t>(position)];
  if (!hdu.header) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "HDU %lld has a damaged header", position);
    return nullptr;
  }
  return &hdu;
}

HduKind kindOf(const hux_propertylist* header, hux_size position) {
  // The primary HDU has no XTENSION keyword, so its position decides, even when it holds no
  // pixels.
  if (position == 0) {
    return HduKind::Image;
  }
  std::string extension;
  if (!headerText(header, "XTENSION", &extension)) {
    return HduKind::Other;
  }
  if (extension == "IMAGE") {
    return HduKind::Image;
  }
  // ZIMAGE has to be a logical value: an integer 1 does not count. The type is tested first, so
  // the bool getter is called only for a bool.
  const bool compressed = typeOf(header, "ZIMAGE") == HUX_TYPE_BOOL && hux_propertylist_get_bool(header, "ZIMAGE") != 0;
  // A binary table without a true ZIMAGE is an ordinary table and is treated as holding no image.
  return extension == "BINTABLE" && compressed ? HduKind::CompressedImage : HduKind::Other;
}

// Needs an HDU with a header, as indexedHdu gives it, and the kind that kindOf found for that same
// HDU.
bool indexedLayout(const hux_fits_index& index, const hux_fits_index::Hdu& hdu, HduKind kind, ImageLayout* layout,
                   const char* where) {
  switch (kind) {
    case HduKind::Image:
      // Plain pixels lie directly in the file, so this layout also takes the data start and the
      // file size; the compressed case works from the header alone.
      return imageLayoutOf(hdu.header.get(), hdu.dataStart, index.identity.size, layout, where);
    case HduKind::CompressedImage:
      return compressedLayout(hdu.header.get(), layout, where);
    default:
      hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the HDU holds no image");
      return false;
  }
}

hux_type indexedImageType(const hux_fits_index& index, hux_size position, const char* where) {
  const hux_fits_index::Hdu* hdu = indexedHdu(index, position, where);
  ImageLayout layout;
  // The order of the tests matters: kindOf reads the header, so it may run only once the HDU is
  // known to be there.
  if (hdu == nullptr || !indexedLayout(index, *hdu, kindOf(hdu->header.get(), position), &layout, where)) {
    return HUX_TYPE_INVALID;
  }
  // The scaling counts as well as BITPIX, because it can change which type is needed to hold the
  // physical values.
  return naturalType(layout.bitpix, layout.bzero, layout.bscale);
}

}  // namespace hux::core

using namespace hux::core;

extern "C" {

// kMaxHdus - 1 is the last position the scan allows, so this asks for as many HDUs as an index can
// hold.
hux_fits_index* hux_fits_index_load(const char* filename) { return readFitsIndex(filename, kMaxHdus - 1, __func__); }

void hux_fits_index_delete(hux_fits_index* index) { delete index; }

hux_size hux_fits_index_get_size(const hux_fits_index* index) {
  return checkInput(index, "index", __func__) ? static_cast<hux_size>(index->hdus.size()) : -1;
}

// The header still belongs to the index; the caller must neither delete it nor use it after the
// index is gone.
const hux_propertylist* hux_fits_index_get_header(const hux_fits_index* index, hux_size position) {
  if (!checkInput(index, "index", __func__)) {
    return nullptr;
  }
  const hux_fits_index::Hdu* hdu = indexedHdu(*index, position, __func__);
  return hdu != nullptr ? hdu->header.get() : nullptr;
}

hux_type hux_fits_index_get_image_type(const hux_fits_index* index, hux_size position) {
  return checkInput(index, "index", __func__) ? indexedImageType(*index, position, __func__) : HUX_TYPE_INVALID;
}

hux_image* hux_fits_index_load_image(const hux_fits_index* index, hux_type type, hux_size pnum, hux_size position) {
  return checkInput(index, "index", __func__) ? loadIndexedImage(*index, type, pnum, position, nullptr, __func__)
                                              : nullptr;
}

void hux_fits_index_load_each(const hux_fits_index* index, hux_type type, hux_size pnum, const hux_size* positions,
                              hux_size count, void (*visit)(void* context, hux_size i, hux_image* image),
                              void* context) {
  // A null list is accepted when count is 0, since there is then no position to read from it.
  if (visit == nullptr || (positions == nullptr && count > 0)) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "HDU list or visitor is null");
    return;
  }
  checkInput(index, "index", __func__);  // without an index every entry is null
  loadIndexedImages(index, type, pnum, positions, count, visit, context, __func__);
}

hux_error_code hux_fits_index_load_image_into(const hux_fits_index* index, hux_image* image, hux_size pnum,
                                              hux_size position) {
  if (!checkInput(index, "index", __func__) || !checkInput(image, "image", __func__)) {
    return hux_error_get_code();
  }
  // The type is left unspecified because the given image sets the one converted to. The returned
  // pointer is only tested; the image stays the caller's. On failure its pixels must not be used.
  return loadIndexedImage(*index, HUX_TYPE_UNSPECIFIED, pnum, position, image, __func__) != nullptr
             ? HUX_ERROR_NONE
             : hux_error_get_code();
}

}  // extern "C"
