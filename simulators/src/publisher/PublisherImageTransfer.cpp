// Mode 1 of the publisher simulator: the FITS images of a folder, one after the other.
#include <dirent.h>
#include <sys/stat.h>

#include <vyx/VyxEncDecImage3D.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

#include "PublisherTexts.h"
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxPublisherSimulator.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/NumberText.h"

namespace vyx {

using simulator::FixedText;
using simulator::PixelEncoding;

namespace {

// Only the text from the last dot counts, in all lower or all upper case: "a.fits" and "a.FITS"
// pass, "a.Fits" and "a.fits.gz" do not.
bool HasFitsExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot);
  return extension == ".fits" || extension == ".FITS";
}

// Follows symbolic links. A path that cannot be examined counts as no directory, so a broken link
// with a FITS name is only dropped when loading it fails.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Adds a slash only where the folder lacks one: "data" and "data/" both give "data/a.fits".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// World-coordinate fields of the metadata and their FITS keywords; a missing keyword reads 0.
const std::pair<float ::WcsInformation::*, const char*> WCS_KEYWORDS[] = {
    {&::WcsInformation::reference_point_x, "CRPIX1"},
    {&::WcsInformation::reference_point_y, "CRPIX2"},
    {&::WcsInformation::ra_reference_point, "CRVAL1"},
    {&::WcsInformation::dec_reference_point, "CRVAL2"},
    {&::WcsInformation::arcsec_pixel_x, "CDELT1"},
    {&::WcsInformation::arcsec_pixel_y, "CDELT2"},
    {&::WcsInformation::rotation_x_axis, "CROTA2"},
    {&::WcsInformation::cd1_1, "CD1_1"},
    {&::WcsInformation::cd1_2, "CD1_2"},
    {&::WcsInformation::cd2_1, "CD2_1"},
    {&::WcsInformation::cd2_2, "CD2_2"},
    {&::WcsInformation::epoch_equinox, "EQUINOX"}};

double DoubleOr(const hux_propertylist* header, const char* name, double missing) {
  return hux_propertylist_has(header, name) != 0 ? hux_propertylist_get_double(header, name) : missing;
}

// The metadata carries the rotation as CROTA2 or as a CD matrix: a header that gives it as CDELTi
// with a PCi_j matrix (and no CD cards) becomes CDi_j = CDELTi x PCi_j. Missing CDELTi read as 1,
// missing PCi_j as in the unit matrix.
void CdFromCdeltAndPc(const hux_propertylist* header, ::WcsInformation& wcs) {
  const char* const cd_keys[] = {"CD1_1", "CD1_2", "CD2_1", "CD2_2"};
  const char* const pc_keys[] = {"PC1_1", "PC1_2", "PC2_1", "PC2_2"};
  const auto any_of = [header](const char* const(&keys)[4]) {
    return std::any_of(std::begin(keys), std::end(keys),
                       [header](const char* key) { return hux_propertylist_has(header, key) != 0; });
  };
  // CD cards take precedence, as soon as one is present. Likewise a single PC card is enough to
  // compute the whole matrix.
  if (any_of(cd_keys) || !any_of(pc_keys)) return;
  const double cdelt[2] = {DoubleOr(header, "CDELT1", 1.0), DoubleOr(header, "CDELT2", 1.0)};
  const double unit[4] = {1.0, 0.0, 0.0, 1.0};
  float ::WcsInformation::*const cd[4] = {&::WcsInformation::cd1_1, &::WcsInformation::cd1_2, &::WcsInformation::cd2_1,
                                          &::WcsInformation::cd2_2};
  for (int k = 0; k < 4; ++k) {
    // The four entries run row by row, so k / 2 picks CDELT1 for the first row and CDELT2 for the
    // second. With CDELT1 -0.5, CDELT2 0.5 and only PC1_2 = 0.1 the matrix is -0.5, -0.05, 0, 0.5.
    wcs.*cd[k] = static_cast<float>(cdelt[k / 2] * DoubleOr(header, pc_keys[k], unit[k]));
  }
}

// Planes of the primary image: the product of its axes from the third on (saturated); 1 for an
// image of one or two axes.
long long PlaneCount(const hux_propertylist* header) {
  const long long axes =
      hux_propertylist_has(header, "NAXIS") != 0 ? hux_propertylist_get_long_long(header, "NAXIS") : 0;
  long long planes = 1;
  // Example: NAXIS 4 with NAXIS3 = 5 and NAXIS4 = 2 gives 10 planes. An axis that is missing or
  // not positive gives 0, which raises no warning in LoadHeaders.
  for (long long axis = 3; axis <= axes; ++axis) {
    const std::string name = "NAXIS" + std::to_string(axis);
    const long long length =
        hux_propertylist_has(header, name.c_str()) != 0 ? hux_propertylist_get_long_long(header, name.c_str()) : 0;
    if (length <= 0) return 0;
    // Dividing first detects an overflow before the multiplication could cause it.
    planes = planes > LLONG_MAX / length ? LLONG_MAX : planes * length;
  }
  return planes;
}

std::string TextOrEmpty(const hux_propertylist* header, const char* name) {
  if (hux_propertylist_has(header, name) == 0) return std::string();
  const char* text = hux_propertylist_get_string(header, name);
  // A std::string must not be built from a null pointer, so a null text becomes an empty one.
  return text != nullptr ? text : std::string();
}

}  // namespace

// Loads and converts the whole folder before the publisher is registered, so a file that cannot be
// used ends the mode before anything is sent. The converted pixels of all files stay in memory
// while publishing runs.
int VyxPublisherSimulator::RunImageTransfer() {
  return RunMode("Image transfer", "Image file folder: " + image_folder, VyxLogger::VYX_INFO, [this] {
    std::vector<std::string> files;
    std::vector<HuxImagePtr> images;
    std::vector<HuxPropertyListPtr> headers;
    PixelEncoding encoding;
    std::vector<std::vector<unsigned char>> vectors;
    int max_size = 0;
    // The steps run in this order because each needs the results of the one before, and the first
    // failure skips the rest. The steps log their own reasons.
    if (!GetSimulationData(files, images) || !LoadHeaders(files, headers) ||
        !DetermineBytesPerPixelAndDataType(files, headers, images, &encoding) ||
        !FillDataVectors(vectors, max_size, images, encoding)) {
      return simulator::EXIT_STARTUP_FAILED;
    }
    MetaDataElementsImage3D record;
    // There is at least one header, since GetSimulationData fails without an image and LoadHeaders
    // adds one per file. The coordinates of this first file go out with the samples of all files.
    FillMetaDataWCSItems(headers.front().get(), record);
    return PublishData_ImageTransfer(images, encoding, max_size, record, vectors);
  });
}

// Fills files and images in parallel: entry i of both belongs to the same file, and the later
// steps rely on that. Returns true only with at least one loaded image.
bool VyxPublisherSimulator::GetSimulationData(std::vector<std::string>& files, std::vector<HuxImagePtr>& images) {
  struct stat info {};
  if (::stat(image_folder.c_str(), &info) != 0) {
    LogNoSimDataFolder();
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    LogNoDirectory();
    return false;
  }
  std::vector<std::string> found;
  // A folder that cannot be opened leaves the list empty and is reported like one without FITS
  // files. The files keep the order in which readdir gives them, which is not sorted; it decides
  // which file comes first and sets the common encoding and coordinates.
  if (DIR* dir = ::opendir(image_folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      // The name is copied because the next readdir call may overwrite the entry.
      const std::string name = entry->d_name;
      const std::string path = JoinPath(image_folder, name);
      if (!HasFitsExtension(name) || IsDirectory(path)) continue;
      Log(VyxLogger::VYX_INFO, "Found file: " + name);
      found.push_back(path);
    }
    ::closedir(dir);
  }
  if (found.empty()) {
    LogNoSimDataFiles();
    return false;
  }
  // The image library is initialised before the first load, and only when there is a file to load.
  hux_init(HUX_INIT_DEFAULT);
  for (const std::string& path : found) {
    // No pixel type is requested; EncodingOf and AppendPixels later go by the type that the image
    // reports.
    HuxImagePtr image(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
    if (!image) {
      Log(VyxLogger::VYX_WARN, "Image " + path + " cannot be loaded");
      // An unreadable image is skipped in both lists, so their indices still match.
      continue;
    }
    files.push_back(path);
    images.push_back(std::move(image));
  }
  if (images.empty()) {
    LogNoSimDataFiles();
    return false;
  }
  return true;
}

HuxPropertyListPtr VyxPublisherSimulator::LoadPropertyList(const std::string& path) {
  return HuxPropertyListPtr(hux_propertylist_load(path.c_str(), 0));
}

// Appends one header per file in the order of files, so headers[i] belongs to images[i]. Unlike an
// image that cannot be loaded, a missing header ends the mode: skipping it would shift the
// indices.
bool VyxPublisherSimulator::LoadHeaders(const std::vector<std::string>& files,
                                        std::vector<HuxPropertyListPtr>& headers) {
  for (const std::string& path : files) {
    HuxPropertyListPtr header = LoadPropertyList(path);
    if (!header) {
      Log(VyxLogger::VYX_WARN, "Could not load property list from data file " + path);
      Log(VyxLogger::VYX_WARN, publisher_texts::QUIT);
      return false;
    }
    const long long planes = PlaneCount(header.get());
    if (planes > 1) {
      Log(VyxLogger::VYX_WARN,
          "Image " + path + " holds " + std::to_string(planes) + " planes: only its first plane is published");
    }
    headers.push_back(std::move(header));
  }
  return true;
}

// The first file sets *encoding and the others are compared with it. The result is usable only
// when true is returned, as a later file may fail after *encoding was written.
bool VyxPublisherSimulator::DetermineBytesPerPixelAndDataType(const std::vector<std::string>& files,
                                                              const std::vector<HuxPropertyListPtr>& headers,
                                                              const std::vector<HuxImagePtr>& images,
                                                              PixelEncoding* encoding) {
  const auto describe = [&](size_t i, const PixelEncoding& of) {
    return files[i] + " gives " + simulator::DataTypeText(of) + " (" + simulator::PixelFormatText(headers[i].get()) +
           ")";
  };
  // Every sample of the stream carries one encoding, which must hold every file's values.
  for (size_t i = 0; i < images.size(); ++i) {
    const simulator::FileEncoding file = simulator::EncodingOf(headers[i].get(), images[i].get());
    // A refusal means that no data type carries the file's values unchanged; the mode then stops
    // rather than send rounded pixels.
    if (!file.refusal.empty()) {
      Log(VyxLogger::VYX_ERROR, "Image " + files[i] + " (" + simulator::PixelFormatText(headers[i].get()) +
                                    ") cannot be published unchanged: " + file.refusal);
      Log(VyxLogger::VYX_ERROR, publisher_texts::QUIT);
      return false;
    }
    if (i == 0) {
      *encoding = file.encoding;
    } else if (file.encoding != *encoding) {
      // The width is compared first: SINT16 against UINT16 has 2 bytes on both sides and gives the
      // data type message, SINT16 against FLOAT32 the bytes per pixel message.
      Log(VyxLogger::VYX_ERROR, file.encoding.bytes_per_pixel != encoding->bytes_per_pixel
                                    ? "All files need to have the same number of bytes per pixel!"
                                    : "All files need to have the same data type!");
      Log(VyxLogger::VYX_ERROR, describe(0, *encoding) + ", " + describe(i, file.encoding));
      Log(VyxLogger::VYX_ERROR, publisher_texts::QUIT);
      return false;
    }
  }
  Log(VyxLogger::VYX_INFO, "Data type: " + std::to_string(static_cast<int>(hux_image_get_type(images.front().get()))));
  Log(VyxLogger::VYX_INFO, "Samples carry " + simulator::DataTypeText(*encoding) + " (" +
                               simulator::PixelFormatText(headers.front().get()) + ")");
  return true;
}

// Checks the sizes of all images before converting the first, so an oversized file costs no
// conversion work. vectors[i] then holds the pixels of images[i], and max_size is set only on
// success.
bool VyxPublisherSimulator::FillDataVectors(std::vector<std::vector<unsigned char>>& vectors, int& max_size,
                                            const std::vector<HuxImagePtr>& images, const PixelEncoding& encoding) {
  long long largest = 0;
  for (const HuxImagePtr& image : images) {
    // The product is formed as long long, because it may pass the int range that the sample size
    // must keep to: 20000 x 20000 pixels of 8 bytes are 3200000000 bytes and are refused, while 4
    // bytes each give 1600000000 and pass.
    const long long size = static_cast<long long>(hux_image_get_size_x(image.get())) *
                           hux_image_get_size_y(image.get()) * encoding.bytes_per_pixel;
    if (size > INT_MAX) {
      Log(VyxLogger::VYX_ERROR, "Image of " + std::to_string(size) + " bytes does not fit into a data sample");
      Log(VyxLogger::VYX_ERROR, publisher_texts::QUIT);
      return false;
    }
    largest = std::max(largest, size);
  }
  for (const HuxImagePtr& image : images) {
    // The empty vector is added first and filled in place, so the pixel data is not copied.
    vectors.emplace_back();
    simulator::AppendPixels(image.get(), encoding, vectors.back());
  }
  max_size = static_cast<int>(largest);
  Log(VyxLogger::VYX_DEBUG, "Maximum data sample size: " + std::to_string(max_size));
  return true;
}

void VyxPublisherSimulator::FillMetaDataWCSItems(const hux_propertylist* header, MetaDataElementsImage3D& record) {
  ::WcsInformation& wcs = record.wcs_info;
  for (const auto& item : WCS_KEYWORDS) {
    wcs.*item.first = static_cast<float>(hux_propertylist_get_double(header, item.second));
  }
  // Must follow the loop above, which writes 0 into the CD fields of a header without CD cards and
  // would wipe out the computed matrix.
  CdFromCdeltAndPc(header, wcs);
  wcs.type_1 = TextOrEmpty(header, "CTYPE1");
  wcs.type_2 = TextOrEmpty(header, "CTYPE2");
  Log(VyxLogger::VYX_INFO,
      "Found reference point: " + FixedText(wcs.reference_point_x) + " / " + FixedText(wcs.reference_point_y));
  Log(VyxLogger::VYX_INFO, "Found ra / dec reference point: " + FixedText(wcs.ra_reference_point) + " / " +
                               FixedText(wcs.dec_reference_point));
  Log(VyxLogger::VYX_INFO,
      "Found ra / dec pixel step: " + FixedText(wcs.arcsec_pixel_x) + " / " + FixedText(wcs.arcsec_pixel_y));
  Log(VyxLogger::VYX_INFO, "Found equinox: " + FixedText(hux_propertylist_get_double(header, "EQUINOX")));
}

// Sends the images in turn. Only the encoding is common to all files; width and height may differ,
// so they are set for each sample, and max_size covers the largest image.
int VyxPublisherSimulator::PublishData_ImageTransfer(const std::vector<HuxImagePtr>& images,
                                                     const PixelEncoding& encoding, int max_size,
                                                     MetaDataElementsImage3D& record,
                                                     const std::vector<std::vector<unsigned char>>& vectors) {
  if (!RegisterOrQuit(max_size)) return simulator::EXIT_STARTUP_FAILED;
  auto encoder = std::make_unique<VyxEncDecImage3D>();
  publisher->set_topic_id(encoder->get_topic_id());
  const std::vector<std::string>& descriptions = publisher_texts::SampleDescriptions();
  // Kept outside the loop body to remember the next image between calls.
  size_t image_index = 0;
  PublishingLoop(
      [&](int sample_id) {
        const hux_image* image = images[image_index].get();
        record.meta_data_base.description = descriptions[sample_id % descriptions.size()];
        // The record is reused and its coordinates are filled in only once, before this function;
        // the calls here set the other fields for the current image.
        FillMetadataBase(record, encoding.bytes_per_pixel, 2, true, true, true, encoding.data_type);
        FillMetadataSpecific(record, static_cast<unsigned>(hux_image_get_size_x(image)),
                             static_cast<unsigned>(hux_image_get_size_y(image)), 1, 1, 1, 1);
        if (!SendSample(encoder->Encode(record), *encoder, sample_id, vectors[image_index])) {
          return false;
        }
        // Moves on only after a successful send and starts over after the last image: three files
        // go out as 0, 1, 2, 0. The descriptions rotate by sample_id, independently of the images.
        image_index = (image_index + 1) % images.size();
        return true;
      },
      "RunImageTransfer()");
  return simulator::EXIT_NORMAL;
}

void VyxPublisherSimulator::LogNoDirectory() const {
  Log(VyxLogger::VYX_WARN, "Specified path is not a directory!");
  Log(VyxLogger::VYX_WARN, publisher_texts::QUIT);
}

// Reports any failure to examine the path, so a folder that exists but cannot be reached also ends
// up here.
void VyxPublisherSimulator::LogNoSimDataFolder() const {
  Log(VyxLogger::VYX_WARN, "Could not find simulation data folder!");
  Log(VyxLogger::VYX_WARN, "Please place simulation data in: " + image_folder);
  Log(VyxLogger::VYX_WARN, "Files need to have the same number of bytes per pixel.");
  Log(VyxLogger::VYX_WARN, publisher_texts::QUIT);
}

// Covers two cases: no file with a FITS name was found, or none of those found could be loaded. In
// the second case a warning for each file precedes it.
void VyxPublisherSimulator::LogNoSimDataFiles() const {
  Log(VyxLogger::VYX_WARN, "Could not find simulation data files in " + image_folder);
  Log(VyxLogger::VYX_WARN, publisher_texts::QUIT);
}

}  // namespace vyx
