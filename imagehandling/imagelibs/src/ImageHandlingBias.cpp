// ImageHandling: bias selection, subtraction switches, bias slots and their display.
#include <hux/hux.h>

#include "ImageHandlingPrivate.h"
#include "vyx/BiasBuffer.h"
#include "vyx/ImageBuffer.h"

namespace vyx {

void ImageHandling::EnableBias(bool enable_bias) {
  serialized([&] { bias_enabled = enable_bias; });
}

bool ImageHandling::GetBiasEnabled() { return serialized([&] { return bias_enabled; }); }

void ImageHandling::ApplyBias(int slot) {
  serialized([&] {
    logText(VyxLogger::VYX_INFO, "Set current selected bias image slot: " + std::to_string(slot));
    current_bias_selected = slot;
    apply_bias = true;
    std::unique_lock<std::mutex> lock = image_buffer->LockCurrentSlot();
    process_image();
  });
}

void ImageHandling::logBiasResult(bool done, int slot, const char* done_text, const char* failed_text) {
  if (done) {
    logText(VyxLogger::VYX_INFO, done_text + bias_buffer->get_SlotName(slot));
  } else {
    logText(VyxLogger::VYX_INFO, failed_text);
  }
}

int ImageHandling::GetCurrentSelectedBiasSlot() { return serialized([&] { return current_bias_selected; }); }

std::string ImageHandling::GetBiasSlotName(int slot) {
  return serialized([&] { return bias_buffer->get_SlotName(slot); });
}

void ImageHandling::ClearAllBiasImages() {
  serialized([&] {
    bias_buffer->ClearAll();
    current_bias_selected = -1;
    reprocessIfImage();
  });
}

void ImageHandling::ClearSelectedBiasImage(int slot) {
  serialized([&] {
    bias_buffer->ClearSelected(slot);
    current_bias_selected = -1;
    reprocessIfImage();
  });
}

void ImageHandling::DisplaySelectedBiasImage(int slot) {
  hux_image* copy = serialized([&]() -> hux_image* {
    logText(VyxLogger::VYX_INFO, "Display selected bias image slot: " + std::to_string(slot));
    const hux_image* bias = bias_buffer->get_Image(slot);
    if (bias == nullptr) return nullptr;
    hux_image* image =
        hux_image_new(hux_image_get_size_x(bias), hux_image_get_size_y(bias), hux_image_get_type(bias));
    if (image == nullptr || hux_image_copy(image, bias, 1, 1) != HUX_ERROR_NONE) {
      logText(VyxLogger::VYX_ERROR,
              std::string("Copy BIAS image to new image for display failed: ") + hux_error_get_message());
      hux_image_delete(image);
      return nullptr;
    }
    cut_levels_determined = false;
    current_bias_selected = -1;
    cut_level_type = MINMAX;
    return image;
  });
  if (copy == nullptr) return;
  // The buffer takes the copy over and signals before it returns; DataAvailable shows it.
  if (!image_buffer->LoadHUXImage(copy)) {
    logText(VyxLogger::VYX_ERROR, "Loading BIAS image to image buffer failed");
  }
}

bool ImageHandling::StoreActualImageAsBiasInSlot(std::string slot_name, int slot) {
  return serialized([&] {
    logText(VyxLogger::VYX_INFO, "Store image as BIAS image");
    bool stored = false;
    {
      std::unique_lock<std::mutex> lock = image_buffer->LockCurrentSlot();
      stored = bias_buffer->StoreHUXAsBiasImageInSlot(sourceImage(), slot_name, slot);
    }
    logBiasResult(stored, slot, "Stored image as BIAS image with slot name: ", "Could not store image as BIAS image");
    return stored;
  });
}

int ImageHandling::StoreActualImageAsBias(std::string slot_name) {
  return serialized([&] {
    logText(VyxLogger::VYX_INFO, "Store image as BIAS image");
    int slot = -1;
    {
      std::unique_lock<std::mutex> lock = image_buffer->LockCurrentSlot();
      slot = bias_buffer->StoreHUXAsBiasImageInFreeSlot(sourceImage(), slot_name);
    }
    logBiasResult(slot >= 0, slot, "Stored image as BIAS image with slot name: ", "Could not store image as BIAS image");
    return slot;
  });
}

bool ImageHandling::LoadFileAsBiasInSlot(std::string file_name, int slot) {
  return serialized([&] {
    logText(VyxLogger::VYX_INFO, "Load file as BIAS image");
    const bool loaded = bias_buffer->LoadBiasFileInSlot(file_name, slot);
    logBiasResult(loaded, slot, "Loaded file as BIAS image with slot name: ", "Could not load file as BIAS image");
    return loaded;
  });
}

int ImageHandling::LoadFileAsBias(std::string file_name) {
  return serialized([&] {
    logText(VyxLogger::VYX_INFO, "Load file as BIAS image");
    const int slot = bias_buffer->LoadBiasFileInFreeSlot(file_name);
    logBiasResult(slot >= 0, slot, "Loaded file as BIAS image with slot name: ", "Could not load file as BIAS image");
    return slot;
  });
}

}  // namespace vyx
