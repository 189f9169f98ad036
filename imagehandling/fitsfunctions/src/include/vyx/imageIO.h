#ifndef VYX_IMAGEIO_H
#define VYX_IMAGEIO_H

// FITS image functions over the hux image library: load, create, save and release images, and
// read headers, world coordinates and header-derived counts.
//
// Images made by CreateHuxImage either own their pixel buffer (8-bit, 16-bit and unsigned inputs:
// the pixels are copied or converted) or borrow the caller's (int32, float and double inputs: the
// buffer is wrapped). Release owned images with DeleteHuxImage and borrowed ones with
// UnwrapHuxImage; a borrowed buffer must outlive the image. DeleteHuxImage never frees a borrowed
// buffer.

#include <hux/hux.h>

#include <cstdint>
#include <vector>

// Vector of HDU extension_number (0 the primary); null on failure.
hux_vector* LoadHuxVector(const char* file_name, long long extension_number);
// Plane plane_number (from 0) of HDU extension_number, with the file's pixel type; null on failure.
hux_image* LoadHuxImage(const char* file_name, long long plane_number, long long extension_number);

// Images of width x height pixels from raw buffers. Null when width or height is below 1, the
// buffer is null, the pixel count exceeds the library's cap, or a vector holds fewer than
// width x height elements (elements beyond width x height are not used).
hux_image* CreateHuxImage(int width, int height, uint8_t* image_data);                            // copied, int
hux_image* CreateHuxImage(int width, int height, std::vector<unsigned char>* image_data);         // copied, int
hux_image* CreateHuxImage(int width, int height, int16_t* image_data);                            // copied, int
hux_image* CreateHuxImage(int width, int height, std::vector<short>* image_data);                 // copied, int
hux_image* CreateHuxImage(int width, int height, const int32_t* image_data);                      // wrapped, int
hux_image* CreateHuxImage(int width, int height, std::vector<int>* image_data);                   // wrapped, int
hux_image* CreateHuxImage(int width, int height, const float* image_data);                        // wrapped, float
hux_image* CreateHuxImage(int width, int height, std::vector<float>* image_data);                 // wrapped, float
hux_image* CreateHuxImage(int width, int height, const double* image_data);                       // wrapped, double
hux_image* CreateHuxImage(int width, int height, std::vector<double>* image_data);                // wrapped, double
hux_image* CreateHuxImage(int width, int height, const uint16_t* image_data);                     // converted, float
hux_image* CreateHuxImage(int width, int height, const std::vector<unsigned short>* image_data);  // converted, float
hux_image* CreateHuxImage(int width, int height, const uint32_t* image_data);                     // converted, double
hux_image* CreateHuxImage(int width, int height, const std::vector<unsigned int>* image_data);    // converted, double

// Writes the image with the header property_list as a new FITS file (an existing file is
// replaced), BITPIX following the image type; true when the library reports no error.
bool SaveHuxImage(const hux_image* image, const char* file_name, hux_propertylist* property_list);
// As SaveHuxImage, with BITPIX (and BZERO) of the element type file_type: HUX_TYPE_UCHAR 8,
// HUX_TYPE_SHORT 16, HUX_TYPE_USHORT 16 with BZERO 32768, HUX_TYPE_INT 32, HUX_TYPE_UINT 32 with
// BZERO 2147483648, HUX_TYPE_FLOAT -32, HUX_TYPE_DOUBLE -64. False also when a pixel value lies
// beyond the type's range.
bool SaveHuxImageAs(const hux_image* image, const char* file_name, hux_propertylist* property_list, hux_type file_type);

// Frees an image: its pixel buffer too when the image owns it, never a borrowed one.
void DeleteHuxImage(hux_image* image);
// Frees the image record only (for images that borrow the caller's buffer).
void UnwrapHuxImage(hux_image* image);
void DeleteHuxPropertyList(const hux_propertylist* propertylist);
hux_type GetHuxImageType(const hux_image* image);
// Number of extensions of the file (-1 when it cannot be read).
int GetHuxImageExtensions(const char* file_name);
// Header of HDU position (0 the primary), card by card; null on failure.
hux_propertylist* GetHuxImagePropertyList(const char* file_name, int position);
// Planes of the header's data: NAXIS 2 gives 1, NAXIS 3 gives NAXIS3, NAXIS 1 gives 0, anything
// else (also no NAXIS) -1. A tile-compressed image (ZIMAGE = T) is counted by ZNAXIS and ZNAXIS3.
int GetHuxImagePlanCount(const hux_propertylist* propertylist);
// World coordinates of the header; null when it has none.
hux_wcs* GetHuxWcs(const hux_propertylist* propertylist);
// ZBITPIX when the header gives a non-zero ZBITPIX (tile-compressed image), else BITPIX.
int GetHuxImageBitPix(const hux_propertylist* propertylist);

#endif
