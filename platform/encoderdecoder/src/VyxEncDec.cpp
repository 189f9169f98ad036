/*
 * Gives read access to the metadata an encoder or decoder object currently holds. The getters keep
 * no copy of their own: each asks baseElements() or wcsElements() at the time of the call, so
 * results follow the latest state of the object behind them.
 */
#include <vyx/VyxEncDec.h>

namespace vyx {

VyxEncDec::~VyxEncDec() = default;

uint32_t VyxEncDec::get_bytes_per_pixel() const { return baseElements().bytes_per_pixel; }
uint32_t VyxEncDec::get_number_dimensions() const { return baseElements().number_dimensions; }
// Texts are returned by value, so a caller's copy stays valid when the object's metadata changes
// later.
std::string VyxEncDec::get_utc_timestamp() const { return baseElements().utc_timestamp; }
bool VyxEncDec::get_complete_flag() const { return baseElements().complete_flag; }
bool VyxEncDec::get_last_segment() const { return baseElements().last_segment; }
bool VyxEncDec::get_byte_order_little_endian() const { return baseElements().byte_order_little_endian; }
uint32_t VyxEncDec::get_data_type() const { return baseElements().data_type; }
std::string VyxEncDec::get_description() const { return baseElements().description; }

// The coordinate getters pass on stored values unchanged, so zero may mean either a real zero or
// that no coordinates were given.
double VyxEncDec::get_wcs_reference_point_x() const { return wcsElements().reference_point_x; }
double VyxEncDec::get_wcs_reference_point_y() const { return wcsElements().reference_point_y; }
double VyxEncDec::get_wcs_ra_reference_point() const { return wcsElements().ra_reference_point; }
double VyxEncDec::get_wcs_dec_reference_point() const { return wcsElements().dec_reference_point; }
double VyxEncDec::get_wcs_arcsec_pixel_x() const { return wcsElements().arcsec_pixel_x; }
double VyxEncDec::get_wcs_arcsec_pixel_y() const { return wcsElements().arcsec_pixel_y; }
double VyxEncDec::get_wcs_rotation_x_axis() const { return wcsElements().rotation_x_axis; }
double VyxEncDec::get_wcs_cd1_1() const { return wcsElements().cd1_1; }
double VyxEncDec::get_wcs_cd1_2() const { return wcsElements().cd1_2; }
double VyxEncDec::get_wcs_cd2_1() const { return wcsElements().cd2_1; }
double VyxEncDec::get_wcs_cd2_2() const { return wcsElements().cd2_2; }
double VyxEncDec::get_wcs_epoch_equinox() const { return wcsElements().epoch_equinox; }
std::string VyxEncDec::get_wcs_type_1() const { return wcsElements().type_1; }
std::string VyxEncDec::get_wcs_type_2() const { return wcsElements().type_2; }

// Copies the whole block on each call; keep the result in a variable instead of calling this in a
// loop.
std::vector<unsigned char> VyxEncDec::get_meta_data() const { return meta_data_block; }

}  // namespace vyx
