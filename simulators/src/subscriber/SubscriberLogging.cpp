// Log lines of the subscriber simulator: sample metadata and the broker's statistics.
#include <vyx/VyxEncDecBinaryxD.h>
#include <vyx/VyxEncDecImage3D.h>

#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxStatistics.h"
#include "vyx/VyxSubscriberSimulator.h"
#include "vyx/simulator/NumberText.h"

namespace vyx {

namespace {
// Gives flags the same look as the numbers around them in the log.
std::string Flag(bool value) { return value ? "1" : "0"; }
}  // namespace

void VyxSubscriberSimulator::logSimulatorStart(const std::string& use_case) const {
  Log(VyxLogger::VYX_INFO, "Starting VyxSubscriberSimulator (" + use_case + ")...");
}

// Writes the part of the metadata that image and array samples have in common. The decoder must
// have decoded this sample already, since the values come from its getters and not from the raw
// bytes.
void VyxSubscriberSimulator::logMetaDataBase(const DataSample* sample, const VyxEncDec* decoder) const {
  // Calling front() on an empty vector is undefined, so empty metadata is shown as 0. The same 0
  // appears when the first byte really is zero; the length line below helps to tell the two apart.
  const int first_byte = sample->meta_data.empty() ? 0 : sample->meta_data.front();
  const int D = VyxLogger::VYX_DEBUG;
  Log(D, "data_sample->sample_id: " + std::to_string(sample->sample_id));
  Log(D, "data_sample->topic_id: " + std::to_string(sample->topic_id));
  Log(D, "data_sample->metadata: " + std::to_string(first_byte));
  // This is the length field carried by the sample, the one that is also passed to Decode, and not
  // the size of the vector.
  Log(D, "data_sample->metadata_length: " + std::to_string(sample->meta_data_length));
  Log(D, "Metadata time: " + decoder->get_utc_timestamp());
  Log(D, "Bytes per pixel: " + std::to_string(decoder->get_bytes_per_pixel()));
  Log(D, "Number dimensions: " + std::to_string(decoder->get_number_dimensions()));
  Log(D, "Complete flag: " + Flag(decoder->get_complete_flag()));
  Log(D, "Last segment: " + Flag(decoder->get_last_segment()));
  Log(D, "Byte order little endian: " + Flag(decoder->get_byte_order_little_endian()));
  Log(D, "Data Type: " + std::to_string(decoder->get_data_type()));
  Log(D, "Description: " + decoder->get_description());
}

// The common lines come first, then the image fields and the WCS values. The complete and
// last-segment flags therefore show up twice, once as 1 or 0 and once in words that are easy to
// spot.
void VyxSubscriberSimulator::logMetaDataImage3D(const DataSample* sample, const VyxEncDecImage3D* decoder) const {
  logMetaDataBase(sample, decoder);
  const int D = VyxLogger::VYX_DEBUG;
  Log(D, "Number pixels x: " + std::to_string(decoder->get_number_pixels_x()));
  Log(D, "Number pixels y: " + std::to_string(decoder->get_number_pixels_y()));
  Log(D, decoder->get_complete_flag() ? "COMPLETE FLAG WAS SET!" : "Complete flag not set.");
  Log(D, decoder->get_last_segment() ? "LAST SEGMENT FLAG WAS SET!" : "Last segment flag not set.");
  Log(D, "Binning factor x: " + std::to_string(decoder->get_binning_factor_x()));
  Log(D, "Binning factor y: " + std::to_string(decoder->get_binning_factor_y()));
  Log(D, "Number layers: " + std::to_string(decoder->get_number_layers()));
  Log(D, "Item size: " + std::to_string(decoder->get_item_size()));
  logWcsInfo(decoder);
}

// Prints what the decoder holds without judging whether the values make a usable WCS.
void VyxSubscriberSimulator::logWcsInfo(const VyxEncDec* decoder) const {
  // The order of the entries is the order of the log lines. Labels end with a colon and a space
  // because the loop puts the number straight after them. A further numeric value needs only
  // another entry.
  const std::pair<const char*, double> values[] = {
      {"WCS reference point x: ", decoder->get_wcs_reference_point_x()},
      {"WCS reference point y: ", decoder->get_wcs_reference_point_y()},
      {"WCS ra reference point: ", decoder->get_wcs_ra_reference_point()},
      {"WCS dec reference point: ", decoder->get_wcs_dec_reference_point()},
      {"WCS arcsec pixel x: ", decoder->get_wcs_arcsec_pixel_x()},
      {"WCS arcsec pixel y: ", decoder->get_wcs_arcsec_pixel_y()},
      {"WCS rotation x: ", decoder->get_wcs_rotation_x_axis()},
      {"WCS cd1_1: ", decoder->get_wcs_cd1_1()},
      {"WCS cd1_2: ", decoder->get_wcs_cd1_2()},
      {"WCS cd2_1: ", decoder->get_wcs_cd2_1()},
      {"WCS cd2_2: ", decoder->get_wcs_cd2_2()},
      {"WCS epoch_equinox: ", decoder->get_wcs_epoch_equinox()}};
  for (const auto& value : values) {
    Log(VyxLogger::VYX_DEBUG, value.first + simulator::FixedText(value.second));
  }
  // The two axis types are text, so they do not fit into the table of doubles and are logged
  // separately.
  Log(VyxLogger::VYX_DEBUG, "WCS type_1: " + decoder->get_wcs_type_1());
  Log(VyxLogger::VYX_DEBUG, "WCS type_2: " + decoder->get_wcs_type_2());
}

// The dimensions are logged as the undivided text from the metadata. getDimensions calls this
// before it splits that text, so the lines appear even for a sample whose shape is rejected
// afterwards.
void VyxSubscriberSimulator::logMetaDataBinaryxD(const DataSample* sample, const VyxEncDecBinaryxD* decoder) const {
  logMetaDataBase(sample, decoder);
  Log(VyxLogger::VYX_DEBUG, "Number array dimensions: " + decoder->get_array_dimensions());
  Log(VyxLogger::VYX_DEBUG, "Configuration map name: " + decoder->get_configuration_map_name());
  Log(VyxLogger::VYX_DEBUG, "Labels: " + decoder->get_labels());
}

// Does nothing unless the statistics option is on. The sample handlers call it only after their
// checks have passed, so a skipped sample prints no statistics. These lines use the info level,
// while the metadata lines use debug.
void VyxSubscriberSimulator::PrintStatistics() {
  if (!statistics) return;
  // Taken once, so that the lines below all describe the same record. Without a subscriber a
  // default record is printed instead of dereferencing null.
  const VyxStatistics record = subscriber ? subscriber->get_statistics() : VyxStatistics();
  const int I = VyxLogger::VYX_INFO;
  Log(I, "Last received: " + record.last_received_str);
  Log(I, "Number of subscribers: " + std::to_string(record.num_subscribers));
  Log(I, "Total samples: " + std::to_string(record.total_samples));
  Log(I, "Total bytes: " + std::to_string(record.total_bytes));
  Log(I, "Total latency [ms]: " + std::to_string(record.total_latency));
  Log(I, "Queue capacity: " + std::to_string(record.queue_capacity));
  Log(I, "Originating broker: " + record.originating_broker);
}

}  // namespace vyx
