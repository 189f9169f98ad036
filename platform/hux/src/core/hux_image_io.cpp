// Image load and save: plain image HDUs are read from where the header walk found them,
// tile-compressed ones and saves go through cfitsio.
#include "hux_fits_index.hpp"
#include "hux_fitsfile.hpp"
#include "hux_header_io.hpp"
#include "hux_image_impl.hpp"
#include "hux_image_read.hpp"

#include <hux/hux_fits.h>
#include <hux/hux_mask.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace hux::core;

namespace {

// Loads a single image plane, or one plane from each of several HDUs, and saves an image as a new
// file or as a further HDU. A load starts from an index of the file's headers, checks type, HDU
// and plane against it, and then reads through a plain descriptor or cfitsio depending on the kind
// of HDU. Both routes compare the file's identity with the one in the index, because the recorded
// positions hold only for that file. A save maps the requested type to a BITPIX and writes header
// and pixels through cfitsio.
int fitsDatatype(hux_type type) {
  switch (type) {
    case HUX_TYPE_INT:
      return TINT;
    case HUX_TYPE_FLOAT:
      return TFLOAT;
    default:
      return TDOUBLE;
  }
}

// Marks the pixels i for which undefined(i) holds as rejected: 0 in an int image, NaN in a real
// one. The mask is made only when there is such a pixel.
template <typename Undefined>
bool rejectUndefined(hux_image* image, Undefined undefined, const char* where) {
  // The first pass only searches, so an image without undefined pixels gets no mask. The second
  // pass starts at the pixel found.
  const long long count = pixelCount(image);
  long long first = 0;
  while (first < count && !undefined(first)) {
    ++first;
  }
  if (first == count) {
    return true;
  }
  hux_mask* mask = maskOf(image);
  if (mask == nullptr) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return false;
  }
  withPixelType(image->type, [&](auto tag) {
    using T = decltype(tag);
    T* pixels = pixelsOf<T>(image);
    // The int branch yields 0; the NaN branch applies to float and double only, but has to compile
    // for int too.
    const T blank = std::is_integral_v<T> ? T{} : std::numeric_limits<T>::quiet_NaN();
    for (long long i = first; i < count; ++i) {
      // The predicate may look at the pixel itself, as the one from readRealPixels does, so it is
      // asked before that pixel is overwritten.
      if (undefined(i)) {
        pixels[i] = blank;
        mask->data[static_cast<size_t>(i)] = HUX_BINARY_1;
      }
    }
  });
  return true;
}

// Index of the first NaN of n values, or n; blocks are tested without branches, so that the test
// of a whole image costs little next to reading it.
template <typename T>
long long firstNan(const T* values, long long n) {
  // With n = 10000 the blocks are 0 to 4095, 4096 to 8191 and 8192 to 9999. Only a block known to
  // hold a NaN is gone through a second time to find its position.
  constexpr long long kBlockValues = 4096;
  for (long long start = 0; start < n; start += kBlockValues) {
    const long long end = std::min(n, start + kBlockValues);
    bool any = false;
    for (long long i = start; i < end; ++i) {
      // Only a NaN differs from itself. Using |= without an early exit leaves the loop free of
      // branches, which lets the compiler vectorise it.
      any |= values[i] != values[i];
    }
    if (any) {
      for (long long i = start; i < end; ++i) {
        if (values[i] != values[i]) {
          return i;
        }
      }
    }
  }
  return n;
}

// Real pixels of a real HDU, read as they stand: NaN is rejected, infinities stay values.
template <typename T>
bool readRealPixels(fitsfile* file, hux_image* image, long long* firstPixel, const char* where) {
  // T must be the C type of image->type, since the buffer is filled according to the latter and
  // searched as T.
  int anyUndefined = 0;
  int status = 0;
  const long long count = pixelCount(image);
  // The null pointer for the undefined value turns off cfitsio's own checking, so NaN arrives in
  // the buffer unchanged and is looked for afterwards.
  fits_read_pixll(file, fitsDatatype(image->type), firstPixel, count, nullptr, image->pixels, &anyUndefined, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
    return false;
  }
  const T* pixels = pixelsOf<T>(image);
  if (firstNan(pixels, count) == count) {
    return true;
  }
  return rejectUndefined(
      image, [pixels](long long i) { return std::isnan(pixels[i]); }, where);
}

// Reads the image's pixels from firstPixel on. Undefined pixels (BLANK, or NaN in a real HDU) are
// rejected; they read as 0 in an int image and as NaN in a real one. Infinities of a real HDU read
// into a real image stay values.
bool readPixels(fitsfile* file, hux_image* image, int bitpix, long long* firstPixel, const char* where) {
  // A negative BITPIX means floating-point data. Real data read into a real image needs no flag
  // array, because NaN marks the undefined pixels itself; the other combinations go on to the
  // flagged read below.
  if (bitpix < 0 && image->type == HUX_TYPE_FLOAT) {
    return readRealPixels<float>(file, image, firstPixel, where);
  }
  if (bitpix < 0 && image->type == HUX_TYPE_DOUBLE) {
    return readRealPixels<double>(file, image, firstPixel, where);
  }
  const long long count = pixelCount(image);
  // One flag per pixel, since an int image has no value of its own that could stand for undefined.
  std::unique_ptr<char[]> undefined(new (std::nothrow) char[static_cast<size_t>(count)]);
  if (!undefined) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return false;
  }
  int anyUndefined = 0;
  int status = 0;
  fits_read_pixnullll(file, fitsDatatype(image->type), firstPixel, count, image->pixels, undefined.get(), &anyUndefined,
                      &status);
  if (status == NUM_OVERFLOW) {  // values beyond the requested type are saturated
    // The overflow also leaves messages on cfitsio's error stack; they are cleared so that they do
    // not turn up with a later error.
    fits_clear_errmsg();
    status = 0;
  }
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
    return false;
  }
  if (anyUndefined == 0) {
    return true;
  }
  const char* flags = undefined.get();
  return rejectUndefined(
      image, [flags](long long i) { return flags[i] != 0; }, where);
}

// Plane pnum of a tile-compressed HDU, read through cfitsio, into image (the plane's size).
bool readCompressedPlane(const hux_fits_index& index, hux_size position, const ImageLayout& layout, hux_size pnum,
                         hux_image* image, const char* where) {
  auto file = FitsFile::open(index.filename.c_str(), FitsFile::Mode::ReadOnly, where);
  if (!file || !file->moveTo(position, where) || !file->checkDataInFile(where)) {
    return false;
  }
  // Compared after opening, so that the check applies to the file about to be read. If it was
  // replaced or modified since, the layout from the index may no longer fit.
  if (!file->hasIdentity(index.identity)) {
    hux_error_set_message(where, HUX_ERROR_FILE_IO, "%s changed since its headers were read", index.filename.c_str());
    return false;
  }
  // First pixel of the plane: (1, 1, plane coordinates counted over the axes from the third on).
  long long firstPixel[kMaxAxes] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Splits pnum into coordinates with the third axis running fastest. With axes[2] = 4 and axes[3]
  // = 3, plane 6 gives 6 % 4 + 1 = 3, then 1 % 3 + 1 = 2, so reading starts at (1, 1, 3, 2).
  long long rest = pnum;
  for (int axis = 2; axis < layout.naxis; ++axis) {
    firstPixel[axis] = rest % layout.axes[axis] + 1;
    rest /= layout.axes[axis];
  }
  // A reused image may still carry the marks of the plane it held before; they must not mix with
  // those of this one.
  hux_mask_delete(image->bpm);
  image->bpm = nullptr;
  return readPixels(file->get(), image, layout.bitpix, firstPixel, where);
}

// Plane pnum of a plain image HDU, read from where the index found its data.
bool readPlainPlane(const hux_fits_index& index, const IndexedFile* opened, const ImageLayout& layout, hux_size pnum,
                    hux_image* image, const char* where) {
  // A caller loading several HDUs passes its open file to save an open and an identity check per
  // plane. Otherwise the file is opened for this one read and closed on return.
  if (opened != nullptr) {
    return readImagePlane(opened->descriptor(), layout, pnum, image, where);
  }
  const IndexedFile file(index, where);
  return file.ok() && readImagePlane(file.descriptor(), layout, pnum, image, where);
}

}  // namespace

namespace hux::core {

// On failure the error is recorded and fd is negative, which the destructor takes as nothing to
// close. Callers must test ok() before using the descriptor.
IndexedFile::IndexedFile(const hux_fits_index& index, const char* where)
    : fd(::open(index.filename.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd < 0) {
    hux_error_set_message(where, errno == ENOENT ? HUX_ERROR_FILE_NOT_FOUND : HUX_ERROR_FILE_IO, "%s: %s",
                          index.filename.c_str(), std::strerror(errno));
    return;
  }
  FileIdentity identity;
  // The identity is taken from the open descriptor, not from the name, so a file renamed over this
  // one afterwards cannot change what is read.
  if (!identityOf(fd, &identity) || !(identity == index.identity)) {
    hux_error_set_message(where, HUX_ERROR_FILE_IO, "%s changed since its headers were read", index.filename.c_str());
    ::close(fd);
    fd = -1;
  }
}

IndexedFile::~IndexedFile() {
  if (fd >= 0) {
    ::close(fd);
  }
}

// With into given, the plane is read into that image, whose own pixel type applies and type is
// ignored; the same pointer is returned on success. Otherwise a new image is made, which the
// caller owns. Returns null with the error recorded on failure.
hux_image* loadIndexedImage(const hux_fits_index& index, hux_type type, hux_size pnum, hux_size position,
                            hux_image* into, const char* where, const IndexedFile* opened) {
  if (into == nullptr && type != HUX_TYPE_UNSPECIFIED && !isPixelType(type)) {
    hux_error_set_message(where, HUX_ERROR_INVALID_TYPE, "pixel type %d", static_cast<int>(type));
    return nullptr;
  }
  const hux_fits_index::Hdu* hdu = indexedHdu(index, position, where);
  if (hdu == nullptr) {
    return nullptr;
  }
  const HduKind kind = kindOf(hdu->header.get(), position);
  ImageLayout layout;
  if (!indexedLayout(index, *hdu, kind, &layout, where)) {
    return nullptr;
  }
  if (layout.naxis < 1) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "HDU %lld has NAXIS %d", position, layout.naxis);
    return nullptr;
  }
  const long long planes = layout.planes();
  // Planes count from 0, so a two-dimensional image has only plane 0.
  if (pnum < 0 || pnum >= planes) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "plane %lld of %lld", pnum, planes);
    return nullptr;
  }
  hux_image* image = into;
  if (image == nullptr) {
    image = newImageUninitialised(
        layout.width(), layout.height(),
        type == HUX_TYPE_UNSPECIFIED ? naturalType(layout.bitpix, layout.bzero, layout.bscale) : type);
    if (image == nullptr) {
      return nullptr;
    }
  } else if (image->nx != layout.width() || image->ny != layout.height() || !isPixelType(image->type)) {
    hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "a %lld x %lld image for a %lld x %lld plane", image->nx,
                          image->ny, layout.width(), layout.height());
    return nullptr;
  }
  const bool read = kind == HduKind::CompressedImage ? readCompressedPlane(index, position, layout, pnum, image, where)
                                                     : readPlainPlane(index, opened, layout, pnum, image, where);
  if (!read) {
    // Only an image made here is deleted; one passed in stays the caller's even when the read
    // fails.
    if (image != into) {
      hux_image_delete(image);
    }
    return nullptr;
  }
  return image;
}

// Calls visit once for each position, in list order, with null where the load failed, so the
// visitor can match results to requests by i. Images are not deleted here: they pass to the
// visitor.
void loadIndexedImages(const hux_fits_index* index, hux_type type, hux_size pnum, const hux_size* positions,
                       hux_size count, void (*visit)(void* context, hux_size i, hux_image* image), void* context,
                       const char* where) {
  // Opened once and shared by all plain planes; compressed planes open the file again through
  // cfitsio. With a null index nothing is opened and each visit gets null.
  std::unique_ptr<IndexedFile> file;
  if (index != nullptr) {
    file = std::make_unique<IndexedFile>(*index, where);
  }
  for (hux_size i = 0; i < count; ++i) {
    visit(
        context, i,
        file && file->ok() ? loadIndexedImage(*index, type, pnum, positions[i], nullptr, where, file.get()) : nullptr);
  }
}

}  // namespace hux::core

namespace {

// BITPIX of a save type; 0 for a type that cannot be saved.
int bitpixOf(hux_type type) {
  // USHORT_IMG and ULONG_IMG are cfitsio codes rather than true BITPIX values: the data are stored
  // as signed integers of 16 or 32 bits with a BZERO offset.
  switch (type) {
    case HUX_TYPE_UCHAR:
      return BYTE_IMG;
    case HUX_TYPE_SHORT:
      return SHORT_IMG;
    case HUX_TYPE_USHORT:
      return USHORT_IMG;
    case HUX_TYPE_INT:
      return LONG_IMG;
    case HUX_TYPE_UINT:
      return ULONG_IMG;
    case HUX_TYPE_FLOAT:
      return FLOAT_IMG;
    case HUX_TYPE_DOUBLE:
      return DOUBLE_IMG;
    default:
      return 0;
  }
}

// Name of a file next to target that does not exist yet, for writing before the final rename.
std::string scratchName(const std::string& target) {
  // One generator per thread, so concurrent saves need no lock around it.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[40];
    // The suffix has 5 + 16 + 4 = 25 characters and a terminator, which fits the 40 bytes.
    std::snprintf(suffix, sizeof suffix, ".hux-%016llx.tmp", static_cast<unsigned long long>(random()));
    std::string name = target + suffix;
    if (::access(name.c_str(), F_OK) != 0) {
      return name;
    }
  }
  // An empty name tells saveCreate that every attempt met an existing file.
  return std::string();
}

// Appends one two-dimensional image HDU with its header and pixels. The rejection mask is not
// written.
bool writeImageHdu(fitsfile* file, const hux_image* image, int bitpix, const hux_propertylist* header,
                   const char* where) {
  int status = 0;
  long long axes[2] = {image->nx, image->ny};
  fits_create_imgll(file, bitpix, 2, axes, &status);
  if (!fitsOk(status, HUX_ERROR_FILE_IO, where)) {
    return false;
  }
  // The header goes in before the pixels, because header cards added later could make cfitsio move
  // data already written.
  if (!writeHeader(file, header, where)) {
    return false;
  }
  fits_write_img(file, fitsDatatype(image->type), 1, pixelCount(image), image->pixels, &status);
  // Saving refuses values that do not fit, whereas loading saturates them: a pixel of 70000 saved
  // as 16-bit signed integers is reported as an error.
  if (status == NUM_OVERFLOW) {
    fits_clear_errmsg();
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "pixel values exceed BITPIX %d", bitpix);
    return false;
  }
  return fitsOk(status, HUX_ERROR_FILE_IO, where);
}

// Writes everything to a scratch file and renames it at the end, so an existing file of that name
// stays intact until the new one is complete. The scratch file lies in the same directory, as a
// rename does not work across file systems.
hux_error_code saveCreate(const hux_image* image, const std::string& filename, int bitpix,
                          const hux_propertylist* header, const char* where) {
  const std::string scratch = scratchName(filename);
  if (scratch.empty()) {
    return hux_error_set_message(where, HUX_ERROR_FILE_NOT_CREATED, "%s", filename.c_str());
  }
  auto file = FitsFile::create(scratch, where);
  if (!file) {
    return hux_error_get_code();
  }
  // The close counts as part of the write, since buffered data may reach the disk only then and
  // fail there.
  const bool written = writeImageHdu(file->get(), image, bitpix, header, where) && file->close(where);
  file.reset();
  if (!written) {
    std::remove(scratch.c_str());
    return hux_error_get_code();
  }
  if (std::rename(scratch.c_str(), filename.c_str()) != 0) {
    std::remove(scratch.c_str());
    return hux_error_set_message(where, HUX_ERROR_FILE_NOT_CREATED, "%s", filename.c_str());
  }
  return HUX_ERROR_NONE;
}

// Adds the image to the existing file directly, without a scratch copy.
hux_error_code saveExtend(const hux_image* image, const char* filename, int bitpix, const hux_propertylist* header,
                          const char* where) {
  auto file = FitsFile::open(filename, FitsFile::Mode::ReadWrite, where);
  if (!file) {
    return hux_error_get_code();
  }
  const int count = file->countHdus(where);
  // HDU positions count from 0 here, so the last of 3 HDUs is at 2. Starting from the last one
  // puts the new HDU at the end.
  if (count < 1 || !file->moveTo(count - 1, where)) {
    return hux_error_get_code();
  }
  if (!writeImageHdu(file->get(), image, bitpix, header, where) || !file->close(where)) {
    return hux_error_get_code();
  }
  return HUX_ERROR_NONE;
}

}  // namespace

extern "C" {

// Type and HDU number are checked before the file is touched. The index lives only for this call;
// the returned image belongs to the caller.
hux_image* hux_image_load(const char* filename, hux_type type, hux_size pnum, hux_size xtnum) {
  if (type != HUX_TYPE_UNSPECIFIED && !isPixelType(type)) {
    hux_error_set_message(__func__, HUX_ERROR_INVALID_TYPE, "pixel type %d", static_cast<int>(type));
    return nullptr;
  }
  if (xtnum < 0 || xtnum >= kMaxHdus) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "HDU %lld", xtnum);
    return nullptr;
  }
  const std::unique_ptr<hux_fits_index> index(readFitsIndex(filename, xtnum, __func__));
  return index ? loadIndexedImage(*index, type, pnum, xtnum, nullptr, __func__) : nullptr;
}

void hux_image_load_each(const char* filename, hux_type type, hux_size pnum, const hux_size* xtnums, hux_size count,
                         void (*visit)(void* context, hux_size i, hux_image* image), void* context) {
  // Without a usable visitor or list no visit takes place; other failures are reported through
  // null images, one per entry.
  if (visit == nullptr || (xtnums == nullptr && count > 0)) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "HDU list or visitor is null");
    return;
  }
  std::unique_ptr<hux_fits_index> index;
  if (type != HUX_TYPE_UNSPECIFIED && !isPixelType(type)) {
    hux_error_set_message(__func__, HUX_ERROR_INVALID_TYPE, "pixel type %d", static_cast<int>(type));
  } else {
    // One index up to the highest HDU asked for serves the whole list: for 3, 7 and 5 that is 7.
    // The limit is clamped to 0 .. kMaxHdus - 1, so that an entry out of range does not stop the
    // index from being read for the others.
    const hux_size last = count > 0 ? *std::max_element(xtnums, xtnums + count) : 0;
    index.reset(readFitsIndex(filename, std::min<hux_size>(std::max<hux_size>(last, 0), kMaxHdus - 1), __func__));
  }
  // Also reached with a null index, after a bad type or an unreadable file, so that the visitor
  // still gets its call for each entry.
  loadIndexedImages(index.get(), type, pnum, xtnums, count, visit, context, __func__);
}

hux_error_code hux_image_save(const hux_image* image, const char* filename, hux_type type,
                              const hux_propertylist* header, unsigned mode) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  if (filename == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "file name is null");
  }
  // An unspecified save type means the image's own pixel type, so the file holds the values
  // without conversion.
  const int bitpix = bitpixOf(type == HUX_TYPE_UNSPECIFIED ? image->type : type);
  if (bitpix == 0) {
    return hux_error_set_message(__func__, HUX_ERROR_INVALID_TYPE, "save type %d", static_cast<int>(type));
  }
  // The mode must equal one of the two values exactly; combined flags end in the default branch.
  switch (mode) {
    case HUX_IO_CREATE:
      return saveCreate(image, filename, bitpix, header, __func__);
    case HUX_IO_EXTEND:
      return saveExtend(image, filename, bitpix, header, __func__);
    default:
      return hux_error_set_message(__func__, HUX_ERROR_UNSUPPORTED_MODE, "mode %u", mode);
  }
}

}  // extern "C"
