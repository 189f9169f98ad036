#ifndef VYX_PUBLISHER_SIMULATOR_H
#define VYX_PUBLISHER_SIMULATOR_H

#include <hux/hux.h>
#include <vyx/MetaDataElements.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/CommandLineParserBuilder.h"
#include "vyx/VyxDataPublisherApplication.h"
#include "vyx/simulator/FitsSampleEncoding.h"
#include "vyx/HuxHandles.h"

namespace vyx {

class VyxLogger;
class VyxDataPublisher;
class VyxEncDec;
class VyxEncDecBinaryxD;

// Test publisher of the data road: registers one stream at a broker and publishes one sample
// per interval until SIGINT or SIGTERM. Mode 1 streams the FITS images of a folder; modes 2 to 7
// stream generated arrays and images.
class VyxPublisherSimulator : public VyxDataPublisherApplication {
 public:
  VyxPublisherSimulator();
  // Destroys the publisher first (it unregisters and logs), then the logger and the parser
  // builder.
  ~VyxPublisherSimulator() override;

  // Logger, signal handling and command line; false ends the program (see get_exit_status).
  bool Init(int argc, char** argv);
  // Runs the selected mode until it ends and gives the program's exit status.
  int Run() override;
  // Exit status of a start-up that Init stopped.
  int get_exit_status() const { return exit_status; }

  // Next sample id: (id + 1) modulo 2147483647.
  static int NextSampleId(int sample_id);

 private:
  // One pass of a publishing loop for sample `sample_id`: fills, writes and announces it and
  // advances the mode's own counters; false when nothing went out (nothing advances then).
  using PublishPass = std::function<bool(int sample_id)>;

  // The frame of a mode: start lines, the body (its result is the exit status), an exception
  // logged as an error, the stop line at `stop_severity`.
  int RunMode(const std::string& use_case, const std::string& second_line, int stop_severity,
              const std::function<int()>& body);
  // The frame of modes 2 to 7.
  int RunGeneratedMode(const std::string& use_case, const std::function<int()>& body);
  int CreateAndRegPublisher(int max_data_sample_size);
  // CreateAndRegPublisher; on failure logs "Quit VyxPublisherSimulator" and gives false.
  bool RegisterOrQuit(int max_data_sample_size);
  // The loop frame of every mode. With a non-empty `where`, an exception in a pass is logged
  // as a warning naming it and the loop goes on; otherwise it leaves the loop.
  void PublishingLoop(const PublishPass& pass, const std::string& where);
  // Writes and announces a sample whose metadata `encoder` has just encoded (Encode gave
  // `encoded`). `step_lines` logs the write and publish steps, `extra_line` follows the first.
  bool SendSample(int encoded, const VyxEncDec& encoder, int sample_id, const std::vector<unsigned char>& data,
                  bool step_lines = false, const std::string& extra_line = std::string());
  void Log(int severity, const std::string& text) const;
  // The title and the floats 250 to 269 of a little-endian float array of `size` bytes.
  void LogArrayExamples(const std::string& title, const unsigned char* floats, size_t size) const;

  // Mode 1: the FITS images of the image folder.
  int RunImageTransfer();
  bool GetSimulationData(std::vector<std::string>& files, std::vector<HuxImagePtr>& images);
  HuxPropertyListPtr LoadPropertyList(const std::string& path);
  // The primary header of each file; a warning names each file of more than one plane (a cube),
  // of which only the first is published.
  bool LoadHeaders(const std::vector<std::string>& files, std::vector<HuxPropertyListPtr>& headers);
  // The one encoding of the stream: refuses a file whose values no encoding carries unchanged,
  // and files whose encodings differ, naming both.
  bool DetermineBytesPerPixelAndDataType(const std::vector<std::string>& files,
                                         const std::vector<HuxPropertyListPtr>& headers,
                                         const std::vector<HuxImagePtr>& images, simulator::PixelEncoding* encoding);
  bool FillDataVectors(std::vector<std::vector<unsigned char>>& vectors, int& max_size,
                       const std::vector<HuxImagePtr>& images, const simulator::PixelEncoding& encoding);
  void FillMetaDataWCSItems(const hux_propertylist* header, MetaDataElementsImage3D& record);
  int PublishData_ImageTransfer(const std::vector<HuxImagePtr>& images, const simulator::PixelEncoding& encoding,
                                int max_size, MetaDataElementsImage3D& record,
                                const std::vector<std::vector<unsigned char>>& vectors);
  void LogNoDirectory() const;
  void LogNoSimDataFolder() const;
  void LogNoSimDataFiles() const;

  // Modes 2 to 4: arrays.
  int RunOscilloscopeTransfer();
  int RunMultiDimensionalArrayTransfer();
  int RunNumericalSampleArrayTransfer();
  void FillDataVectorNumericalSample(int count, int k, std::vector<unsigned char>& data) const;
  int PublishData_MultiDimension(unsigned bytes_per_pixel, int number_dimensions, unsigned data_type,
                                 const std::string& array_dimensions, int max_size,
                                 const std::vector<unsigned char>& data, const std::vector<std::string>& descriptions);
  bool TransferData(VyxEncDecBinaryxD* encoder, const MetaDataElementsBinaryxD& record,
                    const std::vector<unsigned char>& data, int sample_id);
  void InitMetaDataBinaryXD(MetaDataElementsBinaryxD* record, unsigned bytes_per_pixel, unsigned number_dimensions,
                            bool byte_order_little_endian, bool complete_flag, bool last_segment, unsigned data_type,
                            const std::string& array_dimensions) const;

  // Mode 5: segmented image; modes 6 and 7: unsigned images.
  int RunSegmentedImageTransfer();
  void PublishData_SegmentedImageTransfer(int bytes_per_pixel, unsigned width, unsigned height, int vector_elements);
  int RunUnsignedIntegerTransfer(unsigned bits);
  int PublishData_UnsignedIntegerTransfer(unsigned bytes_per_pixel, int number_pixels_y, int number_pixels_x,
                                          int number_dimensions, unsigned data_type, int max_size,
                                          const std::vector<unsigned char>& data,
                                          const std::vector<std::string>& descriptions);

  // Metadata records.
  void FillMetadataBase(MetaDataElementsImage3D& record, int bytes_per_pixel, unsigned number_dimensions,
                        bool complete_flag, bool last_segment, bool byte_order_little_endian, unsigned data_type) const;
  void FillMetadataSpecific(MetaDataElementsImage3D& record, unsigned number_pixels_x, unsigned number_pixels_y,
                            int binning_factor_x, int binning_factor_y, unsigned number_layers,
                            unsigned item_size) const;
  void FillMetadataBase(MetaDataElementsImage2D& record, int bytes_per_pixel, unsigned number_dimensions,
                        bool complete_flag, bool byte_order_little_endian, unsigned data_type) const;
  void FillMetadataSpecific(MetaDataElementsImage2D& record, unsigned number_pixels_x, unsigned number_pixels_y,
                            int binning_factor_x, int binning_factor_y, unsigned number_chunks_x,
                            unsigned number_chunks_y) const;
  void CompleteMetadataSpecific(MetaDataElementsImage2D& record, unsigned first_pixel_x, unsigned first_pixel_y,
                                bool last_segment, uint32_t image_id) const;

  std::unique_ptr<VyxLogger> logger;
  std::unique_ptr<CommandLineParserBuilder> parser_builder;
  std::string broker_uri;
  std::string data_stream;
  int interval;
  int buffer_size;
  std::string image_folder;
  int mode;
  bool checksum;
  int latency;
  int deadline;
  std::unique_ptr<VyxDataPublisher> publisher;
  int exit_status;
};

}  // namespace vyx

#endif
