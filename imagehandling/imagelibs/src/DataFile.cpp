#include "vyx/DataFile.h"

#include <hux/hux.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "HeaderKeys.h"
#include "ImageLimits.h"
#include "vyx/HuxHandles.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageIO.h"

namespace vyx {

using detail::HeaderBool;
using detail::HeaderInt;
using detail::HeaderText;

namespace {

// Summary of an HDU from its raw header (a tile-compressed image reads as its table).
FitsExtension summaryOf(const hux_propertylist* header) {
  FitsExtension summary;
  summary.number_axis = HeaderInt(header, "NAXIS");
  summary.image_width = HeaderInt(header, "NAXIS1");
  summary.image_height = summary.number_axis > 1 ? HeaderInt(header, "NAXIS2") : 1;
  return summary;
}

// Mosaic cells as hux_image_load_each hands them over.
struct CellLoad {
  std::function<void(hux_size, hux_image*)> place;
  static void visit(void* context, hux_size i, hux_image* image) { static_cast<CellLoad*>(context)->place(i, image); }
};

}  // namespace

// The headers of every HDU of a file, read in one pass; null entries for damaged headers.
class FileHeaders {
 public:
  explicit FileHeaders(const std::string& file_name) : lists(hux_fits_load_headers(file_name.c_str(), &count)) {}
  ~FileHeaders() { hux_fits_headers_delete(lists, count); }
  FileHeaders(const FileHeaders&) = delete;
  FileHeaders& operator=(const FileHeaders&) = delete;

  bool readable() const { return lists != nullptr; }
  int size() const { return static_cast<int>(std::min<hux_size>(count, std::numeric_limits<int>::max())); }
  const hux_propertylist* at(int position) const {
    return position >= 0 && position < count ? lists[position] : nullptr;
  }

 private:
  hux_size count = 0;
  hux_propertylist** lists;
};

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

bool DataFile::OpenFile(const std::string& filename, int position) {
  file_name = filename;
  file_position = position;
  failure.clear();
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "DataFile: Opening data file: " + file_name);

  struct stat info;
  if (::stat(file_name.c_str(), &info) != 0) {
    const int error = errno;
    failure = std::strerror(error);
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error opening data file: " + file_name + " : " + failure);
    return false;
  }

  const FileHeaders headers(file_name);
  const hux_propertylist* header = headers.at(position);
  if (header == nullptr) {
    if (headers.readable()) {
      failure = position < headers.size() ? "HDU " + std::to_string(position) + " has a damaged header"
                                          : "the file has no HDU " + std::to_string(position);
    } else {
      failure = GetHuxErrorMessage();
    }
    logHeaderError(failure);
    return false;
  }
  is_vector = is_image = is_cube = is_bintable = false;
  if (!classifyHDU(header)) return false;

  recordPrimaryHDU(headers.at(0));
  recordExtensions(headers);
  return true;
}

bool DataFile::classifyHDU(const hux_propertylist* header) {
  const std::string position_text = std::to_string(file_position);
  if (file_position > 0 && HeaderText(header, "XTENSION") == "BINTABLE") {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "HDU " + position_text + " contains binary table");
    is_bintable = true;
  }

  bool compressed = false;
  number_axis = HeaderInt(header, "NAXIS");
  image_width = number_axis > 0 ? HeaderInt(header, "NAXIS1") : 1;
  image_height = number_axis > 1 ? HeaderInt(header, "NAXIS2") : 1;
  if (is_bintable && HeaderBool(header, "ZIMAGE")) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                             "HDU " + position_text + " contains compressed binary table with image data");
    is_bintable = false;
    compressed = true;
    number_axis = HeaderInt(header, "ZNAXIS");
    image_width = number_axis > 0 ? HeaderInt(header, "ZNAXIS1") : 1;
    image_height = number_axis > 1 ? HeaderInt(header, "ZNAXIS2") : 1;
  }

  switch (number_axis) {
    case 2:
      number_planes = 1;
      is_image = !is_bintable;
      return true;
    case 0:
      number_planes = 0;
      is_image = true;
      return true;
    case 1:
      number_planes = 0;
      is_vector = true;
      return true;
    case 3:
      is_cube = true;
      number_planes = HeaderInt(header, compressed ? "ZNAXIS3" : "NAXIS3");
      return true;
    default:
      number_planes = 0;
      failure = "the HDU has " + std::to_string(number_axis) + " axes";
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "File contains " + std::to_string(number_axis) + " axes");
      return false;
  }
}

void DataFile::recordPrimaryHDU(const hux_propertylist* header) {
  primaryHDU = FitsExtension();
  primaryHDU.extension = "IMAGE";
  if (header == nullptr) {
    logHeaderError("HDU 0 has a damaged header");
    return;
  }
  const FitsExtension summary = summaryOf(header);
  primaryHDU.number_axis = summary.number_axis;
  primaryHDU.image_width = summary.image_width;
  primaryHDU.image_height = summary.image_height;
}

void DataFile::recordExtensions(const FileHeaders& headers) {
  extensions.clear();
  number_extensions = headers.size() - 1;
  for (int position = 1; position <= number_extensions; ++position) {
    const hux_propertylist* header = headers.at(position);
    if (header == nullptr) {
      // A placeholder keeps entry n - 1 describing extension n.
      logHeaderError("HDU " + std::to_string(position) + " has a damaged header");
      extensions.push_back(FitsExtension());
      continue;
    }
    FitsExtension summary = summaryOf(header);
    summary.extension = HeaderText(header, "XTENSION");
    summary.extensionName = hux_propertylist_has(header, "EXTNAME") ? HeaderText(header, "EXTNAME") : summary.extension;
    extensions.push_back(summary);
  }
}

FitsExtension* DataFile::get_FitsExtensionInfo(int extension_number) {
  if (extension_number < 1 || extension_number > number_extensions ||
      static_cast<std::size_t>(extension_number) > extensions.size()) {
    return nullptr;
  }
  return &extensions[static_cast<std::size_t>(extension_number) - 1];
}

hux_image* DataFile::binaryTablePlaceholder() {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                           "HDU " + std::to_string(file_position) + " of file " + file_name + " has no image data");
  if (number_axis != 0) {
    image_width = 1;
    image_height = 1;
  }
  return hux_image_new(1, 1, HUX_TYPE_INT);
}

bool DataFile::sizeAllowed(std::int64_t width, std::int64_t height) {
  if (detail::ImageSizeAllowed(width, height)) return true;
  failure = "image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
  VyxLogger::writeToLogger(
      logger, VyxLogger::VYX_ERROR,
      "Image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range: " + file_name);
  return false;
}

hux_image* DataFile::LoadImage(int plane_number) {
  failure.clear();
  if (is_bintable) return binaryTablePlaceholder();
  if (!sizeAllowed(image_width, image_height)) return nullptr;
  hux_image* image = LoadHuxImage(file_name.c_str(), plane_number, file_position);
  if (image == nullptr) failure = GetHuxErrorMessage();
  return image;
}

hux_vector* DataFile::LoadVector() {
  failure.clear();
  if (!sizeAllowed(image_width, 1)) return nullptr;
  hux_vector* vector = LoadHuxVector(file_name.c_str(), file_position);
  if (vector == nullptr) failure = GetHuxErrorMessage();
  return vector;
}

hux_table* DataFile::LoadBinaryTable(int extension_number) {
  hux_table* table = hux_table_load(file_name.c_str(), extension_number, 0);
  if (table == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Error loading binary table: ") + GetHuxErrorMessage());
  }
  return table;
}

hux_propertylist* DataFile::LoadPropertyList() { return GetHuxImagePropertyList(file_name.c_str(), file_position); }

hux_wcs* DataFile::LoadWCS() {
  hux_propertylist* header = LoadPropertyList();
  if (header == nullptr) return nullptr;
  hux_wcs* wcs = GetHuxWcs(header);
  DeleteHuxPropertyList(header);
  return wcs;
}

hux_image* DataFile::LoadImageExtensionsAsOne(int plane_number) {
  invalid_image_hdus.clear();
  std::vector<int> usable;
  std::int64_t cell_width = 0;
  std::int64_t cell_height = 0;

  if (number_axis >= 1 && !is_bintable && primaryHDU.image_width > 0 && primaryHDU.image_height > 0) {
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
    if (summary.extension != "IMAGE") continue;
    const int hdu = static_cast<int>(i) + 1;
    if (summary.number_axis == 2 && summary.image_width > 0 && summary.image_height > 0) {
      usable.push_back(hdu);
      cell_width = std::max<std::int64_t>(cell_width, summary.image_width);
      cell_height = std::max<std::int64_t>(cell_height, summary.image_height);
    } else {
      invalid_image_hdus.push_back(hdu);
    }
  }

  is_vector = is_cube = is_bintable = false;
  is_image = true;
  number_axis = 2;
  number_planes = 1;
  if (usable.empty()) return nullptr;

  const std::int64_t total_width = cell_width * static_cast<std::int64_t>(usable.size());
  if (!detail::ImageSizeAllowed(total_width, cell_height)) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "Mosaic of " + std::to_string(total_width) + " x " + std::to_string(cell_height) +
                                 " pixels is too large: " + file_name);
    return nullptr;
  }
  image_width = static_cast<int>(total_width);
  image_height = static_cast<int>(cell_height);

  // One opening of the file for all cells; a cell of another pixel type than the first is
  // converted to the mosaic's type.
  hux_image* mosaic = nullptr;
  const std::vector<hux_size> hdus(usable.begin(), usable.end());
  CellLoad load{[&](hux_size j, hux_image* loaded) {
    HuxImagePtr cell(loaded);
    const int hdu = usable[static_cast<std::size_t>(j)];
    if (j == 0 && cell != nullptr) {
      mosaic = hux_image_new(image_width, image_height, hux_image_get_type(cell.get()));
    }
    if (cell != nullptr && mosaic != nullptr && hux_image_get_type(cell.get()) != hux_image_get_type(mosaic)) {
      cell.reset(hux_image_cast(cell.get(), hux_image_get_type(mosaic)));
    }
    const std::int64_t x =
        static_cast<std::int64_t>(j) * cell_width + (cell_width - hux_image_get_size_x(cell.get())) / 2 + 1;
    const std::int64_t y = (cell_height - hux_image_get_size_y(cell.get())) / 2 + 1;
    if (hux_image_copy(mosaic, cell.get(), x, y) != HUX_ERROR_NONE) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                               "Error copying HUX image of HDU " + std::to_string(hdu) + ": " + GetHuxErrorMessage());
    }
  }};
  hux_image_load_each(file_name.c_str(), HUX_TYPE_UNSPECIFIED, plane_number, hdus.data(),
                      static_cast<hux_size>(hdus.size()), &CellLoad::visit, &load);
  return mosaic;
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

template <typename Result>
Result* DataFile::openAndLoad(const std::string& filename, int position, bool DataFile::*is_kind,
                              const std::string& kind, const std::function<Result*()>& load) {
  if (!OpenFile(filename, position)) return nullptr;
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
