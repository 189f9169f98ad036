// ImageHandling: bias selection, subtraction switches, bias slots and their display.
#include <hux/hux.h>

#include "ImageHandlingPrivate.h"
#include "vyx/BiasBuffer.h"
#include "vyx/ImageBuffer.h"

namespace vyx {

// Stores the switch and nothing else. The picture on display keeps its state until process_image
// runs again, with the next buffer image or through ReprocessImage.
void ImageHandling::EnableBias(bool enable_bias) {
  state->serialized([&] { state->bias_enabled = enable_bias; });
}

bool ImageHandling::GetBiasEnabled() {
  return state->serialized([&] { return state->bias_enabled; });
}

// Checks the slot before touching the selection, so a refused slot leaves the earlier selection
// and the picture as they were and only sets bias_failure. The result tells whether the slot was
// accepted, not whether process_image succeeded.
bool ImageHandling::ApplyBias(int slot) {
  return state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "Set current selected bias image slot: " + std::to_string(slot));
    // Held to the end of the call, because both the size check and process_image read the source
    // image and neither takes this lock itself.
    std::unique_lock<std::mutex> lock = state->image_buffer->LockCurrentSlot();
    const std::string refusal = state->biasRefusal(slot, state->sourceImage());
    if (!refusal.empty()) {
      state->bias_failure = refusal;
      state->logText(VyxLogger::VYX_WARN, "Bias not applied: " + refusal);
      return false;
    }
    state->current_bias_selected = slot;
    // Lets one run subtract the bias even while bias_enabled is false; process_temp_image clears
    // it again. With no source image process_image returns before that point, so the flag waits
    // for the first image processed later.
    state->apply_bias = true;
    state->process_image();
    return true;
  });
}

// Gives the slot subtracted from the picture on display, or -1 for none. It can differ from the
// selected slot, for example when slot 2 is selected but its size did not fit.
int ImageHandling::GetAppliedBiasSlot() {
  return state->serialized([&] { return state->bias_subtracted; });
}

std::string ImageHandling::get_BiasFailure() {
  return state->serialized([&] { return state->bias_failure; });
}

void ImageHandling::State::logBiasResult(bool done, int slot, const char* done_text, const char* failed_text) {
  if (done) {
    // The slot name is looked up only on success, since a failed store or load into a free slot
    // arrives here with a negative slot.
    logText(VyxLogger::VYX_INFO, done_text + bias_buffer->get_SlotName(slot));
  } else {
    logText(VyxLogger::VYX_INFO, failed_text);
  }
}

int ImageHandling::GetCurrentSelectedBiasSlot() {
  return state->serialized([&] { return state->current_bias_selected; });
}

std::string ImageHandling::GetBiasSlotName(int slot) {
  return state->serialized([&] { return state->bias_buffer->get_SlotName(slot); });
}

void ImageHandling::ClearAllBiasImages() {
  state->serialized([&] {
    state->bias_buffer->ClearAll();
    // Deselect before reprocessing, so that the new run subtracts nothing and reports no empty
    // slot as a failure.
    state->current_bias_selected = -1;
    state->bias_failure.clear();
    state->reprocessIfImage();
  });
}

void ImageHandling::ClearSelectedBiasImage(int slot) {
  state->serialized([&] {
    state->bias_buffer->ClearSelected(slot);
    state->current_bias_selected = -1;
    state->bias_failure.clear();
    state->reprocessIfImage();
  });
}

// Works in two steps: the copy is made inside serialized, then handed to the image buffer outside
// it, because the load leads to DataAvailable, which enters serialized itself.
void ImageHandling::DisplaySelectedBiasImage(int slot) {
  HuxImagePtr copy = state->serialized([&]() -> HuxImagePtr {
    state->logText(VyxLogger::VYX_INFO, "Display selected bias image slot: " + std::to_string(slot));
    const hux_image* bias = state->bias_buffer->get_Image(slot);
    if (bias == nullptr) return nullptr;
    // The new image has the size and type of the bias, so copying to position 1, 1 fills it
    // completely. The slot keeps its own image.
    HuxImagePtr image(hux_image_new(hux_image_get_size_x(bias), hux_image_get_size_y(bias), hux_image_get_type(bias)));
    if (image == nullptr || hux_image_copy(image.get(), bias, 1, 1) != HUX_ERROR_NONE) {
      state->logText(VyxLogger::VYX_ERROR,
                     std::string("Copy BIAS image to new image for display failed: ") + hux_error_get_message());
      return nullptr;
    }
    // Reached only after a good copy, so a failure changes no setting. The levels are measured
    // afresh as MINMAX for the bias, and the selection is dropped so that the bias is not
    // subtracted from itself when it arrives as the new source.
    state->cut_levels_determined = false;
    state->current_bias_selected = -1;
    state->cut_level_type = MINMAX;
    return image;
  });
  // Null stands for both an empty slot and a failed copy.
  if (copy == nullptr) return;
  // The buffer takes the copy over and signals before it returns; DataAvailable shows it.
  if (!state->image_buffer->LoadHUXImage(copy.release())) {
    state->logText(VyxLogger::VYX_ERROR, "Loading BIAS image to image buffer failed");
  }
}

// Stores the source image, that is the pixels before any subtraction, flip or turn, and not the
// picture on display.
bool ImageHandling::StoreActualImageAsBiasInSlot(std::string slot_name, int slot) {
  return state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "Store image as BIAS image");
    bool stored = false;
    {
      // The inner block frees the image slot as soon as the store is done; the logging after it
      // needs no image.
      std::unique_lock<std::mutex> lock = state->image_buffer->LockCurrentSlot();
      stored = state->bias_buffer->StoreHUXAsBiasImageInSlot(state->sourceImage(), slot_name, slot);
    }
    state->logBiasResult(stored, slot,
                         "Stored image as BIAS image with slot name: ", "Could not store image as BIAS image");
    return stored;
  });
}

int ImageHandling::StoreActualImageAsBias(std::string slot_name) {
  return state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "Store image as BIAS image");
    int slot = -1;
    {
      std::unique_lock<std::mutex> lock = state->image_buffer->LockCurrentSlot();
      slot = state->bias_buffer->StoreHUXAsBiasImageInFreeSlot(state->sourceImage(), slot_name);
    }
    // A negative slot means that nothing was stored, and the caller receives that same number.
    state->logBiasResult(slot >= 0, slot,
                         "Stored image as BIAS image with slot name: ", "Could not store image as BIAS image");
    return slot;
  });
}

bool ImageHandling::LoadFileAsBiasInSlot(std::string file_name, int slot) {
  return state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "Load file as BIAS image");
    // No image slot is locked here, as the pixels come from the file and the current image is not
    // read.
    const bool loaded = state->bias_buffer->LoadBiasFileInSlot(file_name, slot);
    state->logBiasResult(loaded, slot,
                         "Loaded file as BIAS image with slot name: ", "Could not load file as BIAS image");
    return loaded;
  });
}

int ImageHandling::LoadFileAsBias(std::string file_name) {
  return state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "Load file as BIAS image");
    const int slot = state->bias_buffer->LoadBiasFileInFreeSlot(file_name);
    state->logBiasResult(slot >= 0, slot,
                         "Loaded file as BIAS image with slot name: ", "Could not load file as BIAS image");
    return slot;
  });
}

}  // namespace vyx
