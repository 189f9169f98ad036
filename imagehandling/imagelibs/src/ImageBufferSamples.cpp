// Image and cube samples: segment assembly, images per data type, the header and world
// coordinates built from metadata, and the logging of metadata.
#include <hux/hux.h>

#include <cmath>

#include "SampleImage.h"
#include "SampleTypes.h"
#include "vyx/ImageBuffer.h"
#include "vyx/VyxEncDecBinaryxD.h"
#include "vyx/VyxEncDecImage2D.h"
#include "vyx/VyxEncDecImage3D.h"
#include "vyx/VyxLogger.h"
#include "vyx/imageError.h"
#include "vyx/imageHelpers.h"
#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {

namespace {

std::string flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// An unknown data type gives 0, which newHeader() then writes as BITPIX.
int32_t ImageBuffer::bitsPerPixelFromDataType(uint32_t data_type) {
  const detail::SampleTypeInfo* type = detail::SampleType(data_type);
  return type != nullptr ? type->bits_per_pixel : 0;
}

// Takes either a whole image or one segment of a larger one. A complete sample fills the slot at
// once; a segment is written into its window, and the segment before it is then carried over from
// the current slot, because the two slots take turns and each misses what went into the other.
void ImageBuffer::handleBiDim(DataSample& sample, const VyxEncDecImage2D& decoder) {
  logInfo("ImageBuffer: HandleBiDim");
  const uint32_t bytes_per_pixel = decoder.get_bytes_per_pixel();
  const int64_t w = decoder.get_number_pixels_x();
  const int64_t h = decoder.get_number_pixels_y();
  const uint32_t data_type = decoder.get_data_type();
  const uint32_t fx = decoder.get_first_pixel_x();
  const uint32_t fy = decoder.get_first_pixel_y();
  const bool complete_flag = decoder.get_complete_flag();
  last_segment = decoder.get_last_segment();
  last_timestamp = decoder.get_utc_timestamp();

  logMetaDataImage2D(decoder);
  loadWCSFromMetadata(decoder);

  // The geometry was checked: every size below fits an int.
  Slot& next = nextSlot();
  // A segment announces its own size and the number of chunks per axis: 512 pixels and 4 chunks
  // make a whole width of 2048.
  const int64_t whole_w = w * decoder.get_number_chunks_x();
  const int64_t whole_h = h * decoder.get_number_chunks_y();
  next.image_width = static_cast<int>(whole_w);
  next.image_height = static_cast<int>(whole_h);

  // Must run before any pixels are written: it may replace or clear the slot's image, and it
  // decides through copy_last_segment whether the previous segment is carried over.
  freeAndCreateNew(whole_w, whole_h, data_type, decoder.get_image_id(), complete_flag);

  if (complete_flag) {
    fillSlotFromSample(sample, bytes_per_pixel, static_cast<int>(w), static_cast<int>(h), data_type);
    return;
  }

  // The segment goes straight into its window of the image being assembled.
  logSampleType(bytes_per_pixel, data_type);
  hux_image* image = next.image.get();
  // Image positions start at 1 and y runs upwards, while the sample counts rows from 0 at the top,
  // hence the flip. With a whole height of 1024 and segments 256 high, fy 0 lands at row 769 and
  // fy 768 at row 1.
  if (!detail::WriteSampleWindow(image, int64_t(fx) + 1, whole_h - fy - h + 1, sample.data.data(), data_type, w, h)) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Error copying HUX image: ") + GetHuxErrorMessage());
  }

  // This reads the position of the previous segment, so the two members below may be updated only
  // afterwards.
  if (copy_last_segment) createNewImageFromLastImage(whole_h, w, h);
  last_first_pixel_x = fx;
  last_first_pixel_y = fy;
}

// Each sample is treated as a full image of w x h pixels starting at the beginning of the sample
// data, so no segments are assembled and first_segment_received is set at once.
void ImageBuffer::handleMultiLayer(DataSample& sample, const VyxEncDecImage3D& decoder) {
  logInfo("ImageBuffer: HandleMultiLayer");
  const uint32_t bytes_per_pixel = decoder.get_bytes_per_pixel();
  const int w = static_cast<int>(decoder.get_number_pixels_x());
  const int h = static_cast<int>(decoder.get_number_pixels_y());
  const uint32_t data_type = decoder.get_data_type();
  last_timestamp = decoder.get_utc_timestamp();
  last_segment = decoder.get_last_segment();
  first_segment_received = true;

  logMetaDataImage3D(decoder);
  loadWCSFromMetadata(decoder);

  Slot& next = nextSlot();
  next.image_width = w;
  next.image_height = h;
  fillSlotFromSample(sample, bytes_per_pixel, w, h, data_type);
}

// Keeps track of which image the segments belong to. For three segments with the same new id, the
// first call makes a blank image and starts a cycle; the second blanks the image of the slot that
// is next by then and turns on copying; the third changes nothing, since both slots now belong to
// the new image.
void ImageBuffer::freeAndCreateNew(int64_t width, int64_t height, uint32_t data_type, uint32_t image_id,
                                   bool complete_flag) {
  // This is the second segment of an image. The slot now in turn may still hold the previous
  // image, so it is blanked before this segment and the carried-over first one are written into
  // it.
  if (new_image_cycle) {
    if (!complete_flag) createAndInitNewImage(width, height, data_type);
    new_image_cycle = false;
    copy_last_segment = true;
  }
  if (complete_flag) {
    first_segment_received = true;
    return;
  }
  if (image_id == actual_image_id) return;
  createAndInitNewImage(width, height, data_type);
  new_image_cycle = true;
  // There is nothing to carry over for a first segment: the current slot still shows the previous
  // image.
  copy_last_segment = false;
  // The first id ever seen leaves the flag alone, with -1 standing for no id yet; only a change
  // from one id to another sets it.
  if (actual_image_id != -1) first_segment_received = true;
  actual_image_id = image_id;
}

// Leaves a blank image of the given size in the next slot, or no image at all if the data type is
// unknown or the image cannot be created.
void ImageBuffer::createAndInitNewImage(int64_t width, int64_t height, uint32_t data_type) {
  Slot& next = nextSlot();
  const detail::SampleTypeInfo* type = detail::SampleType(data_type);
  if (type == nullptr) {
    next.image.reset();
    return;
  }
  bool made = false;
  hux_image* image = slotImageFor(next, width, height, type->image_type, &made);
  // A reused image still has its old pixels, which would show through wherever no segment has
  // arrived yet.
  if (image != nullptr && !made) detail::ClearImage(image);
}

// Returns the slot's own image if it fits, else a new one; the slot keeps ownership in both cases.
// The result is null if creation fails, and made is true even then, so callers have to test the
// pointer as well.
hux_image* ImageBuffer::slotImageFor(Slot& slot, int64_t width, int64_t height, hux_type type, bool* made) {
  *made = false;
  if (detail::CanRefill(slot.image.get(), width, height, type)) return slot.image.get();
  slot.image.reset();  // the old pixels go before new ones are made
  slot.image.reset(hux_image_new(width, height, type));
  *made = true;
  return slot.image.get();
}

// Besides logging, this hands back the type entry so that fillSlotFromSample() need not look it up
// again. Null means the data type is unknown.
const detail::SampleTypeInfo* ImageBuffer::logSampleType(uint32_t bytes_per_pixel, uint32_t data_type) {
  logInfo("Create HUX image from sample data (" + std::to_string(bytes_per_pixel) + " byte/pixel)");
  const detail::SampleTypeInfo* type = detail::SampleType(data_type);
  if (type != nullptr) logInfo(type->log_text);
  return type;
}

// Writes the whole sample at position 1/1, reusing the slot's image when size and type match.
void ImageBuffer::fillSlotFromSample(const DataSample& sample, uint32_t bytes_per_pixel, int width, int height,
                                     uint32_t data_type) {
  Slot& next = nextSlot();
  const detail::SampleTypeInfo* type = logSampleType(bytes_per_pixel, data_type);
  bool made = false;
  hux_image* image = type != nullptr ? slotImageFor(next, width, height, type->image_type, &made) : nullptr;
  if (image == nullptr || !detail::WriteSampleWindow(image, 1, 1, sample.data.data(), data_type, width, height)) {
    // An unknown type, a failed allocation and a failed write all end with an empty slot, so
    // neither the previous image nor a partly written one is left there.
    next.image.reset();
  }
}

// Position x/y is where the segment's lower left pixel goes, counted from 1. A failure is only
// logged and leaves the rest of the image in place.
void ImageBuffer::copySegmentToImage(const hux_image* segment, int64_t x, int64_t y) {
  if (hux_image_copy(nextSlot().image.get(), segment, x, y) != HUX_ERROR_NONE) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Error copying HUX image: ") + GetHuxErrorMessage());
  }
}

// Carries the previous segment from the current slot into the image being assembled. Its size is
// taken from the present segment, so the segments of one image must all have the same size.
void ImageBuffer::createNewImageFromLastImage(int64_t whole_height, int64_t width, int64_t height) {
  const int64_t lx = last_first_pixel_x;
  const int64_t ly = last_first_pixel_y;
  // Corners are inclusive and count from 1. With a whole height of 1024, segments of 512 x 256 and
  // a last position of 512/256, the rectangle runs from 513/513 to 1024/768, which is 512 columns
  // and 256 rows.
  const int64_t llx = lx + 1;
  const int64_t lly = whole_height - height - ly + 1;
  const int64_t urx = width + lx;
  const int64_t ury = whole_height - ly;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "Extract from position " + std::to_string(llx) + "/" + std::to_string(lly) + " - " +
                               std::to_string(urx) + "/" + std::to_string(ury));
  // Sizes were checked against the pixel cap: the corners fit an int.
  const HuxImagePtr last(SubImageRect(currentSlot().image.get(), static_cast<int>(llx), static_cast<int>(lly),
                                      static_cast<int>(urx), static_cast<int>(ury)));
  if (last == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             std::string("Error extracting last segment: ") + GetHuxErrorMessage());
    return;
  }
  // The target is the corner the segment was cut from, so it keeps its place in the image.
  copySegmentToImage(last.get(), lx + 1, whole_height - ly - height + 1);
}

// Drops the next slot's old header and starts a new list, which the caller owns until it passes it
// to assignPropListAndWcs(). Returns null if no list can be created.
hux_propertylist* ImageBuffer::newHeader(const VyxEncDec& decoder) {
  nextSlot().deleteHeader();
  hux_propertylist* list = hux_propertylist_new();
  if (list == nullptr) return nullptr;
  // FITS fixes the order of the first cards: SIMPLE, BITPIX, NAXIS, then NAXIS1 and so on, which
  // is why the callers append the axis sizes before anything else.
  hux_propertylist_append_bool(list, "SIMPLE", 1);
  hux_propertylist_append_int(list, "BITPIX", bitsPerPixelFromDataType(decoder.get_data_type()));
  hux_propertylist_append_int(list, "NAXIS", static_cast<int>(decoder.get_number_dimensions()));
  return list;
}

void ImageBuffer::loadWCSFromMetadata(const VyxEncDecImage2D& decoder) {
  hux_propertylist* list = newHeader(decoder);
  if (list != nullptr) {
    // The header describes the assembled image, not the segment, so the sizes are multiplied by
    // the chunk counts as in handleBiDim().
    hux_propertylist_append_int(list, "NAXIS1",
                                static_cast<int>(decoder.get_number_pixels_x() * decoder.get_number_chunks_x()));
    hux_propertylist_append_int(list, "NAXIS2",
                                static_cast<int>(decoder.get_number_pixels_y() * decoder.get_number_chunks_y()));
    addWCSItemsToPropList(list, &decoder);
  }
  // Called with a null list too, so that the missing header is logged and the slot is left without
  // a property list.
  assignPropListAndWcs(list);
}

void ImageBuffer::loadWCSFromMetadata(const VyxEncDecImage3D& decoder) {
  hux_propertylist* list = newHeader(decoder);
  if (list != nullptr) {
    hux_propertylist_append_int(list, "NAXIS1", static_cast<int>(decoder.get_number_pixels_x()));
    hux_propertylist_append_int(list, "NAXIS2", static_cast<int>(decoder.get_number_pixels_y()));
    // NAXIS3 is written only when newHeader() has written NAXIS as 3, because the number of axis
    // cards has to agree with NAXIS.
    if (decoder.get_number_dimensions() == 3) {
      hux_propertylist_append_int(list, "NAXIS3", static_cast<int>(decoder.get_number_layers()));
    }
    addWCSItemsToPropList(list, &decoder);
  }
  assignPropListAndWcs(list);
}

void ImageBuffer::addWCSItemsToPropList(hux_propertylist* list, const VyxEncDec* decoder) {
  // 0 is what a producer without an equinox sends; as a card it would read as FK4 at B0.0.
  const double equinox = decoder->get_wcs_epoch_equinox();
  if (equinox != 0.0) hux_propertylist_append_double(list, "EQUINOX", equinox);
  hux_propertylist_append_double(list, "CRPIX1", decoder->get_wcs_reference_point_x());
  hux_propertylist_append_double(list, "CRPIX2", decoder->get_wcs_reference_point_y());
  hux_propertylist_append_double(list, "CRVAL1", decoder->get_wcs_ra_reference_point());
  hux_propertylist_append_double(list, "CRVAL2", decoder->get_wcs_dec_reference_point());
  hux_propertylist_append_double(list, "CDELT1", decoder->get_wcs_arcsec_pixel_x());
  hux_propertylist_append_double(list, "CDELT2", decoder->get_wcs_arcsec_pixel_y());
  hux_propertylist_append_double(list, "CROTA2", decoder->get_wcs_rotation_x_axis());
  // A CD matrix, when present, overrides CDELT/CROTA2 in every FITS reader: an all-zero one means
  // that the producer gave none.
  const double cd[] = {decoder->get_wcs_cd1_1(), decoder->get_wcs_cd1_2(), decoder->get_wcs_cd2_1(),
                       decoder->get_wcs_cd2_2()};
  // One non-zero element is enough. A rotation by 90 degrees has zeros in CD1_1 and CD2_2 but is
  // still a real matrix, so testing the diagonal alone would lose it.
  if (cd[0] != 0.0 || cd[1] != 0.0 || cd[2] != 0.0 || cd[3] != 0.0) {
    hux_propertylist_append_double(list, "CD1_1", cd[0]);
    hux_propertylist_append_double(list, "CD1_2", cd[1]);
    hux_propertylist_append_double(list, "CD2_1", cd[2]);
    hux_propertylist_append_double(list, "CD2_2", cd[3]);
  }
  hux_propertylist_append_string(list, "CTYPE1", decoder->get_wcs_type_1().c_str());
  hux_propertylist_append_string(list, "CTYPE2", decoder->get_wcs_type_2().c_str());
}

namespace {

// A missing key reads as 0.0, so the checks below treat an absent card and a zero one alike.
double headerDouble(const hux_propertylist* list, const char* key) {
  return hux_propertylist_has(list, key) ? hux_propertylist_get_double(list, key) : 0.0;
}

// A non-singular CD matrix, or, without any CD entry, non-zero CDELT1 and CDELT2 (with CROTA2).
bool linearTransformUsable(const hux_propertylist* list) {
  const double cd11 = headerDouble(list, "CD1_1");
  const double cd12 = headerDouble(list, "CD1_2");
  const double cd21 = headerDouble(list, "CD2_1");
  const double cd22 = headerDouble(list, "CD2_2");
  // Once any CD element is non-zero, the matrix alone decides and CDELT is not consulted. The
  // elements 1, 2, 2, 4 give the determinant 1 * 4 - 2 * 2 = 0 and are refused; a NaN element also
  // enters this branch and fails the isfinite test.
  if (cd11 != 0.0 || cd12 != 0.0 || cd21 != 0.0 || cd22 != 0.0) {
    const double determinant = cd11 * cd22 - cd12 * cd21;
    return std::isfinite(determinant) && determinant != 0.0;
  }
  const double cdelt1 = headerDouble(list, "CDELT1");
  const double cdelt2 = headerDouble(list, "CDELT2");
  return std::isfinite(cdelt1) && std::isfinite(cdelt2) && cdelt1 != 0.0 && cdelt2 != 0.0;
}

}  // namespace

// Takes ownership of the list, null included. A WCS is built only from a usable linear transform,
// and the result is true only if the slot ends up with both. The callers here ignore the result,
// so an image without world coordinates is still shown.
bool ImageBuffer::assignPropListAndWcs(hux_propertylist* list) {
  Slot& next = nextSlot();
  next.property_list.reset(list);
  if (list == nullptr) logInfo("Could not load property list");
  if (list != nullptr && linearTransformUsable(list)) next.wcs.reset(hux_wcs_new_from_propertylist(list));
  if (next.wcs != nullptr && list != nullptr) return true;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "Could not load WCS data");
  return false;
}

// Logs the fields that all decoders share; the variants below call it first and then add their
// own.
void ImageBuffer::logMetaDataBase(const VyxEncDec& decoder) {
  logInfo("Metadata time: " + decoder.get_utc_timestamp());
  logInfo("Bytes per pixel: " + std::to_string(decoder.get_bytes_per_pixel()));
  logInfo("Number dimensions: " + std::to_string(decoder.get_number_dimensions()));
  logInfo("Complete flag: " + flag(decoder.get_complete_flag()));
  logInfo("Last segment: " + flag(decoder.get_last_segment()));
  logInfo("Byte order little endian: " + flag(decoder.get_byte_order_little_endian()));
  logInfo("Data Type: " + std::to_string(decoder.get_data_type()));
  logInfo("Description: " + decoder.get_description());
  logInfo("TopicId: " + std::to_string(static_cast<int>(decoder.get_topic_id())));
}

void ImageBuffer::logMetaDataImage2D(const VyxEncDecImage2D& decoder) {
  logMetaDataBase(decoder);
  logInfo("Number pixels x: " + std::to_string(decoder.get_number_pixels_x()));
  logInfo("Number pixels y: " + std::to_string(decoder.get_number_pixels_y()));
  logInfo("First pixel x: " + std::to_string(decoder.get_first_pixel_x()));
  logInfo("First pixel y: " + std::to_string(decoder.get_first_pixel_y()));
  logInfo("Number chunks x: " + std::to_string(decoder.get_number_chunks_x()));
  logInfo("Number chunks y: " + std::to_string(decoder.get_number_chunks_y()));
  logInfo("Image id: " + std::to_string(decoder.get_image_id()));
  // Widened to 64 bits before multiplying, so 65536 pixels times 65536 chunks is logged as
  // 4294967296 instead of wrapping to 0 in 32 bits.
  logInfo("Complete number pixels x: " +
          std::to_string(uint64_t(decoder.get_number_pixels_x()) * decoder.get_number_chunks_x()));
  logInfo("Complete number pixels y: " +
          std::to_string(uint64_t(decoder.get_number_pixels_y()) * decoder.get_number_chunks_y()));
}

void ImageBuffer::logMetaDataImage3D(const VyxEncDecImage3D& decoder) {
  logMetaDataBase(decoder);
  logInfo("Number pixels x: " + std::to_string(decoder.get_number_pixels_x()));
  logInfo("Number pixels y: " + std::to_string(decoder.get_number_pixels_y()));
  logInfo("Binning factor x: " + std::to_string(decoder.get_binning_factor_x()));
  logInfo("Binning factor y: " + std::to_string(decoder.get_binning_factor_y()));
  logInfo("Number layers: " + std::to_string(decoder.get_number_layers()));
  logInfo("Item size: " + std::to_string(decoder.get_item_size()));
}

// Only the descriptive texts of the array are logged, not its values.
void ImageBuffer::logMetaDataBinaryxD(const VyxEncDecBinaryxD& decoder) {
  logMetaDataBase(decoder);
  logInfo("Array dimensions: " + decoder.get_array_dimensions());
  logInfo("Configuration map: " + decoder.get_configuration_map_name());
  logInfo("Labels: " + decoder.get_labels());
}

}  // namespace vyx
