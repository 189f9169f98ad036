#ifndef VYX_IMAGE_HELPERS_H
#define VYX_IMAGE_HELPERS_H

#include <hux/hux_propertylist.h>
#include <hux/hux_types.h>

#include <string>
#include <tuple>
#include <vector>

// Sub-images (new images the caller releases with hux_image_delete; null when the library refuses
// the window). Positions count from 1; rectangles are inclusive.
hux_image* SubImageRect(const hux_image* image, int llx, int lly, int urx, int ury);
hux_image* SubImageRect(const hux_image* image, std::tuple<int, int> start, std::tuple<int, int> end);
// The whole image with the rectangle flagged as rejected.
hux_image* SubImageRectOutside(const hux_image* image, int llx, int lly, int urx, int ury);
// The (2 radius - 1)-sided window around the centre with the pixels outside the disc flagged.
hux_image* SubImageCircular(const hux_image* image, int xcenter, int ycenter, int radius);
// The whole image with the disc flagged as rejected.
hux_image* SubImageCircularOutside(const hux_image* image, int xcenter, int ycenter, int radius);

// Values of the good pixels on the line from (x0, y0) to (x1, y1), both ends included (Bresenham).
std::vector<int> SubarrayLineInt(const hux_image* image, int x0, int y0, int x1, int y1);
std::vector<int> SubarrayLineInt(const hux_image* image, std::tuple<int, int> start, std::tuple<int, int> end);
std::vector<double> SubarrayLineDouble(const hux_image* image, int x0, int y0, int x1, int y1);
// Rows of the rectangle, bottom row first, values truncated toward zero.
std::vector<std::vector<int>> SubarrayRectInt(const hux_image* image, int llx, int lly, int urx, int ury);
std::vector<std::vector<int>> SubarrayRectInt(const hux_image* image, std::tuple<int, int> start,
                                              std::tuple<int, int> end);

// Distance of two positions; the offsets (may be null) are end - start.
double PixelDistance(double startx, double starty, double endx, double endy, double* xoffset, double* yoffset);
// Degrees per pixel from "XPIXELSZ" (micrometres) and "PLTSCALE" (arcseconds per millimetre); 0
// when either is missing or 0.
double PixelToDegreesScalingFactor(const hux_propertylist* property_list);
double PixelDistanceDegrees(const hux_propertylist* property_list, double startx, double starty, double endx,
                            double endy, double* xoffsetdeg, double* yoffsetdeg);
// "[DD:]MM:SS:CC" (degrees only when not 0; CC hundredths of a second).
std::string ConvertDegreesToString(double deg);

#endif
