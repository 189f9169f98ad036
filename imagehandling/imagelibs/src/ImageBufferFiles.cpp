// FITS files and ready images loaded into the slots, and the file reader's answers.
#include <hux/hux.h>

#include "vyx/ImageBuffer.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageIO.h"

namespace vyx {

bool ImageBuffer::fillNextSlot(const std::function<bool()>& fill) {
  bool filled = false;
  {
    std::lock_guard<std::mutex> lock(mtx);
    filled = fill();
    if (filled) swapSlots();
  }
  if (filled) image_data_available();
  return filled;
}

bool ImageBuffer::LoadFile(const std::string& file_name, int position) {
  logInfo("ImageBuffer: Loading data file: " + file_name);
  return fillNextSlot([this, &file_name, position] { return loadFileLocked(file_name, position); });
}

bool ImageBuffer::LoadFilePlane(const std::string& file_name, int position, int plane) {
  current_plane = plane;
  return LoadFile(file_name, position);
}

bool ImageBuffer::openFile(const std::string& file_name, int position) {
  if (data_file->OpenFile(file_name, position)) return true;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading data file: " + file_name);
  return false;
}

bool ImageBuffer::loadFileLocked(const std::string& file_name, int position) {
  if (!openFile(file_name, position)) return false;
  forgetActiveMaps();
  loadWCS(file_name);
  loadPropertyList(file_name);
  recordFileGeometry();

  const int next = nextIndex();
  if (current_plane < 0 || current_plane >= number_planes[next]) current_plane = 0;
  actual_plane[next] = current_plane;

  if (!loadFileData(actual_plane[next])) return false;
  hux_table_delete(internal_binary_table);
  internal_binary_table = nullptr;
  if (data_file->get_IsBintable()) internal_binary_table = data_file->LoadBinaryTable(position);
  return true;
}

void ImageBuffer::loadWCS(const std::string& file_name) {
  const int next = nextIndex();
  hux_wcs_delete(wcs[next]);
  wcs[next] = data_file->LoadWCS();
  if (wcs[next] != nullptr) return;
  logInfo("Could not load WCS data");
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "Could not find WCS data in file: " + file_name + " : " + GetHuxErrorMessage());
}

void ImageBuffer::loadPropertyList(const std::string& file_name) {
  const int next = nextIndex();
  hux_propertylist_delete(property_list[next]);
  property_list[next] = data_file->LoadPropertyList();
  if (property_list[next] != nullptr) return;
  logInfo("Could not load property list");
  logInfo("Could not load property list from file: " + file_name + " : " + GetHuxErrorMessage());
}

void ImageBuffer::recordFileGeometry() {
  const int next = nextIndex();
  image_width[next] = data_file->get_ImageWidth();
  image_height[next] = data_file->get_ImageHeight();
  number_planes[next] = data_file->get_NumberPlanes();
  number_axis[next] = data_file->get_NumberAxis();
  last_segment = true;
  first_segment_received = true;
}

bool ImageBuffer::loadFileData(int plane) {
  if (data_file->get_IsVector()) return loadFileDataVector();
  if (data_file->get_IsImage()) return loadFileDataImage(0);
  if (data_file->get_IsCube()) return loadFileDataImage(plane);
  if (data_file->get_IsBintable()) {
    logInfo("HDU contains binary table");
    return loadFileDataImage(0);
  }
  return false;
}

bool ImageBuffer::loadFileDataImage(int plane) {
  const int next = nextIndex();
  putImage(next, data_file->LoadImage(plane), false);
  return internal_image[next] != nullptr;
}

bool ImageBuffer::loadFileDataVector() {
  hux_vector_delete(internal_vector);
  internal_vector = data_file->LoadVector();
  if (internal_vector == nullptr) return false;
  // Shown as an image of one row, so that readers get what the recorded size says.
  const int next = nextIndex();
  const hux_size length = hux_vector_get_size(internal_vector);
  hux_image* row = hux_image_new(length, 1, HUX_TYPE_DOUBLE);
  if (row != nullptr) {
    const double* values = hux_vector_get_data_const(internal_vector);
    std::copy(values, values + length, hux_image_get_data_double(row));
  }
  putImage(next, row, false);
  image_width[next] = static_cast<int>(length);
  image_height[next] = 1;
  return row != nullptr;
}

bool ImageBuffer::LoadImageExtensionsAsOne(const std::string& file_name) {
  logInfo("ImageBuffer: Loading data file: " + file_name);
  return fillNextSlot([this, &file_name] {
    if (!openFile(file_name, 0)) return false;
    loadWCS(file_name);
    loadPropertyList(file_name);
    const int next = nextIndex();
    deleteHuxImage(next);
    putImage(next, data_file->LoadImageExtensionsAsOne(actual_plane[next]), false);
    recordFileGeometry();
    if (internal_image[next] == nullptr) return false;
    hux_table_delete(internal_binary_table);
    internal_binary_table = nullptr;
    return true;
  });
}

bool ImageBuffer::LoadHUXImage(hux_image* image) {
  logInfo("Loading HUX image");
  return fillNextSlot([this, image] {
    const int next = nextIndex();
    putImage(next, image, false);
    if (image == nullptr) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading HUX image");
      return false;
    }
    deleteHeader(next);
    image_width[next] = static_cast<int>(hux_image_get_size_x(image));
    image_height[next] = static_cast<int>(hux_image_get_size_y(image));
    number_planes[next] = 1;
    number_axis[next] = 2;
    last_segment = true;
    first_segment_received = true;
    return true;
  });
}

hux_table* ImageBuffer::get_BinaryTable() { return internal_binary_table; }

FitsExtension* ImageBuffer::get_FitsExtensionInfo(int extension_number) {
  std::lock_guard<std::mutex> lock(mtx);
  return data_file->get_FitsExtensionInfo(extension_number);
}

FitsExtension ImageBuffer::get_PrimaryHDUInfo() const {
  std::lock_guard<std::mutex> lock(mtx);
  return data_file->get_PrimaryHDUInfo();
}

int ImageBuffer::get_NumberExtensions() {
  std::lock_guard<std::mutex> lock(mtx);
  return data_file->get_NumberExtensions();
}

std::list<int> ImageBuffer::get_invalid_image_hdus() const {
  std::lock_guard<std::mutex> lock(mtx);
  return data_file->get_invalid_image_hdus();
}

}  // namespace vyx
