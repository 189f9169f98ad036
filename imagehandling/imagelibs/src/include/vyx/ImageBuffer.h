#ifndef VYX_IMAGE_BUFFER_H
#define VYX_IMAGE_BUFFER_H

#include <boost/property_tree/ptree_fwd.hpp>
#include <boost/signals2/connection.hpp>
#include <hux/hux_drs.h>
#include <hux/hux_types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "vyx/DataFile.h"
#include "vyx/HuxHandles.h"
#include "vyx/SignalTypes.h"

namespace vyx {

class VyxLogger;
class VyxEncDec;
class VyxEncDecImage2D;
class VyxEncDecImage3D;
class VyxEncDecBinaryxD;
class DataAcquisition;
class ConfigurationMaps;
class InformationMaps;
struct DataSample;

namespace detail {
struct SampleGeometry;
struct SampleTypeInfo;
}  // namespace detail

// Turns the samples of an attached stream (whole images, segments, cubes, 1-D arrays through a
// configuration map) and FITS files into images. Two slots: the next one is filled while readers
// use the current one; after a successful fill the slots swap and ImageDataAvailableSignal is
// raised. A sample of the same size and type as the image the next slot holds is written into
// that image's memory; the slot's image is made anew only when size or type change. So an image
// got from get_Image stays valid and unchanged until the slot is refilled (the second fill after
// it was current; read it under LockCurrentSlot to be safe), as before, but then holds the newer
// image instead of being released.
//
// Threads: samples are handled on the subscriber's reader thread (or the thread that calls
// ProcessDataSample), file loads and queries on the caller's. Filling the next slot and the swap
// happen under the buffer's mutex, for samples and for file loads alike; the signal follows
// after the mutex is released, on the thread that made the fill.
class ImageBuffer {
 public:
  ImageBuffer();
  // Stops the acquisition and waits until no sample is being handled, then releases everything.
  virtual ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  void set_logger(VyxLogger* in_logger);
  signal_t* ImageDataAvailableSignal();
  // The attached stream's events (publisher or broker connection left or back), on the
  // subscriber's threads.
  stream_event_signal_t* StreamEventSignal();

  void AttachDataStream(std::string data_stream_id);
  void DetachDataStream(std::string data_stream_id);
  // See DataAcquisition.
  void CancelAttach();
  void AllowAttach();
  // Hands one sample to the buffer, as the acquisition does for every sample it reads: the
  // sample is checked, assembled into the next slot and released before the call returns.
  // Samples with inconsistent metadata or geometry are dropped with an error line.
  void ProcessDataSample(std::unique_ptr<DataSample> data_sample);
  void FreeResources();

  // Holds the buffer's mutex: while the lock lives the current slot (image, header, world
  // coordinates, sizes) is neither refilled, swapped nor released. While holding it call only the
  // lock-free getters get_Image, get_Wcs, get_PropertyList, get_ImageWidth, get_ImageHeight,
  // get_NumberPlanes, get_NumberAxis, get_LastSegment, get_FirstSegmentReceived, get_BinaryTable.
  std::unique_lock<std::mutex> LockCurrentSlot();

  // The current slot; owned by the buffer. These getters take no lock.
  hux_image* get_Image();
  hux_wcs* get_Wcs();
  hux_propertylist* get_PropertyList();
  int get_ImageWidth() const;
  int get_ImageHeight() const;
  int get_NumberPlanes() const;
  int get_NumberAxis() const;
  int get_CurrentPlane() const;
  void set_CurrentPlane(int plane);
  bool get_LastSegment() const;
  bool get_FirstSegmentReceived() const;
  std::string LastTimestampFromBuffer() const;
  bool get_AttachedToStream() const;
  // Why the last AttachDataStream failed, in a few words; empty after a success.
  std::string get_AttachFailure() const;
  double get_PixelValue(int x, int y, int* is_rejected);
  // The caller owns the result.
  hux_apertures* get_CircularObjects(double sigma);

  // Files and ready images.
  bool LoadFile(const std::string& file_name, int position);
  bool LoadFilePlane(const std::string& file_name, int position, int plane);
  // Why the last LoadFile or LoadFilePlane failed, in a few words; empty after a success.
  std::string get_LoadFailure() const;
  bool LoadImageExtensionsAsOne(const std::string& file_name);
  // Takes over image (which owns its pixels).
  bool LoadHUXImage(hux_image* image);

  // Configuration and information maps.
  bool LoadConfigurationMaps(std::string configuration_map_source);
  bool LoadInformationMaps(std::string information_map_source);
  bool LoadActualConfigurationMap(std::string configuration_map_name);
  bool get_ConfigurationMap_Value(double x, double y, double* value) const;
  std::list<std::string> get_TextInformation(double x, double y) const;
  std::list<std::string> get_TextInformationForValue(double value) const;

  hux_table* get_BinaryTable();
  FitsExtension* get_FitsExtensionInfo(int extension_number);
  FitsExtension get_PrimaryHDUInfo() const;
  int get_NumberExtensions();
  std::list<int> get_invalid_image_hdus() const;

  static void addWCSItemsToPropList(hux_propertylist* list, const VyxEncDec* decoder);
  static int32_t bitsPerPixelFromDataType(uint32_t data_type);

 private:
  int currentIndex() const;
  int nextIndex() const;
  void swapSlots();
  void dataAvailable();
  // ProcessDataSample without taking the sample over (it stays the caller's).
  void handleSample(DataSample* data_sample);
  bool fillFromSample(DataSample& sample, const VyxEncDec& decoder, const detail::SampleGeometry& geometry);
  // One of the two slots: an image with its header, world coordinates and sizes.
  struct Slot {
    HuxImagePtr image;
    HuxPropertyListPtr property_list;
    HuxWcsPtr wcs;
    int actual_plane = 0;
    int number_axis = 0;
    int number_planes = 0;
    int image_width = 0;
    int image_height = 0;

    void deleteHeader();
  };
  Slot& currentSlot();
  const Slot& currentSlot() const;
  Slot& nextSlot();
  void forgetActiveMaps();

  // Samples of images and cubes.
  void handleBiDim(DataSample& sample, const VyxEncDecImage2D& decoder);
  void handleMultiLayer(DataSample& sample, const VyxEncDecImage3D& decoder);
  void freeAndCreateNew(int64_t width, int64_t height, uint32_t data_type, uint32_t image_id, bool complete_flag);
  void createAndInitNewImage(int64_t width, int64_t height, uint32_t data_type);
  // The slot's image ready for a width x height image of type: kept when it can be refilled in
  // place, made anew (zeros, *made set) otherwise. Null when no image can be had.
  hux_image* slotImageFor(Slot& slot, int64_t width, int64_t height, hux_type type, bool* made);
  // A whole image (or a cube's first layer) from the sample into the next slot.
  void fillSlotFromSample(const DataSample& sample, uint32_t bytes_per_pixel, int width, int height,
                          uint32_t data_type);
  const detail::SampleTypeInfo* logSampleType(uint32_t bytes_per_pixel, uint32_t data_type);
  void copySegmentToImage(const hux_image* segment, int64_t x, int64_t y);
  void createNewImageFromLastImage(int64_t whole_height, int64_t width, int64_t height);

  // Header and world coordinates from metadata.
  void loadWCSFromMetadata(const VyxEncDecImage2D& decoder);
  void loadWCSFromMetadata(const VyxEncDecImage3D& decoder);
  void loadWCSFromMetadata(const VyxEncDecBinaryxD& decoder);
  hux_propertylist* newHeader(const VyxEncDec& decoder);
  bool assignPropListAndWcs(hux_propertylist* list);

  void logMetaDataBase(const VyxEncDec& decoder);
  void logMetaDataImage2D(const VyxEncDecImage2D& decoder);
  void logMetaDataImage3D(const VyxEncDecImage3D& decoder);
  void logMetaDataBinaryxD(const VyxEncDecBinaryxD& decoder);
  void logInfo(const std::string& text);

  // Samples of arrays.
  void handleMultiDim(DataSample& sample, const VyxEncDecBinaryxD& decoder, const detail::SampleGeometry& geometry);
  void handleSingleDim(DataSample& sample, const std::string& map_name, int64_t elements, uint32_t data_type);
  void applyConfigMap(const DataSample& sample, const hux_image* map, int64_t elements, uint32_t data_type);
  bool configurationMapValue(double x, double y, double* value) const;
  std::list<std::string> textInformationForValue(double value) const;

  // Files. fillNextSlot runs fill under the mutex, swaps when it gave true and then signals.
  bool fillNextSlot(const std::function<bool()>& fill);
  bool openFile(const std::string& file_name, int position);
  bool loadFileLocked(const std::string& file_name, int position);
  bool loadFileData(int plane);
  bool loadFileDataImage(int plane);
  bool loadFileDataVector();
  void loadWCS(const std::string& file_name);
  void loadPropertyList(const std::string& file_name);
  void recordFileGeometry();

  VyxLogger* logger;
  std::unique_ptr<DataAcquisition> data_acquisition;
  std::unique_ptr<DataFile> data_file;
  std::unique_ptr<ConfigurationMaps> configuration_maps;
  std::unique_ptr<InformationMaps> information_maps;
  boost::signals2::scoped_connection connection;
  signal_t image_data_available;
  stream_event_signal_t stream_events;
  boost::signals2::scoped_connection stream_event_connection;

  Slot buffer_slots[2];
  // current_index is 0 or 1; the next slot is the other one.
  std::atomic<int> current_index;
  HuxVectorPtr internal_vector;
  HuxTablePtr internal_binary_table;
  std::atomic<int> current_plane;  // read without mtx; an attach may reset it on its own thread
  hux_image* actual_configuration_map;
  boost::property_tree::ptree* actual_information_map;
  int64_t actual_image_id;
  std::string last_timestamp;
  std::string load_failure;  // guarded by mtx
  std::atomic<bool> last_segment;
  std::atomic<bool> first_segment_received;
  bool new_image_cycle;
  bool copy_last_segment;
  uint32_t last_first_pixel_x;
  uint32_t last_first_pixel_y;

  mutable std::mutex mtx;
  // Held while one sample is handled (signal included); the destructor waits on it.
  std::mutex sample_mtx;
  bool closing;
};

}  // namespace vyx

#endif
