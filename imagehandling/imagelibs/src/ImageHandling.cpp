// ImageHandling: construction, wiring, flips and turn, sources and accessors.
#include "vyx/ImageHandling.h"

#include <hux/hux.h>

#include "ImageHandlingPrivate.h"
#include "ProcessedImage.h"
#include "vyx/BiasBuffer.h"
#include "vyx/ImageBuffer.h"
#include "vyx/imageCoords.h"

namespace vyx {

ImageHandling::ImageHandling()
    : logger(nullptr),
      internal_image(nullptr),
      internal_binary_table(nullptr),
      number_axis(0),
      number_planes(0),
      image_width(0),
      image_height(0),
      cut_level_type(MINMAX),
      cut_level_min(-1.0),
      cut_level_max(-1.0),
      median_filter_size(3.0),
      image_pixel_min(-1.0),
      image_pixel_max(-1.0),
      rotate_flag(false),
      flip_x_flag(false),
      flip_y_flag(false),
      internal_image_buffer(nullptr),
      actual_color_map(nullptr),
      actual_color_map_argb(nullptr),
      color_scaling_type(LINEAR_SCALE),
      cut_levels_determined(false),
      last_segment(false),
      first_segment_received(false),
      current_bias_selected(-1),
      bias_enabled(false),
      apply_bias(false),
      processed{std::unique_ptr<detail::ProcessedImage>(new detail::ProcessedImage),
                std::unique_ptr<detail::ProcessedImage>(new detail::ProcessedImage)},
      shown(0),
      shown_valid(false),
      source_type(HUX_TYPE_INVALID),
      source_width(0),
      source_height(0),
      shown_flip_x(false),
      shown_flip_y(false),
      shown_rotate(false),
      pending_signals(nullptr) {
  image_buffer.reset(new ImageBuffer);
  bias_buffer.reset(new BiasBuffer(5));
  image_color.reset(new ImageColor);
  image_coords.reset(new ImageCoords(image_width, image_height, rotate_flag, flip_x_flag, flip_y_flag));
  connection = image_buffer->ImageDataAvailableSignal()->connect([this] { DataAvailable(); });
}

ImageHandling::~ImageHandling() {
  connection.disconnect();
  // Waits for an image being handled on the reader thread; it may still use this object.
  image_buffer.reset();
}

void ImageHandling::logText(int severity, const std::string& text) {
  VyxLogger::writeToLogger(logger, severity, text);
}

void ImageHandling::emitLater(signal_t* signal) {
  if (pending_signals != nullptr) pending_signals->push_back(signal);
}

void ImageHandling::set_logger(VyxLogger* in_logger) {
  serialized([&] {
    logger = in_logger;
    image_buffer->set_logger(in_logger);
    image_color->set_logger(in_logger);
    image_coords->set_logger(in_logger);
    bias_buffer->set_logger(in_logger);
  });
}

boost::signals2::connection ImageHandling::connect(const slot_type& event_listener) {
  return image_buffer->ImageDataAvailableSignal()->connect(event_listener);
}

signal_t* ImageHandling::ImageAvailableInBufferSignal() { return &image_available_in_buffer; }

signal_t* ImageHandling::CutLevelChangedSignal() { return &cut_level_changed; }

void ImageHandling::FreeResources() {
  serialized([&] {
    image_buffer->FreeResources();
    internal_image = nullptr;
  });
}

bool ImageHandling::hasSourceImage() const { return internal_image != nullptr; }

const hux_image* ImageHandling::sourceImage() {
  return hasSourceImage() ? image_buffer->get_Image() : nullptr;
}

hux_image* ImageHandling::processedImage() const { return shown_valid ? processed[shown]->image() : nullptr; }

void ImageHandling::releaseProcessedImage() {
  // The buffer stays allocated: a caller may still hold the pointer until the next processing.
  shown_valid = false;
  internal_image_buffer = nullptr;
}

// ---- flips and turn ----

void ImageHandling::set_RotateFlag(bool rot_flag) {
  serialized([&] {
    rotate_flag = rot_flag;
    image_coords->set_RotateFlag(rot_flag);
  });
}

void ImageHandling::set_FlipXFlag(bool flip_flag) {
  serialized([&] {
    flip_x_flag = flip_flag;
    image_coords->set_FlipXFlag(flip_flag);
  });
}

void ImageHandling::set_FlipYFlag(bool flip_flag) {
  serialized([&] {
    flip_y_flag = flip_flag;
    image_coords->set_FlipYFlag(flip_flag);
  });
}

bool ImageHandling::get_RotateFlag() { return serialized([&] { return rotate_flag; }); }
bool ImageHandling::get_FlipXFlag() { return serialized([&] { return flip_x_flag; }); }
bool ImageHandling::get_FlipYFlag() { return serialized([&] { return flip_y_flag; }); }

// ---- sources ----

void ImageHandling::newSource() {
  cut_levels_determined = false;
  cut_level_type = MINMAX;
}

bool ImageHandling::LoadFile(const std::string& file_name, int position) {
  serialized([&] {
    newSource();
    logText(VyxLogger::VYX_INFO, "ImageHandling: Loading data file: " + file_name);
  });
  // The buffer signals before it returns; DataAvailable takes the mutex itself.
  return image_buffer->LoadFile(file_name, position);
}

bool ImageHandling::LoadFilePlane(const std::string& file_name, int position, int plane) {
  image_buffer->set_CurrentPlane(plane);
  return LoadFile(file_name, position);
}

bool ImageHandling::LoadImageExtensionsAsOne(const std::string& file_name) {
  serialized([&] {
    newSource();
    logText(VyxLogger::VYX_INFO, "ImageHandling: Loading data file: " + file_name);
  });
  return image_buffer->LoadImageExtensionsAsOne(file_name);
}

void ImageHandling::AttachDataStream(std::string data_stream_id) {
  serialized([&] {
    logText(VyxLogger::VYX_INFO, "ImageHandling: Attaching data stream: " + data_stream_id);
    newSource();
  });
  image_buffer->AttachDataStream(data_stream_id);
}

void ImageHandling::DetachDataStream(std::string data_stream_id) { image_buffer->DetachDataStream(data_stream_id); }

bool ImageHandling::get_AttachedToStream() { return image_buffer->get_AttachedToStream(); }

int ImageHandling::get_CurrentPlane() { return image_buffer->get_CurrentPlane(); }

void ImageHandling::set_CurrentPlane(int plane) { image_buffer->set_CurrentPlane(plane); }

// ---- accessors ----

hux_image* ImageHandling::get_Image() { return serialized([&] { return processedImage(); }); }

void* ImageHandling::get_ImageData() { return serialized([&] { return internal_image_buffer; }); }

hux_table* ImageHandling::get_BinaryTable() { return serialized([&] { return internal_binary_table; }); }

int ImageHandling::get_ImageWidth() { return serialized([&] { return image_width; }); }

int ImageHandling::get_ImageHeight() { return serialized([&] { return image_height; }); }

int ImageHandling::get_NumberAxis() { return serialized([&] { return number_axis; }); }

int ImageHandling::get_NumberPlanes() { return serialized([&] { return number_planes; }); }

int ImageHandling::get_NumberExtensions() { return image_buffer->get_NumberExtensions(); }

bool ImageHandling::get_LastSegment() { return serialized([&] { return last_segment; }); }

std::string ImageHandling::get_Timestamp() { return serialized([&] { return last_timestamp; }); }

FitsExtension* ImageHandling::get_FitsExtensionInfo(int extension_number) {
  return image_buffer->get_FitsExtensionInfo(extension_number);
}

FitsExtension ImageHandling::get_PrimaryHDUInfo() { return image_buffer->get_PrimaryHDUInfo(); }

std::vector<int> ImageHandling::get_invalid_image_hdus() {
  const std::list<int> hdus = image_buffer->get_invalid_image_hdus();
  return std::vector<int>(hdus.begin(), hdus.end());
}

ImageBuffer* ImageHandling::get_ImageBuffer() { return image_buffer.get(); }

}  // namespace vyx
