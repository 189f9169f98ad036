// ImageHandling: construction, wiring, flips and turn, sources and accessors.
#include "vyx/ImageHandling.h"

#include <hux/hux.h>

#include "ImageHandlingPrivate.h"

namespace vyx {

// The coordinate converter starts with the size and flags held in the state; from then on the flag
// setters have to update both.
ImageHandling::ImageHandling() : state(new State) {
  state->image_buffer.reset(new ImageBuffer);
  state->bias_buffer.reset(new BiasBuffer(5));
  state->image_color.reset(new ImageColor);
  state->image_coords.reset(new ImageCoords(state->image_width, state->image_height, state->rotate_flag,
                                            state->flip_x_flag, state->flip_y_flag));
  // The slot captures this object, so the connection is kept for the destructor to cut.
  state->connection = state->image_buffer->ImageDataAvailableSignal()->connect([this] { DataAvailable(); });
}

ImageHandling::~ImageHandling() {
  // Disconnecting comes first so that no further signal can enter DataAvailable. It does not stop
  // a call already running, which is why the buffer is then destroyed while the rest of the state
  // still exists.
  state->connection.disconnect();
  // Waits for an image being handled on the reader thread; it may still use this object.
  state->image_buffer.reset();
}

// Reads the logger without locking; the callers in this file are already inside a serialized
// section.
void ImageHandling::State::logText(int severity, const std::string& text) {
  VyxLogger::writeToLogger(logger, severity, text);
}

// Only queues the signal and emits nothing itself. When no list is set, the request is dropped.
void ImageHandling::State::emitLater(signal_t* signal) {
  if (pending_signals != nullptr) pending_signals->push_back(signal);
}

void ImageHandling::set_logger(VyxLogger* in_logger) {
  state->serialized([&] {
    state->logger = in_logger;
    state->image_buffer->set_logger(in_logger);
    state->image_color->set_logger(in_logger);
    state->image_coords->set_logger(in_logger);
    state->bias_buffer->set_logger(in_logger);
  });
}

// Attached to the same signal as DataAvailable. Slots run in order of connection by default, so a
// listener added here is called after DataAvailable has handled the image.
boost::signals2::connection ImageHandling::connect(const slot_type& event_listener) {
  return state->image_buffer->ImageDataAvailableSignal()->connect(event_listener);
}

signal_t* ImageHandling::ImageAvailableInBufferSignal() { return &state->image_available_in_buffer; }

signal_t* ImageHandling::CutLevelChangedSignal() { return &state->cut_level_changed; }

// Clearing internal_image makes hasSourceImage false. The processed image is not released here,
// which is why the histogram methods test for both images.
void ImageHandling::FreeResources() {
  state->serialized([&] {
    state->image_buffer->FreeResources();
    state->internal_image = nullptr;
  });
}

bool ImageHandling::State::hasSourceImage() const { return internal_image != nullptr; }

// internal_image serves as the marker that a source exists, while the pointer handed out is
// fetched from the buffer on each call.
const hux_image* ImageHandling::State::sourceImage() { return hasSourceImage() ? image_buffer->get_Image() : nullptr; }

hux_image* ImageHandling::State::processedImage() const { return shown_valid ? processed[shown]->image() : nullptr; }

void ImageHandling::State::releaseProcessedImage() {
  // The buffer stays allocated: a caller may still hold the pointer until the next processing.
  shown_valid = false;
  // Cleared together with shown_valid so that get_ImageData and get_Image both give null from here
  // on.
  internal_image_buffer = nullptr;
  bias_subtracted = -1;
}

// ---- flips and turn ----

void ImageHandling::set_RotateFlag(bool rot_flag) {
  // The flag is stored twice, for the state and for the coordinate converter, and both change in
  // one section so that no other serialized call sees them differ. The processed image is not
  // rebuilt here.
  state->serialized([&] {
    state->rotate_flag = rot_flag;
    state->image_coords->set_RotateFlag(rot_flag);
  });
}

void ImageHandling::set_FlipXFlag(bool flip_flag) {
  state->serialized([&] {
    state->flip_x_flag = flip_flag;
    state->image_coords->set_FlipXFlag(flip_flag);
  });
}

void ImageHandling::set_FlipYFlag(bool flip_flag) {
  state->serialized([&] {
    state->flip_y_flag = flip_flag;
    state->image_coords->set_FlipYFlag(flip_flag);
  });
}

bool ImageHandling::get_RotateFlag() {
  return state->serialized([&] { return state->rotate_flag; });
}
bool ImageHandling::get_FlipXFlag() {
  return state->serialized([&] { return state->flip_x_flag; });
}
bool ImageHandling::get_FlipYFlag() {
  return state->serialized([&] { return state->flip_y_flag; });
}

// ---- sources ----

void ImageHandling::State::newSource() {
  // Cut levels found for the previous image must not be applied to the next one. This has to run
  // before the buffer starts loading, or it would undo what the handling of the new image has set.
  cut_levels_determined = false;
  cut_level_type = MINMAX;
}

// The reset happens before the outcome is known, so a load that fails also loses the previous cut
// level settings.
bool ImageHandling::LoadFile(const std::string& file_name, int position) {
  state->serialized([&] {
    state->newSource();
    state->logText(VyxLogger::VYX_INFO, "ImageHandling: Loading data file: " + file_name);
  });
  // The buffer signals before it returns; DataAvailable takes the mutex itself.
  return state->image_buffer->LoadFile(file_name, position);
}

bool ImageHandling::LoadFilePlane(const std::string& file_name, int position, int plane) {
  // The plane must be set before loading, since the image is signalled while LoadFile is still
  // running. The setting remains in the buffer afterwards.
  state->image_buffer->set_CurrentPlane(plane);
  return LoadFile(file_name, position);
}

std::string ImageHandling::get_LoadFailure() { return state->image_buffer->get_LoadFailure(); }

bool ImageHandling::LoadImageExtensionsAsOne(const std::string& file_name) {
  state->serialized([&] {
    state->newSource();
    state->logText(VyxLogger::VYX_INFO, "ImageHandling: Loading data file: " + file_name);
  });
  return state->image_buffer->LoadImageExtensionsAsOne(file_name);
}

void ImageHandling::AttachDataStream(std::string data_stream_id) {
  state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "ImageHandling: Attaching data stream: " + data_stream_id);
    state->newSource();
  });
  // Called outside the serialized section, as in LoadFile, because handling an arriving image
  // needs the same mutex.
  state->image_buffer->AttachDataStream(data_stream_id);
}

void ImageHandling::DetachDataStream(std::string data_stream_id) {
  state->image_buffer->DetachDataStream(data_stream_id);
}

void ImageHandling::CancelAttach() { state->image_buffer->CancelAttach(); }

void ImageHandling::AllowAttach() { state->image_buffer->AllowAttach(); }

bool ImageHandling::get_AttachedToStream() { return state->image_buffer->get_AttachedToStream(); }

std::string ImageHandling::get_AttachFailure() { return state->image_buffer->get_AttachFailure(); }

stream_event_signal_t* ImageHandling::StreamEventSignal() { return state->image_buffer->StreamEventSignal(); }

int ImageHandling::get_CurrentPlane() { return state->image_buffer->get_CurrentPlane(); }

void ImageHandling::set_CurrentPlane(int plane) { state->image_buffer->set_CurrentPlane(plane); }

// ---- accessors ----

hux_image* ImageHandling::get_Image() {
  // The lock covers only fetching the pointer. The image still belongs to the state, so the caller
  // must neither delete it nor keep it past the next processing.
  return state->serialized([&] { return state->processedImage(); });
}

void* ImageHandling::get_ImageData() {
  return state->serialized([&] { return state->internal_image_buffer; });
}

hux_table* ImageHandling::get_BinaryTable() {
  return state->serialized([&] { return state->internal_binary_table; });
}

int ImageHandling::get_ImageWidth() {
  return state->serialized([&] { return state->image_width; });
}

int ImageHandling::get_ImageHeight() {
  return state->serialized([&] { return state->image_height; });
}

int ImageHandling::get_NumberAxis() {
  return state->serialized([&] { return state->number_axis; });
}

int ImageHandling::get_NumberPlanes() {
  return state->serialized([&] { return state->number_planes; });
}

// Answered by the buffer directly, without entering the serialized section of this object.
int ImageHandling::get_NumberExtensions() { return state->image_buffer->get_NumberExtensions(); }

bool ImageHandling::get_LastSegment() {
  return state->serialized([&] { return state->last_segment; });
}

std::string ImageHandling::get_Timestamp() {
  return state->serialized([&] { return state->last_timestamp; });
}

FitsExtension* ImageHandling::get_FitsExtensionInfo(int extension_number) {
  return state->image_buffer->get_FitsExtensionInfo(extension_number);
}

FitsExtension ImageHandling::get_PrimaryHDUInfo() { return state->image_buffer->get_PrimaryHDUInfo(); }

std::vector<int> ImageHandling::get_invalid_image_hdus() {
  const std::list<int> hdus = state->image_buffer->get_invalid_image_hdus();
  return std::vector<int>(hdus.begin(), hdus.end());
}

// The buffer remains owned by the state and is destroyed with this object.
ImageBuffer* ImageHandling::get_ImageBuffer() { return state->image_buffer.get(); }

}  // namespace vyx
