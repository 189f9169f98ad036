#ifndef VYX_IMAGELIBS_IMAGE_HANDLING_PRIVATE_H
#define VYX_IMAGELIBS_IMAGE_HANDLING_PRIVATE_H

// What ImageHandling holds and its inner steps, shared by its source files: the public header
// names only the state pointer.

#include <boost/signals2/connection.hpp>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "Orientation.h"
#include "ProcessedImage.h"
#include "vyx/BiasBuffer.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageCoords.h"

namespace vyx {

struct ImageHandling::State {
  // Runs work under the mutex; the signals it queued are emitted after the mutex is released.
  template <typename Work>
  auto serialized(Work&& work) -> decltype(work());
  void emitLater(signal_t* signal);
  void logText(int severity, const std::string& text);

  // The buffer's current image, read under the buffer's lock; null when the facade has none.
  const hux_image* sourceImage();
  const hux_wcs* sourceWcs();
  bool hasSourceImage() const;

  // Processing chain (mutex and buffer lock held).
  bool process_image();
  bool process_temp_image(const hux_image* source, bool made);
  // The bias image to subtract from source, or null when none applies; bias_failure tells why a
  // selected one that should apply does not.
  const hux_image* apply_bias_image(const hux_image* source);
  // Why slot cannot be subtracted from source (null: size not checked); empty when it can.
  std::string biasRefusal(int slot, const hux_image* source) const;
  bool determine_cut_levels_and_min_max(const hux_image* processed);
  // Processing after an operation on the caller's side (bias selection, clearing).
  void reprocessIfImage();
  void releaseProcessedImage();
  hux_image* processedImage() const;

  // Cut levels of an explicit request.
  bool applyCutLevels(CutLevelType type, const double* rectangle);
  bool cutLevelsOfImage(CutLevelType type, const hux_image* image);
  // For an image without a finite pixel: logs it and takes the levels 0 and 1, left undetermined
  // so that the next image determines them; false (nothing changed) for an image with one.
  bool levelsWithoutFinitePixel(const hux_image* image);
  void newSource();
  // Logs the result of a bias store or load: done_text with the slot's name, or failed_text.
  void logBiasResult(bool done, int slot, const char* done_text, const char* failed_text);

  // Colour maps.
  bool activateColorMap(const std::string& color_map_name);
  bool fallBackToGrayScale();
  scalingLut_t* scalingLut(ColorScalingType kind);

  // Runs convert with the buffer's world coordinates (null without a buffer image), under both locks.
  bool withWorldCoordinates(const std::function<bool(const hux_wcs*)>& convert);

  // The processed position of an image position (buffer orientation, 1-based pixels).
  void processedPosition(int64_t x, int64_t y, int64_t* px, int64_t* py) const;
  double pixelAtImagePosition(double x_image, double y_image);

  VyxLogger* logger = nullptr;
  std::unique_ptr<ImageBuffer> image_buffer;
  std::unique_ptr<BiasBuffer> bias_buffer;
  std::unique_ptr<ImageColor> image_color;
  std::unique_ptr<ImageCoords> image_coords;
  boost::signals2::scoped_connection connection;
  signal_t image_available_in_buffer;
  signal_t cut_level_changed;

  const hux_image* internal_image = nullptr;
  hux_table* internal_binary_table = nullptr;
  std::string last_timestamp;
  int32_t number_axis = 0;
  int32_t number_planes = 0;
  int32_t image_width = 0;
  int32_t image_height = 0;
  CutLevelType cut_level_type = MINMAX;
  double cut_level_min = -1.0;
  double cut_level_max = -1.0;
  double median_filter_size = 3.0;
  double image_pixel_min = -1.0;
  double image_pixel_max = -1.0;
  bool rotate_flag = false;
  bool flip_x_flag = false;
  bool flip_y_flag = false;
  void* internal_image_buffer = nullptr;

  std::list<std::string> color_maps;
  colorMap_t* actual_color_map = nullptr;
  colorMapARGB_t* actual_color_map_argb = nullptr;
  std::string actual_color_map_name;
  ColorScalingType color_scaling_type = LINEAR_SCALE;

  bool cut_levels_determined = false;
  bool last_segment = false;
  bool first_segment_received = false;
  int32_t current_bias_selected = -1;
  bool bias_enabled = false;
  bool apply_bias = false;
  // The slot subtracted from the shown image (-1: none), and why the selected slot was refused or
  // not subtracted (empty: it was, or none was asked for).
  int32_t bias_subtracted = -1;
  std::string bias_failure;

  // Processed images: the one shown and the one the next processing writes into.
  std::unique_ptr<detail::ProcessedImage> processed[2] = {std::make_unique<detail::ProcessedImage>(),
                                                          std::make_unique<detail::ProcessedImage>()};
  int shown = 0;
  bool shown_valid = false;
  // Type and size (before the turn) of the buffer image the shown image was made from, and the
  // orientation it was made with.
  hux_type source_type = HUX_TYPE_INVALID;
  hux_size source_width = 0;
  hux_size source_height = 0;
  detail::Orientation shown_orientation = {false, false, false};

  // Cut levels each scaling table was last built from.
  struct LutLevels {
    scalingLut_t* table = nullptr;
    bool built = false;
    double min = 0.0;
    double max = 0.0;
    bool whole_table = false;  // spread over the whole table (a floating-point image)
  };
  LutLevels lut_levels[3];

  mutable std::mutex mtx;
  std::vector<signal_t*>* pending_signals = nullptr;
};

template <typename Work>
auto ImageHandling::State::serialized(Work&& work) -> decltype(work()) {
  std::vector<signal_t*> signals;
  const auto run = [&]() -> decltype(work()) {
    std::lock_guard<std::mutex> lock(mtx);
    pending_signals = &signals;
    struct Forget {
      std::vector<signal_t*>*& pending;
      ~Forget() { pending = nullptr; }
    } forget{pending_signals};
    return work();
  };
  if constexpr (std::is_void<decltype(work())>::value) {
    run();
    for (signal_t* signal : signals) (*signal)();
  } else {
    auto result = run();
    for (signal_t* signal : signals) (*signal)();
    return result;
  }
}

}  // namespace vyx

#endif
