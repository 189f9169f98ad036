// FITS files and ready images loaded into the slots, and the file reader's answers.
#include <hux/hux.h>

#include <algorithm>

#include "vyx/ImageBuffer.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageIO.h"

namespace vyx {

// Every loader in this file runs through here: fill prepares the next slot under the lock, and the
// slots are swapped only if it succeeds. After a failed load the current slot therefore stays
// current, and no signal goes out.
bool ImageBuffer::fillNextSlot(const std::function<bool()>& fill) {
  bool filled = false;
  {
    std::lock_guard<std::mutex> lock(mtx);
    filled = fill();
    if (filled) swapSlots();
  }
  // Raised after the lock is released: mtx is not recursive, so a handler that called
  // get_LoadFailure() or another locking getter on this thread would otherwise deadlock.
  if (filled) image_data_available();
  return filled;
}

bool ImageBuffer::LoadFile(const std::string& file_name, int position) {
  logInfo("ImageBuffer: Loading data file: " + file_name);
  return fillNextSlot([this, &file_name, position] { return loadFileLocked(file_name, position); });
}

// The plane is kept in current_plane and so also applies to later plain LoadFile calls, until a
// load finds it out of range and sets it back to 0.
bool ImageBuffer::LoadFilePlane(const std::string& file_name, int position, int plane) {
  current_plane = plane;
  return LoadFile(file_name, position);
}

bool ImageBuffer::openFile(const std::string& file_name, int position) {
  if (data_file->OpenFile(file_name, position)) return true;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading data file: " + file_name);
  return false;
}

// Returns a copy made under the lock, so the caller's string is unaffected when the next LoadFile
// clears the member. It is empty after a successful LoadFile.
std::string ImageBuffer::get_LoadFailure() const {
  std::lock_guard<std::mutex> lock(mtx);
  return load_failure;
}

// Runs inside fillNextSlot, with mtx held, so it must not call the locking getters of this class.
// Header, geometry, pixels and table are put in place in that order; a missing WCS or property
// list is only logged, while missing pixels or a missing table fail the load.
bool ImageBuffer::loadFileLocked(const std::string& file_name, int position) {
  load_failure.clear();
  if (!openFile(file_name, position)) {
    load_failure = data_file->get_LoadError();
    return false;
  }
  forgetActiveMaps();
  loadWCS(file_name);
  loadPropertyList(file_name);
  recordFileGeometry();

  Slot& next = nextSlot();
  // The range check needs number_planes from recordFileGeometry(), so it cannot move above that
  // call. With 5 planes, plane 4 is kept and plane 5 becomes 0.
  if (current_plane < 0 || current_plane >= next.number_planes) current_plane = 0;
  next.actual_plane = current_plane;

  // A table HDU shows a placeholder; it is loaded only when its table is.
  bool loaded = loadFileData(next.actual_plane);
  // The table is held locally until the load has succeeded, so a failure leaves
  // internal_binary_table as it was.
  HuxTablePtr table;
  if (loaded && data_file->get_IsBintable()) {
    table.reset(data_file->LoadBinaryTable(position));
    loaded = table != nullptr;
  }
  if (!loaded) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "Error loading data of file: " + file_name + " : " + data_file->get_LoadError());
    // The reader may have no message, for instance when loadFileData() matches no HDU kind, so a
    // fixed text keeps the failure from looking like a success.
    load_failure = data_file->get_LoadError().empty() ? "the HDU holds no data to show" : data_file->get_LoadError();
    return false;
  }
  // For an HDU that is not a table this stores null, which drops the table of the previous file.
  internal_binary_table = std::move(table);
  return true;
}

void ImageBuffer::loadWCS(const std::string& file_name) {
  Slot& next = nextSlot();
  // Emptied first so that the old WCS is released before the reader builds another; a single reset
  // would keep both alive for a moment. The slot owns what the reader returns.
  next.wcs.reset();
  next.wcs.reset(data_file->LoadWCS());
  if (next.wcs != nullptr) return;
  logInfo("Could not load WCS data");
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "Could not find WCS data in file: " + file_name + " : " + GetHuxErrorMessage());
}

void ImageBuffer::loadPropertyList(const std::string& file_name) {
  Slot& next = nextSlot();
  next.property_list.reset();
  next.property_list.reset(data_file->LoadPropertyList());
  if (next.property_list != nullptr) return;
  logInfo("Could not load property list");
  logInfo("Could not load property list from file: " + file_name + " : " + GetHuxErrorMessage());
}

// Copies the reader's sizes into the next slot. A file arrives whole, so the segment flags used
// for samples are set as for a finished image.
void ImageBuffer::recordFileGeometry() {
  Slot& next = nextSlot();
  next.image_width = data_file->get_ImageWidth();
  next.image_height = data_file->get_ImageHeight();
  next.number_planes = data_file->get_NumberPlanes();
  next.number_axis = data_file->get_NumberAxis();
  last_segment = true;
  first_segment_received = true;
}

// Only a cube uses the requested plane; the other image kinds have just plane 0. An HDU that is
// none of these kinds returns false, which fails the load.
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
  Slot& next = nextSlot();
  // An image of the same size and type is refilled in place, as samples refill it.
  hux_image* reusable = next.image.get();
  if (reusable != nullptr && !data_file->get_IsBintable() &&
      hux_image_get_size_x(reusable) == data_file->get_ImageWidth() &&
      hux_image_get_size_y(reusable) == data_file->get_ImageHeight() &&
      hux_image_get_type(reusable) == data_file->get_ImageType()) {
    // If the refill fails, the old image may be partly overwritten, so it is dropped rather than
    // kept with mixed pixels.
    if (data_file->LoadImageInto(reusable, plane)) return true;
    next.image.reset();
    return false;
  }
  next.image.reset(data_file->LoadImage(plane));
  return next.image != nullptr;
}

// Keeps the vector itself in internal_vector and also builds an image from its values: 4096 values
// become an image of 4096 x 1 pixels.
bool ImageBuffer::loadFileDataVector() {
  internal_vector.reset();
  internal_vector.reset(data_file->LoadVector());
  if (internal_vector == nullptr) return false;
  // Shown as an image of one row, so that readers get what the recorded size says.
  Slot& next = nextSlot();
  const hux_size length = hux_vector_get_size(internal_vector.get());
  HuxImagePtr row(hux_image_new(length, 1, HUX_TYPE_DOUBLE));
  if (row != nullptr) {
    const double* values = hux_vector_get_data_const(internal_vector.get());
    std::copy(values, values + length, hux_image_get_data_double(row.get()));
  }
  next.image = std::move(row);
  // Replaces the size that recordFileGeometry() stored earlier, so that the slot's geometry
  // matches the one-row image.
  next.image_width = static_cast<int>(length);
  next.image_height = 1;
  return next.image != nullptr;
}

bool ImageBuffer::LoadImageExtensionsAsOne(const std::string& file_name) {
  logInfo("ImageBuffer: Loading data file: " + file_name);
  return fillNextSlot([this, &file_name] {
    if (!openFile(file_name, 0)) return false;
    loadWCS(file_name);
    loadPropertyList(file_name);
    Slot& next = nextSlot();
    next.image.reset();
    // The current plane, as for a single HDU: kept while the primary HDU has it.
    if (current_plane < 0 || current_plane >= std::max(1, data_file->get_NumberPlanes())) current_plane = 0;
    next.actual_plane = current_plane;
    next.image.reset(data_file->LoadImageExtensionsAsOne(next.actual_plane));
    recordFileGeometry();
    if (next.image == nullptr) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                               "Error loading data of file: " + file_name + " : " + data_file->get_LoadError());
      return false;
    }
    internal_binary_table.reset();
    return true;
  });
}

// The slot takes ownership of the image, so the caller must not free it afterwards. A null image
// empties the next slot and returns false without a swap.
bool ImageBuffer::LoadHUXImage(hux_image* image) {
  logInfo("Loading HUX image");
  return fillNextSlot([this, image] {
    Slot& next = nextSlot();
    next.image.reset(image);
    if (image == nullptr) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading HUX image");
      return false;
    }
    // The image brings no header, so the one left from the slot's earlier content must go, or it
    // would describe the wrong pixels.
    next.deleteHeader();
    next.image_width = static_cast<int>(hux_image_get_size_x(image));
    next.image_height = static_cast<int>(hux_image_get_size_y(image));
    next.number_planes = 1;
    next.number_axis = 2;
    last_segment = true;
    first_segment_received = true;
    return true;
  });
}

// The pointer is borrowed: the caller must not free it, and the next successful file load replaces
// the table behind it. It is null when the last loaded file had no table.
hux_table* ImageBuffer::get_BinaryTable() { return internal_binary_table.get(); }

FitsExtension* ImageBuffer::get_FitsExtensionInfo(int extension_number) {
  std::lock_guard<std::mutex> lock(mtx);
  return data_file->get_FitsExtensionInfo(extension_number);
}

// Like the other reader queries here, this takes the lock that loads hold, so it waits for a
// running load and does not see a half-opened file. The result is returned by value.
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
