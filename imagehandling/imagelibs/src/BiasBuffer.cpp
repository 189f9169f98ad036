/*
 * Keeps a fixed number of bias images in numbered slots and subtracts a chosen one from a source
 * image. Images enter from a file through the shared data_file or as a copy of an image in memory,
 * either into a given slot or into the first free one. The image and name vectors run in parallel
 * with max_bias_images entries, and a null image pointer marks a free slot. The slots own their
 * images, so clearing, replacing or destroying them frees the pixels.
 */
#include "vyx/BiasBuffer.h"

#include <hux/hux.h>

#include "vyx/DataFile.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageMath.h"

namespace vyx {

namespace {

// Accepts both slash kinds, so "a/b\c.fits" gives "c.fits"; a path ending in a slash gives an
// empty name.
std::string fileNameWithoutFolder(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

BiasBuffer::BiasBuffer() : BiasBuffer(DEFAULT_BIAS_BUFFER_SIZE) {}

// A size of zero or less gives a buffer without slots, in which every slot number is invalid and
// every load or store fails.
BiasBuffer::BiasBuffer(int max_size) : logger(nullptr), max_bias_images(max_size > 0 ? max_size : 0) { initialize(); }

BiasBuffer::~BiasBuffer() { ClearAll(); }

void BiasBuffer::initialize() {
  data_file.reset(new DataFile);
  // Clearing first matters, because resize alone would keep images already held.
  bias_image.clear();
  bias_image.resize(static_cast<std::size_t>(max_bias_images));
  bias_image_name.assign(static_cast<std::size_t>(max_bias_images), std::string());
}

void BiasBuffer::set_logger(VyxLogger* in_logger) {
  logger = in_logger;
  data_file->set_logger(in_logger);
}

bool BiasBuffer::validSlot(int slot) const { return slot >= 0 && slot < max_bias_images; }

// Returns the lowest slot without an image, or -1 when all are taken; names play no part.
int BiasBuffer::firstFreeSlot() const {
  for (int slot = 0; slot < max_bias_images; ++slot) {
    if (bias_image[static_cast<std::size_t>(slot)] == nullptr) return slot;
  }
  return -1;
}

// A file that does not open or is not an image leaves the slot as it was, whereas a failed pixel
// read leaves it empty. The name is set only after success.
bool BiasBuffer::LoadBiasFileInSlot(const std::string& file_name, int slot) {
  if (!validSlot(slot)) return false;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Loading bias data file: " + file_name);
  if (!data_file->OpenFile(file_name, 0)) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error loading bias data file: " + file_name);
    return false;
  }
  if (!loadFileData(slot)) return false;
  bias_image_name[static_cast<std::size_t>(slot)] = fileNameWithoutFolder(file_name);
  return true;
}

bool BiasBuffer::loadFileData(int slot) {
  if (!data_file->get_IsImage()) return false;
  return loadFileDataImage(slot);
}

bool BiasBuffer::loadFileDataImage(int slot) {
  const std::size_t index = static_cast<std::size_t>(slot);
  bias_image[index].reset();
  bias_image_name[index].clear();
  // The slot's pointer takes ownership of the loaded image.
  bias_image[index].reset(data_file->LoadImage(0));
  return bias_image[index] != nullptr;
}

int BiasBuffer::LoadBiasFileInFreeSlot(const std::string& file_name) {
  const int slot = firstFreeSlot();
  if (slot < 0) return -1;
  return LoadBiasFileInSlot(file_name, slot) ? slot : -1;
}

bool BiasBuffer::StoreHUXAsBiasImageInSlot(const hux_image* image, std::string slot_name, int slot) {
  if (!validSlot(slot)) return false;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Storing HUX image as bias image");
  if (image == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                             "Storing HUX image as bias image failed: input HUX image is NULL!");
    return false;
  }
  const std::size_t index = static_cast<std::size_t>(slot);
  bias_image[index].reset();
  bias_image_name[index].clear();

  // The copy is built outside the slot, so a failed step frees it and the slot stays empty, never
  // half filled.
  HuxImagePtr copy(hux_image_new(hux_image_get_size_x(image), hux_image_get_size_y(image), hux_image_get_type(image)));
  if (copy == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Creating new bias image failed: ") + GetHuxErrorMessage());
    return false;
  }
  if (hux_image_copy(copy.get(), image, 1, 1) != HUX_ERROR_NONE) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Copy image to bias image failed: ") + GetHuxErrorMessage());
    return false;
  }
  bias_image[index] = std::move(copy);
  // Default names count from 1: slot 0 becomes "slot_1".
  bias_image_name[index] = slot_name.empty() ? "slot_" + std::to_string(slot + 1) : slot_name;
  return true;
}

int BiasBuffer::StoreHUXAsBiasImageInFreeSlot(const hux_image* image, std::string slot_name) {
  const int slot = firstFreeSlot();
  if (image == nullptr || slot < 0) return -1;
  return StoreHUXAsBiasImageInSlot(image, slot_name, slot) ? slot : -1;
}

// The buffer keeps ownership; the pointer is valid only until the slot is cleared or refilled, or
// the buffer is destroyed.
hux_image* BiasBuffer::get_Image(int slot) {
  return validSlot(slot) ? bias_image[static_cast<std::size_t>(slot)].get() : nullptr;
}

std::string BiasBuffer::get_SlotName(int slot) {
  return validSlot(slot) ? bias_image_name[static_cast<std::size_t>(slot)] : std::string();
}

// An invalid or empty slot gives a null bias and so false. Sizes must match exactly, and the bias
// image itself is not modified.
bool BiasBuffer::SubtractBiasImage(hux_image* source_image, int slot) {
  const hux_image* bias = get_Image(slot);
  if (source_image == nullptr || bias == nullptr) return false;
  if (hux_image_get_size_x(source_image) != hux_image_get_size_x(bias) ||
      hux_image_get_size_y(source_image) != hux_image_get_size_y(bias)) {
    return false;
  }
  return SubtractHuxImages(source_image, bias);
}

void BiasBuffer::ClearSelected(int slot) {
  if (!validSlot(slot)) return;
  bias_image[static_cast<std::size_t>(slot)].reset();
  bias_image_name[static_cast<std::size_t>(slot)].clear();
}

void BiasBuffer::ClearAll() {
  for (int slot = 0; slot < max_bias_images; ++slot) ClearSelected(slot);
}

}  // namespace vyx
