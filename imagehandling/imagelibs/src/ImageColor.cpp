/*
 * Reads color maps from a folder and keeps each one in two forms under the same name, as float RGB
 * levels and as packed ARGB values. LoadColorMaps gathers the matching files, loads them one by
 * one and adds a computed gray scale last, so that gray exists even when the folder is missing or
 * holds nothing usable. The getters look names up in these two collections and return pointers
 * into them, or null for an unknown name. Problems with the folder or a file are logged as
 * warnings and not reported to the caller.
 */
#include "vyx/imageColor.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "ColorMapFile.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {

// The gray scale is stored under this name after the files are read, so a file called
// default_grayscale.lut would be overwritten by it.
const char* const GRAY_SCALE_NAME = "default_grayscale";

// "hot.lut" and "my.map.lasc" qualify; "HOT.LUT", "lut" and "notes.txt" do not.
bool isColorMapFileName(const std::string& name) {
  const std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot);
  return extension == ".lut" || extension == ".lasc";
}

// Cuts at the last dot only, so "my.map.lasc" becomes "my.map". A name without a dot comes back
// whole.
std::string stemOf(const std::string& file_name) { return file_name.substr(0, file_name.rfind('.')); }

std::string fileNameOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// gives false.
bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A regular file, also behind a symbolic link. Other kinds (pipes, devices) could block a read.
bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

ImageColor::ImageColor() { initialize(); }

ImageColor::~ImageColor() = default;

void ImageColor::initialize() { logger = nullptr; }

// The logger is borrowed: this class does not delete it, so it must outlive its use here.
void ImageColor::set_logger(VyxLogger* in_logger) { logger = in_logger; }

// Maps from an earlier call are not removed: a second folder adds to them and replaces those with
// equal names.
void ImageColor::LoadColorMaps(std::string color_map_folder) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Loading colormaps from file folder: " + color_map_folder);
  if (!isDirectory(color_map_folder)) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Could not find color map data folder or specified path is not a directory!");
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Please place colormap data in: " + color_map_folder);
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Files need to contain 256 RGB definitions (one defintion per line, in the form: <red "
                             "part> <green part> <blue part>, each part being a value between 0.0 and 1.0).");
    loadGrayScaleColorMap();
    return;
  }

  std::vector<std::string> paths;
  DIR* listing = ::opendir(color_map_folder.c_str());
  if (listing == nullptr) {
    // errno is read before anything else is called, as a later call could change it.
    const std::string reason = std::error_code(errno, std::generic_category()).message();
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "ImageColor: Could not list color map data folder " + color_map_folder + ": " + reason);
  } else {
    while (const dirent* entry = ::readdir(listing)) {
      // Copied because the entry may be overwritten by the next readdir.
      const std::string name = entry->d_name;
      const std::string path = color_map_folder + "/" + name;
      // The name is tested first, which spares a stat call for unrelated files.
      if (!isColorMapFileName(name) || !isRegularFile(path)) continue;
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "Found file: " + name);
      paths.push_back(path);
    }
    ::closedir(listing);
  }

  if (paths.empty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Could not find colormap data files in " + color_map_folder);
  }
  for (const std::string& path : paths) loadColorMap(path);
  // Has to come before the gray scale is added, since the collection cannot be empty after that.
  if (colorMaps.empty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Could not find valid colormap data files in " + color_map_folder);
  }
  loadGrayScaleColorMap();
}

// Reads into local maps, so a file that fails leaves the stored ones untouched. The key is the
// file name without folder and extension: "hot.lut" and "hot.lasc" share the key "hot", and the
// one listed later wins.
void ImageColor::loadColorMap(std::string color_map_name) {
  colorMap_t color_map;
  colorMapARGB_t color_map_argb;
  if (!detail::ReadColorMapFile(color_map_name, &color_map, &color_map_argb)) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Color map " + color_map_name + " cannot be loaded");
    return;
  }
  const std::string name = stemOf(fileNameOf(color_map_name));
  colorMaps[name] = color_map;
  colorMapsARGB[name] = color_map_argb;
}

void ImageColor::loadGrayScaleColorMap() {
  colorMap_t& gray = colorMaps[GRAY_SCALE_NAME];
  colorMapARGB_t& gray_argb = colorMapsARGB[GRAY_SCALE_NAME];
  for (std::uint32_t i = 0; i < gray.size(); ++i) {
    // The factor is 1/255, so entry 0 is black and entry 255 is full white at 1.0.
    const float level = static_cast<float>(static_cast<float>(i) * 0.00392156862745098);
    gray[i] = {level, level, level};
    // Multiplying by 0x010101 puts the same value into red, green and blue below an opaque alpha:
    // 128 gives 0xFF808080.
    gray_argb[i] = 0xFF000000u + i * 0x010101u;
  }
}

std::list<std::string> ImageColor::get_ColorMapsList() const {
  std::list<std::string> names;
  for (const auto& entry : colorMaps) names.push_back(entry.first);
  return names;
}

// The pointer refers to the stored map, so the caller must not free it, and reloading a map of
// that name changes what it points to.
colorMap_t* ImageColor::get_ColorMap(std::string color_map_name) {
  const auto found = colorMaps.find(color_map_name);
  return found == colorMaps.end() ? nullptr : &found->second;
}

colorMapARGB_t* ImageColor::get_ColorMapARGB(std::string color_map_name) {
  const auto found = colorMapsARGB.find(color_map_name);
  return found == colorMapsARGB.end() ? nullptr : &found->second;
}

// Null until LoadColorMaps has run, because the constructor does not create the gray scale.
colorMap_t* ImageColor::get_GrayScaleColorMap() { return get_ColorMap(GRAY_SCALE_NAME); }

colorMapARGB_t* ImageColor::get_GrayScaleColorMapARGB() { return get_ColorMapARGB(GRAY_SCALE_NAME); }

}  // namespace vyx
