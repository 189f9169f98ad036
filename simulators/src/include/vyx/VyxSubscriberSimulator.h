#ifndef VYX_SUBSCRIBER_SIMULATOR_H
#define VYX_SUBSCRIBER_SIMULATOR_H

#include <boost/signals2/connection.hpp>
#include <hux/hux.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyx/CommandLineParserBuilder.h"
#include "vyx/VyxDataSubscriberApplication.h"

namespace vyx {

class VyxLogger;
class VyxDataSubscriber;
class VyxEncDec;
class VyxEncDecImage3D;
class VyxEncDecBinaryxD;
struct DataSample;

// Test subscriber of the data road: registers for one stream (at its broker or, through it, at
// a remote broker), logs the metadata and some values of every sample, optionally the broker's
// statistics of the stream, and optionally dumps received images as FITS files; runs until
// SIGINT or SIGTERM. Mode 1: images (IMAGE_3D), mode 2: the oscilloscope array, mode 3: the
// four-dimensional array (BINARY_xD).
class VyxSubscriberSimulator : public VyxDataSubscriberApplication {
 public:
  VyxSubscriberSimulator();
  // Destroys the subscriber first (it still logs), then the logger and the parser builder, and
  // ends the image library.
  ~VyxSubscriberSimulator() override;

  // Logger, signal handling, command line, image library; false ends the program (see
  // get_exit_status).
  bool Init(int argc, char** argv);
  int Run() override;
  int get_exit_status() const { return exit_status; }

  // Data slots of modes 1 to 3, run on the subscriber's reader thread: read one sample and
  // handle it. Busy is set for the whole call; nothing escapes.
  void ProcessNewData() override;
  void ProcessNewDataOsc();
  void ProcessNewDataMultiDim();

  // The work of each mode on one received sample. A sample whose metadata does not describe
  // its data is skipped with a warning.
  void HandleImageSample(DataSample& sample);
  void HandleOscilloscopeSample(DataSample& sample);
  void HandleMultiDimSample(DataSample& sample);

 private:
  using SampleWork = void (VyxSubscriberSimulator::*)(DataSample&);

  int RunTransfer();
  void RunSlot(const char* received_line, const char* invalid_line, SampleWork work);
  // Disconnects the slot, turns away slot calls that begin afterwards and waits until none
  // runs.
  void StopSlots();
  // Decodes a BINARY_xD block, logs it and gives its dimensions split at ","; empty when the
  // block does not decode.
  std::vector<std::string> getDimensions(DataSample* sample);
  void SkipSample(const std::string& mode_name, const DataSample& sample, const std::string& reason) const;

  void Log(int severity, const std::string& text) const;
  void logSimulatorStart(const std::string& use_case) const;
  void logMetaDataBase(const DataSample* sample, const VyxEncDec* decoder) const;
  void logMetaDataImage3D(const DataSample* sample, const VyxEncDecImage3D* decoder) const;
  void logMetaDataBinaryxD(const DataSample* sample, const VyxEncDecBinaryxD* decoder) const;
  void logWcsInfo(const VyxEncDec* decoder) const;
  void PrintStatistics();

  void DumpAsFile(DataSample* sample, VyxEncDec* decoder);
  hux_propertylist* loadWCSFromMetadata(VyxEncDec* decoder);
  hux_image* createNewImageFromDataSample(DataSample* sample, int bytes_per_pixel, int number_pixels_x,
                                          int number_pixels_y, unsigned data_type, bool* wrapped);
  // Writes the image as elements of file_type under a new name derived from the sample's time;
  // logs a failure.
  void SaveDump(const hux_image* image, hux_propertylist* header, hux_type file_type, const std::string& timestamp,
                int32_t sample_id);

  std::unique_ptr<VyxDataSubscriber> subscriber;
  std::unique_ptr<VyxLogger> logger;
  std::unique_ptr<CommandLineParserBuilder> parser_builder;
  std::string broker_uri;
  std::string data_stream;
  int reading_interval;
  std::string remote_broker_uri;
  int mode;
  bool statistics;
  bool dump_data;
  std::string dump_folder;
  std::atomic<bool> busy;
  boost::signals2::connection connection;
  uint32_t element_size;
  // Cleared before the shutdown waits for busy: a slot that begins afterwards leaves the
  // subscriber alone (a slot sets busy before it looks, the shutdown clears this before it
  // looks at busy, so one of them sees the other).
  std::atomic<bool> accepting;
  bool image_library_started;
  int exit_status;
};

}  // namespace vyx

#endif
