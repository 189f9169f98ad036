/*
 * Opens one HDU of a FITS file, works out from its header whether it holds an image, a cube, a
 * vector or a binary table, and loads it in the matching form. OpenFile has to succeed first: it
 * stores the file's index and the sizes, plane count and kind flags that the loaders read. The
 * pixel and table loaders clear load_error on entry and set it to the reason when they fail.
 * LoadImageExtensionsAsOne instead joins the images of several HDUs side by side and replaces the
 * recorded sizes and kind with those of the mosaic.
 */
#include "vyx/DataFile.h"

#include <hux/hux.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "HeaderKeys.h"
#include "ImageLimits.h"
#include "vyx/ExactIntegers.h"
#include "vyx/HuxHandles.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageIO.h"

namespace vyx {

using detail::HeaderBool;
using detail::HeaderInt;
using detail::HeaderSize;
using detail::HeaderText;

namespace {

// A size for an int field: one beyond int's range reads as its limit, never wrapped.
int SaturatedInt(std::int64_t value) {
  // Clamping comes before the cast because a value outside int's range would not survive it:
  // 3000000000 gives 2147483647.
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Summary of an HDU from its raw header (a tile-compressed image reads as its table).
FitsExtension summaryOf(const hux_propertylist* header) {
  // Missing keys read as 0, so an HDU without axes gets width 0, while any HDU with fewer than two
  // axes gets height 1.
  FitsExtension summary;
  summary.number_axis = HeaderInt(header, "NAXIS");
  summary.image_width = SaturatedInt(HeaderSize(header, "NAXIS1"));
  summary.image_height = summary.number_axis > 1 ? SaturatedInt(HeaderSize(header, "NAXIS2")) : 1;
  return summary;
}

// Mosaic cells as hux_fits_index_load_each hands them over.
struct CellLoad {
  std::function<void(hux_size, hux_image*)> place;
  // The library takes a plain function and a context pointer, so the context must be a CellLoad
  // that outlives the loading call.
  static void visit(void* context, hux_size i, hux_image* image) { static_cast<CellLoad*>(context)->place(i, image); }
};

// The largest magnitude a value of an integer HDU can have (header BITPIX or, tile-compressed,
// ZBITPIX, with its BZERO and BSCALE); 0 for a real one.
double LargestIntegerMagnitude(const hux_propertylist* header) {
  // For a tile-compressed image BITPIX describes the table's bytes, so ZBITPIX is preferred
  // whenever it is there.
  const int bitpix = HeaderInt(header, hux_propertylist_has(header, "ZBITPIX") ? "ZBITPIX" : "BITPIX");
  // Signed types count by their most negative value, 2^(bits - 1), and 8-bit data, unsigned in
  // FITS, by 255. Negative BITPIX values mean real data and fall through to 0.
  const double largest = bitpix == 8    ? 255.0
                         : bitpix == 16 ? 32768.0
                         : bitpix == 32 ? 2147483648.0
                         : bitpix == 64 ? 9223372036854775808.0
                                        : 0.0;
  if (largest == 0.0) return 0.0;
  const double bzero = hux_propertylist_has(header, "BZERO") ? hux_propertylist_get_double(header, "BZERO") : 0.0;
  const double bscale = hux_propertylist_has(header, "BSCALE") ? hux_propertylist_get_double(header, "BSCALE") : 1.0;
  // This is an upper bound for |BZERO + BSCALE * value|. For 16-bit data with BZERO 32768 and
  // BSCALE 1 it gives 32768 + 32768 = 65536.
  return std::fabs(bzero) + std::fabs(bscale) * largest;
}

// True when every value of an integer HDU is a float exactly: within 2^24 of zero.
bool IntegersFitFloat(const hux_propertylist* header) { return LargestIntegerMagnitude(header) <= FLOAT_INTEGERS; }

// The pixel type of a mosaic: int when every cell is int; else float when the int cells' values
// are floats exactly too; else double.
class MosaicType {
 public:
  // Each flag can change in one direction only, so the order in which cells are added does not
  // matter.
  void add(hux_type cell, const hux_propertylist* header) {
    real |= cell != HUX_TYPE_INT;
    wide |= cell == HUX_TYPE_DOUBLE;
    if (cell == HUX_TYPE_INT) integers_fit_float &= IntegersFitFloat(header);
  }
  // A float cell beside unscaled 16-bit ones gives float (32768 is within 2^24), but beside
  // unscaled 32-bit ones it gives double, since 2147483648 is not.
  hux_type type() const {
    if (!real) return HUX_TYPE_INT;
    return wide || !integers_fit_float ? HUX_TYPE_DOUBLE : HUX_TYPE_FLOAT;
  }

 private:
  bool real = false;
  bool wide = false;
  bool integers_fit_float = true;
};

}  // namespace

DataFile::DataFile()
    : logger(nullptr),
      file_position(0),
      number_axis(0),
      number_planes(0),
      number_extensions(0),
      image_width(0),
      image_height(0),
      is_vector(false),
      is_image(false),
      is_cube(false),
      is_bintable(false) {}

DataFile::~DataFile() = default;

void DataFile::set_logger(VyxLogger* in_logger) { logger = in_logger; }

void DataFile::logHeaderError(const std::string& reason) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                           "Error loading property list from " + file_name + " : " + reason);
}

// Makes the HDU at position the opened one and records summaries of all HDUs. On failure it
// returns false with the reason in load_error.
bool DataFile::OpenFile(const std::string& filename, int position) {
  file_name = filename;
  file_position = position;
  load_error.clear();
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "DataFile: Opening data file: " + file_name);

  struct stat info;
  if (::stat(file_name.c_str(), &info) != 0) {
    // errno is saved at once, before another call can overwrite it.
    const int error = errno;
    failLoad(std::strerror(error));
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "Error opening data file: " + file_name + " : " + load_error);
    return false;
  }
  // The stamp changes with the file's name, size or modification time. Reopening an unchanged
  // file, for instance at another HDU, keeps the record of scanned planes, so the rounding warning
  // is not repeated; a changed file starts afresh.
  const std::string stamp = file_name + '\n' + std::to_string(info.st_size) + '\n' +
                            std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
  if (stamp != scanned_file) {
    scanned_file = stamp;
    rounding_scans.clear();
  }

  HuxFitsIndexPtr headers(hux_fits_index_load(file_name.c_str()));
  const hux_propertylist* header = headers ? hux_fits_index_get_header(headers.get(), position) : nullptr;
  // Three failures are told apart: a position within the file whose header cannot be had, a
  // position past the last HDU, and a file that could not be indexed, for which the library's
  // message is used.
  if (header == nullptr) {
    if (headers) {
      failLoad(position < hux_fits_index_get_size(headers.get())
                   ? "HDU " + std::to_string(position) + " has a damaged header"
                   : "the file has no HDU " + std::to_string(position));
    } else {
      failLoad(GetHuxErrorMessage());
    }
    logHeaderError(load_error);
    return false;
  }
  // classifyHDU mostly just sets flags, so those of the previous HDU must be cleared first.
  is_vector = is_image = is_cube = is_bintable = false;
  if (!classifyHDU(header)) return false;

  // The primary HDU and the extensions are recorded whichever position was opened, because the
  // mosaic and get_FitsExtensionInfo depend on them.
  recordPrimaryHDU(hux_fits_index_get_header(headers.get(), 0));
  recordExtensions(headers.get());
  // The index is moved last: the steps above still read through headers, which is empty
  // afterwards. The headers belong to the index, so replacing it ends the life of those of the
  // file opened before.
  index = std::move(headers);
  return true;
}

// Derives the kind flags, the full 64-bit sizes and the plane count from the header. It returns
// false for anything but 0 to 3 axes.
bool DataFile::classifyHDU(const hux_propertylist* header) {
  const std::string position_text = std::to_string(file_position);
  if (file_position > 0 && HeaderText(header, "XTENSION") == "BINTABLE") {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "HDU " + position_text + " contains binary table");
    is_bintable = true;
  }

  bool compressed = false;
  number_axis = HeaderInt(header, "NAXIS");
  // Axes that do not exist count as length 1, so an HDU without data is described as 1 x 1.
  image_width = number_axis > 0 ? HeaderSize(header, "NAXIS1") : 1;
  image_height = number_axis > 1 ? HeaderSize(header, "NAXIS2") : 1;
  // A tile-compressed image is stored as a binary table whose NAXIS keys describe the table. The Z
  // keys hold the shape of the image itself, so they replace the values just read and the table
  // flag is withdrawn.
  if (is_bintable && HeaderBool(header, "ZIMAGE")) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                             "HDU " + position_text + " contains compressed binary table with image data");
    is_bintable = false;
    compressed = true;
    number_axis = HeaderInt(header, "ZNAXIS");
    image_width = number_axis > 0 ? HeaderSize(header, "ZNAXIS1") : 1;
    image_height = number_axis > 1 ? HeaderSize(header, "ZNAXIS2") : 1;
  }

  switch (number_axis) {
    case 2:
      number_planes = 1;
      // A plain binary table also has two axes (bytes per row and rows) and comes through here
      // with is_bintable set; it must not count as an image.
      is_image = !is_bintable;
      return true;
    case 0:
      number_planes = 0;
      // An HDU with a header but no data counts as an image with no planes.
      is_image = true;
      return true;
    case 1:
      number_planes = 1;  // shown as one row
      is_vector = true;
      return true;
    case 3:
      is_cube = true;
      // The third axis of a compressed cube is found only under ZNAXIS3, as its table has just two
      // axes.
      number_planes = HeaderSize(header, compressed ? "ZNAXIS3" : "NAXIS3");
      return true;
    default:
      number_planes = 0;
      failLoad("the HDU has " + std::to_string(number_axis) + " axes");
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "File contains " + std::to_string(number_axis) + " axes");
      return false;
  }
}

void DataFile::recordPrimaryHDU(const hux_propertylist* header) {
  // Resetting first keeps the sizes of an earlier file from showing when this header is damaged.
  primaryHDU = FitsExtension();
  primaryHDU.extension = "IMAGE";
  if (header == nullptr) {
    logHeaderError("HDU 0 has a damaged header");
    return;
  }
  // The fields are copied one by one because assigning the whole summary would overwrite the
  // extension text set above.
  const FitsExtension summary = summaryOf(header);
  primaryHDU.number_axis = summary.number_axis;
  primaryHDU.image_width = summary.image_width;
  primaryHDU.image_height = summary.image_height;
}

// Rebuilds the list so that extension n sits at entry n - 1. HDU 0 is not counted: a file of four
// HDUs gives three extensions.
void DataFile::recordExtensions(const hux_fits_index* headers) {
  extensions.clear();
  number_extensions = static_cast<int>(std::min<hux_size>(hux_fits_index_get_size(headers) - 1, INT_MAX));
  for (int position = 1; position <= number_extensions; ++position) {
    const hux_propertylist* header = hux_fits_index_get_header(headers, position);
    if (header == nullptr) {
      // A placeholder keeps entry n - 1 describing extension n.
      logHeaderError("HDU " + std::to_string(position) + " has a damaged header");
      extensions.push_back(FitsExtension());
      continue;
    }
    FitsExtension summary = summaryOf(header);
    summary.extension = HeaderText(header, "XTENSION");
    // An extension without EXTNAME is named after its type, such as IMAGE.
    summary.extensionName = hux_propertylist_has(header, "EXTNAME") ? HeaderText(header, "EXTNAME") : summary.extension;
    extensions.push_back(summary);
  }
}

// The header belongs to the index and is valid only until OpenFile replaces it. The result is null
// before a file has been opened.
const hux_propertylist* DataFile::openedHeader() const {
  return index ? hux_fits_index_get_header(index.get(), file_position) : nullptr;
}

void DataFile::failLoad(const std::string& reason) { load_error = reason; }

// The members keep 64 bits for the size checks; only these getters narrow them to int.
int DataFile::get_NumberPlanes() const { return SaturatedInt(number_planes); }
int DataFile::get_ImageWidth() const { return SaturatedInt(image_width); }
int DataFile::get_ImageHeight() const { return SaturatedInt(image_height); }

// Extensions are numbered from 1, so number 3 returns entry 2, and numbers out of range give null.
// The pointer refers into the list and becomes invalid when the next file is recorded.
FitsExtension* DataFile::get_FitsExtensionInfo(int extension_number) {
  if (extension_number < 1 || extension_number > number_extensions ||
      static_cast<std::size_t>(extension_number) > extensions.size()) {
    return nullptr;
  }
  return &extensions[static_cast<std::size_t>(extension_number) - 1];
}

// Gives callers a 1 x 1 image in place of a table and sets the reported size to match. Without
// axes classifyHDU has already set both lengths to 1.
hux_image* DataFile::binaryTablePlaceholder() {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                           "HDU " + std::to_string(file_position) + " of file " + file_name + " has no image data");
  if (number_axis != 0) {
    image_width = 1;
    image_height = 1;
  }
  return hux_image_new(1, 1, HUX_TYPE_INT);
}

// Takes 64-bit lengths so that the true size is judged and reported, not one cut to int's range.
bool DataFile::sizeAllowed(std::int64_t width, std::int64_t height) {
  if (detail::ImageSizeAllowed(width, height)) return true;
  failLoad("Image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, load_error + ": " + file_name);
  return false;
}

// Warns when integer data has lost digits by being held as double. The cheap tests on pixel type
// and header range come first, so pixels are scanned only where the header allows such values.
// Each plane is scanned at most once, and each HDU warned of at most once, until the file changes.
void DataFile::warnOfRoundedIntegers(const hux_image* image, int hdu, int plane) {
  if (hux_image_get_type(image) != HUX_TYPE_DOUBLE) return;
  const hux_propertylist* header = index ? hux_fits_index_get_header(index.get(), hdu) : nullptr;
  if (header == nullptr || LargestIntegerMagnitude(header) < DOUBLE_INTEGERS) return;
  RoundingScan& scan = rounding_scans[hdu];
  // The insertion reports false for a plane already scanned, which then needs no second pass.
  if (scan.warned || !scan.planes.insert(plane).second) return;
  const double* pixels = hux_image_get_data_double_const(image);
  const double* end = pixels + hux_image_get_size_x(image) * hux_image_get_size_y(image);
  const double* beyond = FirstBeyondDoubleIntegers(pixels, end);
  if (beyond == end) return;
  scan.warned = true;
  char value[32];
  // 17 significant digits identify a double exactly, and with sign, point and exponent they fit in
  // the 32 bytes.
  std::snprintf(value, sizeof value, "%.17g", *beyond);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                           "DataFile: HDU " + std::to_string(hdu) + " of file " + file_name +
                               " holds integers beyond 2^53 (such as " + value +
                               "): they are held as doubles, rounded to 53 significant bits");
}

// Loads one plane of the opened HDU. The object keeps no pointer to the image, which is the
// caller's; null comes with the reason in load_error.
hux_image* DataFile::LoadImage(int plane_number) {
  load_error.clear();
  // Tables are answered before the size check, since their axis lengths are row bytes and row
  // counts rather than pixels.
  if (is_bintable) return binaryTablePlaceholder();
  if (!sizeAllowed(image_width, image_height)) return nullptr;
  hux_image* image = hux_fits_index_load_image(index.get(), HUX_TYPE_UNSPECIFIED, plane_number, file_position);
  if (image == nullptr) {
    failLoad(GetHuxErrorMessage());
  } else {
    warnOfRoundedIntegers(image, file_position, plane_number);
  }
  return image;
}

// Vectors, plain tables and an object with no file opened have no image type here.
hux_type DataFile::get_ImageType() const {
  if (!index || !(is_image || is_cube)) return HUX_TYPE_INVALID;
  return hux_fits_index_get_image_type(index.get(), file_position);
}

// Fills an image the caller already holds, so nothing is allocated or checked for size here. It
// needs a file opened beforehand.
bool DataFile::LoadImageInto(hux_image* image, int plane_number) {
  load_error.clear();
  if (hux_fits_index_load_image_into(index.get(), image, plane_number, file_position) == HUX_ERROR_NONE) {
    warnOfRoundedIntegers(image, file_position, plane_number);
    return true;
  }
  failLoad(GetHuxErrorMessage());
  return false;
}

// Reads the file again by name and position instead of through the index. The size is checked as a
// single row.
hux_vector* DataFile::LoadVector() {
  load_error.clear();
  if (!sizeAllowed(image_width, 1)) return nullptr;
  hux_vector* vector = LoadHuxVector(file_name.c_str(), file_position);
  if (vector == nullptr) failLoad(GetHuxErrorMessage());
  return vector;
}

// The extension is chosen by the argument, independently of the opened position; only the file
// name is taken from OpenFile.
hux_table* DataFile::LoadBinaryTable(int extension_number) {
  load_error.clear();
  // Null values (TNULL of integer columns, NaN of real ones) load as invalid cells.
  hux_table* table = hux_table_load(file_name.c_str(), extension_number, 1);
  if (table == nullptr) {
    failLoad(GetHuxErrorMessage());
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading binary table: " + load_error);
  }
  return table;
}

hux_propertylist* DataFile::LoadPropertyList() {
  const hux_propertylist* header = openedHeader();
  // A duplicate is returned so that the caller's list outlives the index that owns the original.
  return header != nullptr ? hux_propertylist_duplicate(header) : nullptr;
}

hux_wcs* DataFile::LoadWCS() {
  const hux_propertylist* header = openedHeader();
  return header != nullptr ? GetHuxWcs(header) : nullptr;
}

// Places the usable image HDUs side by side in cells of equal size and returns the mosaic, with
// the HDUs left out listed in invalid_image_hdus. HDU 0 must be the opened one, because its cell
// size comes from image_width and image_height. Both are overwritten with the mosaic's size, so
// each call needs an OpenFile before it.
hux_image* DataFile::LoadImageExtensionsAsOne(int plane_number) {
  invalid_image_hdus.clear();
  load_error.clear();
  std::vector<int> usable;
  std::int64_t cell_width = 0;
  std::int64_t cell_height = 0;

  // Cells are chosen by the summaries, and each must give the image type of a loadable layout.
  MosaicType mosaic_type;
  // This test also adds the cell's type to the mosaic's, so it must stay last in each condition: a
  // cell refused for another reason must not influence the pixel type.
  const auto loadable = [this, &mosaic_type](int hdu) {
    const hux_type type = hux_fits_index_get_image_type(index.get(), hdu);
    if (type == HUX_TYPE_INVALID) {
      VyxLogger::writeToLogger(
          logger, VyxLogger::VYX_INFO,
          "HDU " + std::to_string(hdu) + " of file " + file_name + " cannot be shown: " + GetHuxErrorMessage());
      return false;
    }
    mosaic_type.add(type, hux_fits_index_get_header(index.get(), hdu));
    return true;
  };
  // A cell too large to load is left out like one without data.
  if (number_axis >= 1 && !is_bintable && primaryHDU.image_width > 0 && primaryHDU.image_height > 0 &&
      detail::ImageSizeAllowed(image_width, image_height) && loadable(0)) {
    usable.push_back(0);
    cell_width = image_width;
    cell_height = image_height;
  } else {
    VyxLogger::writeToLogger(
        logger, VyxLogger::VYX_INFO,
        "HDU " + std::to_string(file_position) + " of file " + file_name + " has no or invalid image data");
    invalid_image_hdus.push_back(0);
  }
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    const FitsExtension& summary = extensions[i];
    const int hdu = static_cast<int>(i) + 1;
    // A damaged HDU is listed as invalid whatever it was meant to hold, since its type cannot be
    // read.
    const bool damaged = hux_fits_index_get_header(index.get(), hdu) == nullptr;
    if (damaged) {
      invalid_image_hdus.push_back(hdu);
      continue;
    }
    // Other extensions are passed over without being listed. Tile-compressed images are among
    // them, as their XTENSION is BINTABLE.
    if (summary.extension != "IMAGE") continue;
    if (summary.number_axis == 2 && detail::ImageSizeAllowed(summary.image_width, summary.image_height) &&
        loadable(hdu)) {
      usable.push_back(hdu);
      // Width and height grow separately: images of 100 x 50 and 80 x 70 give cells of 100 x 70.
      cell_width = std::max<std::int64_t>(cell_width, summary.image_width);
      cell_height = std::max<std::int64_t>(cell_height, summary.image_height);
    } else {
      invalid_image_hdus.push_back(hdu);
    }
  }

  // From here on the object describes a flat image, even when no cell is usable and null is
  // returned.
  is_vector = is_cube = is_bintable = false;
  is_image = true;
  number_axis = 2;
  number_planes = 1;
  if (usable.empty()) {
    failLoad("the file has no HDU that can be shown");
    return nullptr;
  }

  // The product is formed in 64 bits and checked before anything is allocated: three cells 2000
  // wide make 6000 columns.
  const std::int64_t total_width = cell_width * static_cast<std::int64_t>(usable.size());
  if (!detail::ImageSizeAllowed(total_width, cell_height)) {
    failLoad("Mosaic of " + std::to_string(total_width) + " x " + std::to_string(cell_height) + " pixels is too large");
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, load_error + ": " + file_name);
    return nullptr;
  }
  image_width = total_width;
  image_height = cell_height;

  HuxImagePtr mosaic(hux_image_new(image_width, image_height, mosaic_type.type()));
  if (mosaic == nullptr) {
    failLoad(GetHuxErrorMessage());
    return nullptr;
  }
  // One opening of the file for all cells. A cell that cannot be loaded or copied stays empty, its
  // error logged and its HDU listed; only a first cell that fails gives no mosaic.
  bool first_placed = false;
  const std::vector<hux_size> hdus(usable.begin(), usable.end());
  // Here j counts the usable cells, not HDUs: with HDUs 0, 2 and 3 usable, j = 2 is HDU 3 and
  // starts at column 2 * cell_width. HuxOwned takes over the loaded cell, so it is freed after
  // copying.
  CellLoad load{[&](hux_size j, hux_image* cell) {
    const bool placed = placeMosaicCell(mosaic.get(), HuxOwned(cell), usable[static_cast<std::size_t>(j)], plane_number,
                                        static_cast<std::int64_t>(j) * cell_width, cell_width, cell_height);
    if (j == 0) first_placed = placed;
  }};
  // The callback refers to local variables and first_placed is read straight afterwards, so the
  // cells must have been handed over by the time this call returns.
  hux_fits_index_load_each(index.get(), hux_image_get_type(mosaic.get()), plane_number, hdus.data(),
                           static_cast<hux_size>(hdus.size()), &CellLoad::visit, &load);
  if (!first_placed) return nullptr;
  // Failures of later cells do not spoil the mosaic, so their reason is dropped; they remain in
  // invalid_image_hdus.
  load_error.clear();
  return mosaic.release();
}

// Copies plane `plane` of HDU hdu, loaded in the mosaic's type (null when it did not load),
// centred into its cell, whose left column is x0 (from 0).
bool DataFile::placeMosaicCell(hux_image* mosaic, HuxImagePtr cell, int hdu, int plane, std::int64_t x0,
                               std::int64_t cell_width, std::int64_t cell_height) {
  if (cell != nullptr) {
    warnOfRoundedIntegers(cell.get(), hdu, plane);
    // Positions count from 1. With x0 = 200, a cell width of 100 and an image width of 80, x is
    // 200 + 10 + 1 = 211. An odd remainder leaves the spare column on the far side.
    const std::int64_t x = x0 + (cell_width - hux_image_get_size_x(cell.get())) / 2 + 1;
    const std::int64_t y = (cell_height - hux_image_get_size_y(cell.get())) / 2 + 1;
    if (hux_image_copy(mosaic, cell.get(), x, y) == HUX_ERROR_NONE) return true;
  }
  // Only the first failure is kept, so when the first cell fails a later one does not replace its
  // reason.
  if (load_error.empty()) failLoad("HDU " + std::to_string(hdu) + ": " + GetHuxErrorMessage());
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                           "Error copying HUX image of HDU " + std::to_string(hdu) + ": " + GetHuxErrorMessage());
  invalid_image_hdus.push_back(hdu);
  return false;
}

hux_vector* DataFile::OpenAndLoadVector(const std::string& filename, int position) {
  return openAndLoad<hux_vector>(filename, position, &DataFile::is_vector, "vector", [this] { return LoadVector(); });
}

hux_image* DataFile::OpenAndLoadImage(const std::string& filename, int position) {
  return openAndLoad<hux_image>(filename, position, &DataFile::is_image, "image", [this] { return LoadImage(0); });
}

hux_image* DataFile::OpenAndLoadCube(const std::string& filename, int plane_number, int position) {
  return openAndLoad<hux_image>(filename, position, &DataFile::is_cube, "cube",
                                [this, plane_number] { return LoadImage(plane_number); });
}

// Opens the HDU, checks that it is of the wanted kind and runs the loader. Each of the three can
// end in null.
template <typename Result>
Result* DataFile::openAndLoad(const std::string& filename, int position, bool DataFile::*is_kind,
                              const std::string& kind, const std::function<Result*()>& load) {
  if (!OpenFile(filename, position)) return nullptr;
  // A cube asked for as an image is refused here, although the file stays opened at that HDU.
  if (!(this->*is_kind)) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "File does not contain " + kind + " data: " + filename);
    return nullptr;
  }
  Result* result = load();
  if (result == nullptr) {
    const std::string object = std::is_same<Result, hux_vector>::value ? "vector" : "image";
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "Error loading HUX " + object + " from " + filename + " : " + GetHuxErrorMessage());
  }
  return result;
}

}  // namespace vyx
