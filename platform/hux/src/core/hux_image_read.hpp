// Pixels of an uncompressed image HDU read straight from the file at the offset where its data
// starts: big-endian values, BZERO/BSCALE, and BLANK or NaN as undefined pixels.
#ifndef HUX_IMAGE_READ_HPP
#define HUX_IMAGE_READ_HPP

#include <hux/hux_image.h>
#include <hux/hux_propertylist.h>

namespace hux::core {

constexpr int kMaxAxes = 9;

// What the header of an image HDU says about its data.
struct ImageLayout {
  int bitpix = 0;
  int naxis = 0;
  long long axes[kMaxAxes] = {0};
  double bzero = 0.0;
  double bscale = 1.0;
  bool wholeBzero = false;  // BZERO written as a whole number within 64 bits: exactly this
  long long bzeroWhole = 0;
  bool hasBlank = false;  // integer data only
  long long blank = 0;
  long long dataStart = 0;  // byte offset of the data in the file

  long long width() const { return axes[0]; }
  long long height() const { return naxis >= 2 ? axes[1] : 1; }
  // Planes over the axes from the third on; 0 when an axis is empty or the count is out of range.
  long long planes() const;
};

// Integer keyword of a header; false, recording no error, when it is missing or no integer.
bool headerInteger(const hux_propertylist* header, const char* name, long long* value);
// Lengths of the layout's naxis axes from the keywords prefix1, prefix2, ...; false (error
// recorded) when one is missing or negative.
bool headerAxes(const hux_propertylist* header, const char* prefix, ImageLayout* layout, const char* where);

// Pixel type that holds an HDU's values without loss: int for integer data whose scaled values
// are integers within 32 bits, float for BITPIX -32 and for 8- and 16-bit data scaled to other
// values, double otherwise.
hux_type naturalType(int bitpix, double bzero, double bscale);

// Layout of a plain image HDU whose data starts at dataStart; false (error recorded) when the
// header gives no usable layout or declares more data than a file of fileSize bytes holds.
bool imageLayoutOf(const hux_propertylist* header, long long dataStart, long long fileSize, ImageLayout* layout,
                   const char* where);

// Reads plane pnum (from 0) into image, whose size is the plane's; values are converted to the
// image's pixel type (integers rounded and saturated). 64-bit values with integer BZERO and BSCALE
// are scaled in integers: each physical value is exact until it is rounded to the pixel type. Undefined pixels (BLANK, NaN) read as 0 in
// an int image and as NaN in a real one and are rejected; other marks of the image are cleared.
// Large planes are read by several threads at once.
bool readImagePlane(int descriptor, const ImageLayout& layout, long long pnum, hux_image* image, const char* where);

}  // namespace hux::core

#endif
