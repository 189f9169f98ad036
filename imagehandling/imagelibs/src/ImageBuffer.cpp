/*
 * Receives image samples from a data stream and turns them into images held in a pair of slots,
 * one current for readers and one being filled. A sample arrives through dataAvailable or
 * ProcessDataSample; handleSample then checks its metadata, decodes it by topic, verifies its
 * geometry, corrects its byte order and has fillFromSample build the image in the next slot.
 * sample_mtx lets one sample through at a time, while mtx guards what readers see. The plain
 * getters take no lock, so their callers hold LockCurrentSlot while they use the returned
 * pointers.
 */
#include "vyx/ImageBuffer.h"

#include <hux/hux.h>

#include <vector>

#include "SampleGeometry.h"
#include "SampleTypes.h"
#include "vyx/ConfigurationMaps.h"
#include "vyx/DataAcquisition.h"
#include "vyx/InformationMaps.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxEncDecBinaryxD.h"
#include "vyx/VyxEncDecImage2D.h"
#include "vyx/VyxEncDecImage3D.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageStats.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/imageIO.h"

namespace vyx {

namespace {

// Decodes the metadata as Kind and checks the sample's geometry; null when it does not decode.
template <typename Kind, typename Check>
std::unique_ptr<VyxEncDec> decodeAndCheck(int length, const std::vector<unsigned char>& bytes, std::size_t data_size,
                                          Check check, detail::SampleGeometry* geometry) {
  // The geometry is written only after decoding succeeds, so on null the caller must not rely on
  // it.
  std::unique_ptr<Kind> decoder(new Kind);
  if (decoder->Decode(length, bytes) != 1) return nullptr;
  *geometry = check(*decoder, data_size);
  return std::unique_ptr<VyxEncDec>(std::move(decoder));
}

}  // namespace

// Starting at index 1 makes slot 0 the first to be filled. The data acquisition may be null when
// built without the data-transfer library, which is why its uses are guarded.
ImageBuffer::ImageBuffer()
    : logger(nullptr),
      data_acquisition(CreateDataAcquisition()),
      data_file(new DataFile),
      configuration_maps(new ConfigurationMaps),
      information_maps(new InformationMaps),
      current_index(1),
      current_plane(0),
      actual_configuration_map(nullptr),
      actual_information_map(nullptr),
      actual_image_id(-1),
      last_segment(false),
      first_segment_received(false),
      new_image_cycle(false),
      copy_last_segment(false),
      last_first_pixel_x(0),
      last_first_pixel_y(0),
      closing(false) {
  if (data_acquisition) {
    connection = data_acquisition->DataAvailableSignal()->connect([this] { dataAvailable(); });
    stream_event_connection =
        data_acquisition->StreamEventSignal()->connect([this](StreamEvent event) { stream_events(event); });
  }
}

// The order matters: refuse further samples, disconnect the signal, detach the stream, and only
// then destroy the acquisition.
ImageBuffer::~ImageBuffer() {
  {
    // Waits for a sample being handled; samples that come later are dropped.
    std::lock_guard<std::mutex> handling(sample_mtx);
    // handleSample tests this flag under the same mutex, so no sample can slip past once it is
    // set.
    closing = true;
  }
  // sample_mtx has been released by now. Detaching waits for the reader thread, which may itself
  // be waiting for that mutex in handleSample, so holding it would block both.
  connection.disconnect();
  if (data_acquisition) {
    // Unregistering waits for the subscriber's reader thread, which may still be in dataAvailable
    // and reads data_acquisition: it stays valid until then.
    data_acquisition->DetachDataStream(data_acquisition->get_CurrentStreamId());
    data_acquisition.reset();
  }
}

void ImageBuffer::set_logger(VyxLogger* in_logger) {
  logger = in_logger;
  if (data_acquisition) data_acquisition->set_logger(in_logger);
  data_file->set_logger(in_logger);
  configuration_maps->set_logger(in_logger);
  information_maps->set_logger(in_logger);
}

void ImageBuffer::logInfo(const std::string& text) { VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, text); }

signal_t* ImageBuffer::ImageDataAvailableSignal() { return &image_data_available; }

stream_event_signal_t* ImageBuffer::StreamEventSignal() { return &stream_events; }

int ImageBuffer::currentIndex() const { return current_index.load(); }

// Indices are 0 and 1, so 1 - current is always the other slot.
int ImageBuffer::nextIndex() const { return 1 - current_index.load(); }

// Reading and storing the index are two separate steps, so two threads must not swap at the same
// time.
void ImageBuffer::swapSlots() { current_index.store(nextIndex()); }

ImageBuffer::Slot& ImageBuffer::currentSlot() { return buffer_slots[currentIndex()]; }

const ImageBuffer::Slot& ImageBuffer::currentSlot() const { return buffer_slots[currentIndex()]; }

ImageBuffer::Slot& ImageBuffer::nextSlot() { return buffer_slots[nextIndex()]; }

// Releases the header and its WCS but leaves the slot's image in place.
void ImageBuffer::Slot::deleteHeader() {
  property_list.reset();
  wcs.reset();
}

// The pointers are only cleared, not freed, as the maps are held elsewhere.
void ImageBuffer::forgetActiveMaps() {
  actual_configuration_map = nullptr;
  actual_information_map = nullptr;
}

// Resets the segment flags, plane and header under mtx before the new stream is attached, so that
// nothing of the old stream's state is reported for the new one. The current image stays until it
// is replaced.
void ImageBuffer::AttachDataStream(std::string data_stream_id) {
  logInfo("ImageBuffer: Attaching data stream: " + data_stream_id);
  {
    std::lock_guard<std::mutex> lock(mtx);
    forgetActiveMaps();
    last_segment = false;
    first_segment_received = false;
    Slot& current = currentSlot();
    current.number_planes = 1;
    current_plane = 0;
    current.deleteHeader();
  }
  if (!data_acquisition) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "ImageBuffer: No data acquisition: built without the data-transfer library");
    return;
  }
  data_acquisition->AttachDataStream(data_stream_id);
}

void ImageBuffer::DetachDataStream(std::string data_stream_id) {
  if (data_acquisition) data_acquisition->DetachDataStream(data_stream_id);
}

void ImageBuffer::CancelAttach() {
  if (data_acquisition) data_acquisition->CancelAttach();
}

void ImageBuffer::AllowAttach() {
  if (data_acquisition) data_acquisition->AllowAttach();
}

bool ImageBuffer::get_AttachedToStream() const { return data_acquisition && data_acquisition->get_AttachedToStream(); }

std::string ImageBuffer::get_AttachFailure() const {
  return data_acquisition ? data_acquisition->get_AttachFailure() : "built without the data-transfer library";
}

void ImageBuffer::dataAvailable() {
  logInfo("ImageBuffer: Received data available signal");
  handleSample(data_acquisition->get_DataSample());  // the acquisition's, read into again next time
}

// The sample is owned here and freed on return, so nothing may keep a pointer to it.
void ImageBuffer::ProcessDataSample(std::unique_ptr<DataSample> data_sample) { handleSample(data_sample.get()); }

// Takes a sample from raw bytes to a filled slot. Each check guards the step after it, and a
// sample that fails one is logged and dropped, leaving the slots untouched.
void ImageBuffer::handleSample(DataSample* data_sample) {
  if (data_sample == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "ImageBuffer: No data sample");
    return;
  }
  std::lock_guard<std::mutex> handling(sample_mtx);
  if (closing) return;
  DataSample& sample = *data_sample;
  logInfo("Sample topic ID: " + std::to_string(sample.topic_id));

  const auto drop = [this](const std::string& reason) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "ImageBuffer: Sample dropped: " + reason);
  };
  const int length = sample.meta_data_length;
  // The length comes with the sample, so it is checked against both the fixed limit and the bytes
  // present; the copy below would otherwise read past the end.
  if (length < 1 || length > META_DATA_LENGTH || static_cast<std::size_t>(length) > sample.meta_data.size()) {
    drop("metadata length " + std::to_string(length) + " outside 1.." + std::to_string(META_DATA_LENGTH));
    return;
  }
  const std::vector<unsigned char> meta_data(sample.meta_data.begin(), sample.meta_data.begin() + length);
  const std::size_t data_size = sample.data.size();
  detail::SampleGeometry geometry;
  std::unique_ptr<VyxEncDec> decoder;
  // The topic selects both the decoder class and the matching geometry check.
  switch (sample.topic_id) {
    case IMAGE_2D:
      decoder = decodeAndCheck<VyxEncDecImage2D>(length, meta_data, data_size, detail::CheckImage2D, &geometry);
      break;
    case IMAGE_3D:
      decoder = decodeAndCheck<VyxEncDecImage3D>(length, meta_data, data_size, detail::CheckImage3D, &geometry);
      break;
    case BINARY_xD:
      decoder = decodeAndCheck<VyxEncDecBinaryxD>(length, meta_data, data_size, detail::CheckBinaryxD, &geometry);
      break;
    default:
      drop("unknown topic ID " + std::to_string(sample.topic_id));
      return;
  }
  if (!decoder) {
    drop("metadata cannot be decoded");
    return;
  }
  // Must come before the byte swap, which walks through the data using the geometry's element
  // width and count.
  if (!geometry.valid) {
    drop(geometry.error);
    return;
  }
  // The swap works in place and alters the sample, so handling the same sample twice would turn
  // its bytes back again.
  if (!decoder->get_byte_order_little_endian()) {
    detail::SwapElements(sample.data.data(), data_size, geometry.element_width, geometry.elements);
  }

  // Clears errors left by earlier calls, so that a message logged below belongs to this sample.
  hux_error_reset();
  fillNextSlot([&] {
    if (fillFromSample(sample, *decoder, geometry)) {
      logInfo("Image data available now");
      return true;
    }
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Error creating HUX image: ") + GetHuxErrorMessage());
    return false;
  });
}

// Builds the next slot's content from a checked sample and reports success by whether an image
// resulted.
bool ImageBuffer::fillFromSample(DataSample& sample, const VyxEncDec& decoder, const detail::SampleGeometry& geometry) {
  Slot& next = nextSlot();
  internal_vector.reset();
  // One plane and two axes are set before the handler runs. handleMultiDim depends on this, as the
  // map it applies sets only width and height.
  next.number_planes = 1;
  next.number_axis = 2;
  // The casts are unchecked: the decoder's topic must agree with the class handleSample created
  // for it.
  switch (decoder.get_topic_id()) {
    case IMAGE_2D:
      handleBiDim(sample, static_cast<const VyxEncDecImage2D&>(decoder));
      break;
    case IMAGE_3D:
      handleMultiLayer(sample, static_cast<const VyxEncDecImage3D&>(decoder));
      break;
    case BINARY_xD:
      handleMultiDim(sample, static_cast<const VyxEncDecBinaryxD&>(decoder), geometry);
      break;
    default:
      break;
  }
  return next.image != nullptr;
}

void ImageBuffer::FreeResources() {
  std::lock_guard<std::mutex> lock(mtx);
  // Both slots lose their images, while headers, WCS and recorded sizes remain.
  for (Slot& slot : buffer_slots) slot.image.reset();
}

// The mutex is not recursive: a thread holding this lock must not call methods that lock it
// themselves, such as get_PixelValue, or it would wait for itself.
std::unique_lock<std::mutex> ImageBuffer::LockCurrentSlot() { return std::unique_lock<std::mutex>(mtx); }

// The slot keeps ownership, and the pointer can go stale once the lock is released.
hux_image* ImageBuffer::get_Image() { return currentSlot().image.get(); }

hux_wcs* ImageBuffer::get_Wcs() { return currentSlot().wcs.get(); }

hux_propertylist* ImageBuffer::get_PropertyList() { return currentSlot().property_list.get(); }

int ImageBuffer::get_ImageWidth() const { return currentSlot().image_width; }

int ImageBuffer::get_ImageHeight() const { return currentSlot().image_height; }

int ImageBuffer::get_NumberPlanes() const { return currentSlot().number_planes; }

int ImageBuffer::get_NumberAxis() const { return currentSlot().number_axis; }

int ImageBuffer::get_CurrentPlane() const { return current_plane; }

void ImageBuffer::set_CurrentPlane(int plane) { current_plane = plane; }

bool ImageBuffer::get_LastSegment() const { return last_segment; }

bool ImageBuffer::get_FirstSegmentReceived() const { return first_segment_received; }

std::string ImageBuffer::LastTimestampFromBuffer() const {
  std::lock_guard<std::mutex> lock(mtx);
  return last_timestamp;
}

// Without an image the result is 0.0 and is_rejected is left unset, so callers should initialise
// it.
double ImageBuffer::get_PixelValue(int x, int y, int* is_rejected) {
  std::lock_guard<std::mutex> lock(mtx);
  const hux_image* image = currentSlot().image.get();
  if (image == nullptr) return 0.0;
  return PixelValueHuxImage(image, x, y, is_rejected);
}

// The lock is held for the whole search, so the image cannot be replaced while it runs. Without an
// image the result is null.
hux_apertures* ImageBuffer::get_CircularObjects(double sigma) {
  std::lock_guard<std::mutex> lock(mtx);
  const hux_image* image = currentSlot().image.get();
  if (image == nullptr) return nullptr;
  return AperturesHuxImage(image, sigma);
}

}  // namespace vyx
