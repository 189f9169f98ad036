#ifndef VYX_DATA_FILE_H
#define VYX_DATA_FILE_H

#include <hux/hux_types.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vyx/HuxHandles.h"

namespace vyx {

class VyxLogger;

// Summary of one FITS HDU.
struct FitsExtension {
  int number_axis = 0;        // NAXIS
  int image_width = 0;        // NAXIS1 (INT_MAX for a larger one)
  int image_height = 0;       // NAXIS2 when NAXIS is above 1, else 1 (INT_MAX for a larger one)
  std::string extension;      // XTENSION; "IMAGE" for the primary HDU
  std::string extensionName;  // EXTNAME, else XTENSION; empty for the primary HDU
};

// Reads one HDU of a FITS file (0 the primary, n the n-th extension): classifies it (image,
// vector, cube, binary table, tile-compressed image), summarises the primary HDU and every
// extension, and loads its data. OpenFile walks the file's headers once; the loads that follow
// take the headers and the positions of the data from that walk (an HDU after a damaged header
// loads as well) and refuse a file that changed since. No file stays open between calls.
// Everything returned is new and belongs to the caller.
class DataFile {
 public:
  DataFile();
  virtual ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  void set_logger(VyxLogger* in_logger);

  // Opens HDU position and records its kind and the summaries; false when the file or its header
  // cannot be read or the HDU has more than three axes.
  bool OpenFile(const std::string& filename, int position);

  // Plane plane_number (from 0) of the opened HDU with the file's pixel type; for a binary table
  // a 1 x 1 int image. Null on failure.
  hux_image* LoadImage(int plane_number);
  // Pixel type LoadImage gives for an image, cube or tile-compressed HDU; HUX_TYPE_INVALID else.
  hux_type get_ImageType() const;
  // Loads plane plane_number into image, an image to reuse of the HDU's width, height and pixel
  // type; false on failure (the image's pixels are then undefined).
  bool LoadImageInto(hux_image* image, int plane_number);
  // Why the last OpenFile or load of this reader failed, in a few words; empty after a success.
  std::string get_LoadError() const { return load_error; }
  hux_vector* LoadVector();
  hux_table* LoadBinaryTable(int extension_number);
  hux_propertylist* LoadPropertyList();
  hux_wcs* LoadWCS();
  // The file's 2-D image HDUs side by side, each centred in a cell of the largest width and
  // height, in a pixel type that holds every cell's values; expects OpenFile(filename, 0). HDUs
  // that cannot be used (damaged header, other axes, no data) are listed as invalid; so is one whose
  // image cannot be loaded (it lacks the plane): its cell stays empty, its error logged. Null when no
  // HDU is usable or the first usable one cannot be loaded.
  hux_image* LoadImageExtensionsAsOne(int plane_number);

  hux_vector* OpenAndLoadVector(const std::string& filename, int position);
  hux_image* OpenAndLoadImage(const std::string& filename, int position);
  hux_image* OpenAndLoadCube(const std::string& filename, int plane_number, int position);

  std::string get_FileName() const { return file_name; }
  int get_FilePosition() const { return file_position; }
  int get_NumberAxis() const { return number_axis; }
  // Planes of the HDU: 1 for an image or a vector (shown as one row), NAXIS3 for a cube, 0 for
  // an HDU without data.
  int get_NumberPlanes() const;
  int get_NumberExtensions() const { return number_extensions; }
  // Sizes as the header writes them; one beyond int reads as INT_MAX (such an HDU does not load).
  int get_ImageWidth() const;
  int get_ImageHeight() const;
  bool get_IsVector() const { return is_vector; }
  bool get_IsImage() const { return is_image; }
  bool get_IsCube() const { return is_cube; }
  bool get_IsBintable() const { return is_bintable; }

  FitsExtension get_PrimaryHDUInfo() const { return primaryHDU; }
  // Summary of extension extension_number (from 1); null out of range. Valid until the next
  // OpenFile. An extension whose header could not be read has an entry with empty texts.
  FitsExtension* get_FitsExtensionInfo(int extension_number);
  std::list<int> get_invalid_image_hdus() const { return invalid_image_hdus; }

 private:
  bool classifyHDU(const hux_propertylist* header);
  void recordPrimaryHDU(const hux_propertylist* header);
  void recordExtensions(const hux_fits_index* headers);
  const hux_propertylist* openedHeader() const;
  bool placeMosaicCell(hux_image* mosaic, HuxImagePtr cell, int hdu, int plane, std::int64_t x0,
                       std::int64_t cell_width, std::int64_t cell_height);
  // Warns when plane `plane` of HDU hdu, loaded into `image`, holds integers beyond 2^53, which
  // a double holds rounded (BITPIX 64, or 32 scaled that far): once per file and HDU, each
  // plane looked at once.
  void warnOfRoundedIntegers(const hux_image* image, int hdu, int plane);
  void failLoad(const std::string& reason);
  void logHeaderError(const std::string& reason);
  bool sizeAllowed(std::int64_t width, std::int64_t height);
  hux_image* binaryTablePlaceholder();
  template <typename Result>
  Result* openAndLoad(const std::string& filename, int position, bool DataFile::*is_kind, const std::string& kind,
                      const std::function<Result*()>& load);

  VyxLogger* logger;
  std::string file_name;
  int file_position;
  int number_axis;
  std::int64_t number_planes;
  int number_extensions;
  std::int64_t image_width;
  std::int64_t image_height;
  bool is_vector;
  bool is_image;
  bool is_cube;
  bool is_bintable;
  FitsExtension primaryHDU;
  std::vector<FitsExtension> extensions;
  std::list<int> invalid_image_hdus;
  HuxFitsIndexPtr index;  // the headers and data positions found by the last successful OpenFile
  std::string load_error;
  // The HDUs of the file opened last (as long as it is the same file, unchanged: path, size
  // and modification time in scanned_file) whose planes were looked at for rounded integers.
  struct RoundingScan {
    bool warned = false;
    std::set<int> planes;  // looked at, before the warning
  };
  std::string scanned_file;
  std::map<int, RoundingScan> rounding_scans;
};

}  // namespace vyx

#endif
