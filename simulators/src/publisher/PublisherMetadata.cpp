// Metadata records of the publisher simulator.
#include "vyx/VyxLogger.h"
#include "vyx/VyxPublisherSimulator.h"

namespace vyx {

namespace {
// Leaves last_segment alone, so each caller has to see to that flag: the 3D and binary fillers
// store it themselves, and 2D records get it in CompleteMetadataSpecific. The cast to uint32_t
// checks nothing; a bytes_per_pixel of -1 would be stored as 4294967295.
void SetBase(::MetaDataBase& base, int bytes_per_pixel, unsigned number_dimensions, bool complete_flag,
             bool byte_order_little_endian, unsigned data_type) {
  base.bytes_per_pixel = static_cast<uint32_t>(bytes_per_pixel);
  base.number_dimensions = number_dimensions;
  base.complete_flag = complete_flag;
  base.byte_order_little_endian = byte_order_little_endian;
  base.data_type = data_type;
}

// One template serves the 2D and the 3D image record because both name these four fields alike.
// Renaming one of them in a single record type breaks the build here rather than at run time.
template <class Record>
void SetImageSize(Record& record, unsigned number_pixels_x, unsigned number_pixels_y, int binning_factor_x,
                  int binning_factor_y) {
  record.number_pixels_x = number_pixels_x;
  record.number_pixels_y = number_pixels_y;
  record.binning_factor_x = binning_factor_x;
  record.binning_factor_y = binning_factor_y;
}
}  // namespace

// Fills the shared part of a 3D record in a single step, the last-segment flag included, and logs
// which way the flag went. The 2D overload takes no such flag.
void VyxPublisherSimulator::FillMetadataBase(MetaDataElementsImage3D& record, int bytes_per_pixel,
                                             unsigned number_dimensions, bool complete_flag, bool last_segment,
                                             bool byte_order_little_endian, unsigned data_type) const {
  SetBase(record.meta_data_base, bytes_per_pixel, number_dimensions, complete_flag, byte_order_little_endian,
          data_type);
  record.meta_data_base.last_segment = last_segment;
  Log(VyxLogger::VYX_DEBUG, last_segment ? "Last segment flag was set." : "Last segment flag not set.");
}

// Stores the layer count and item size exactly as given, without comparing them with the pixel
// counts, so the caller has to pass values that fit together.
void VyxPublisherSimulator::FillMetadataSpecific(MetaDataElementsImage3D& record, unsigned number_pixels_x,
                                                 unsigned number_pixels_y, int binning_factor_x, int binning_factor_y,
                                                 unsigned number_layers, unsigned item_size) const {
  SetImageSize(record, number_pixels_x, number_pixels_y, binning_factor_x, binning_factor_y);
  record.number_layers = number_layers;
  record.item_size = item_size;
}

// A 2D record is not finished after this call: last_segment is still unset until
// CompleteMetadataSpecific stores it.
void VyxPublisherSimulator::FillMetadataBase(MetaDataElementsImage2D& record, int bytes_per_pixel,
                                             unsigned number_dimensions, bool complete_flag,
                                             bool byte_order_little_endian, unsigned data_type) const {
  SetBase(record.meta_data_base, bytes_per_pixel, number_dimensions, complete_flag, byte_order_little_endian,
          data_type);
}

// Holds what stays the same for the whole image: its size, its binning and the number of chunks
// along each axis. The position of a single chunk is set by CompleteMetadataSpecific.
void VyxPublisherSimulator::FillMetadataSpecific(MetaDataElementsImage2D& record, unsigned number_pixels_x,
                                                 unsigned number_pixels_y, int binning_factor_x, int binning_factor_y,
                                                 unsigned number_chunks_x, unsigned number_chunks_y) const {
  SetImageSize(record, number_pixels_x, number_pixels_y, binning_factor_x, binning_factor_y);
  record.number_chunks_x = number_chunks_x;
  record.number_chunks_y = number_chunks_y;
}

// Touches only the fields that differ from one segment to the next. A record filled once can
// therefore be completed again for a further segment, and its size and chunk counts stay as they
// were.
void VyxPublisherSimulator::CompleteMetadataSpecific(MetaDataElementsImage2D& record, unsigned first_pixel_x,
                                                     unsigned first_pixel_y, bool last_segment,
                                                     uint32_t image_id) const {
  record.first_pixel_x = first_pixel_x;
  record.first_pixel_y = first_pixel_y;
  record.meta_data_base.last_segment = last_segment;
  record.image_id = image_id;
}

// The two bool parameters come in the opposite order to those of SetBase, and the compiler would
// accept a swap without a word, so keep them matched by name. The record pointer is dereferenced
// at once and must not be null.
void VyxPublisherSimulator::InitMetaDataBinaryXD(MetaDataElementsBinaryxD* record, unsigned bytes_per_pixel,
                                                 unsigned number_dimensions, bool byte_order_little_endian,
                                                 bool complete_flag, bool last_segment, unsigned data_type,
                                                 const std::string& array_dimensions) const {
  SetBase(record->meta_data_base, static_cast<int>(bytes_per_pixel), number_dimensions, complete_flag,
          byte_order_little_endian, data_type);
  record->meta_data_base.last_segment = last_segment;
  // Kept as plain text and not checked here. The subscriber's getDimensions splits the dimension
  // text it decodes at commas, so a four-dimensional array reads like 10,20,8,42.
  record->array_dimensions = array_dimensions;
}

}  // namespace vyx
