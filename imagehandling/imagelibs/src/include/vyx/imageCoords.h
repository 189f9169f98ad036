#ifndef VYX_IMAGE_COORDS_H
#define VYX_IMAGE_COORDS_H

#include <hux/hux_types.h>

#include <string>

namespace vyx {

class VyxLogger;

// Positions in canvas coordinates (the displayed picture, after flips and turn; y grows
// downwards), image coordinates (1-based pixels of the buffer image; y grows upwards) and world
// coordinates (right ascension and declination in degrees, through the caller's hux_wcs), and
// sexagesimal texts of right ascension and declination.
class ImageCoords {
 public:
  ImageCoords(int image_width, int image_height, bool rotate_flag, bool flip_x_flag, bool flip_y_flag);
  virtual ~ImageCoords();

  void set_logger(VyxLogger* in_logger);

  void set_RotateFlag(bool rot_flag);
  bool get_RotateFlag() const;
  void set_FlipXFlag(bool flip_flag);
  bool get_FlipXFlag() const;
  void set_FlipYFlag(bool flip_flag);
  bool get_FlipYFlag() const;
  void set_ImageWidth(int in_image_width);
  int get_ImageWidth() const;
  void set_ImageHeight(int in_image_height);
  int get_ImageHeight() const;

  // Exact inverses of each other for every flip and turn state.
  void ConvertCanvasToImage(double x_canvas, double y_canvas, double* x_image, double* y_image) const;
  void ConvertImageToCanvas(double x_image, double y_image, double* x_canvas, double* y_canvas) const;

  // One conversion through the world-coordinate object; false (outputs 0) when it fails or
  // there is no object.
  bool WorldCoordinatesDegreesFromImage(const hux_wcs* wcs, double x_image, double y_image, double* alpha,
                                        double* delta) const;
  bool ImageCoordinatesFromWorldCoordinatesDegrees(const hux_wcs* wcs, double alpha, double delta, double* x_image,
                                                   double* y_image) const;
  // The same chained with the canvas table; without an object false, outputs untouched.
  bool WorldCoordinatesDegreesFromCanvas(const hux_wcs* wcs, double x_canvas, double y_canvas, double* alpha,
                                         double* delta);
  bool CanvasCoordinatesFromWorldCoordinatesDegrees(const hux_wcs* wcs, double alpha, double delta, double* x_canvas,
                                                    double* y_canvas);

  // The CD matrix, owned by the world-coordinate object; null without an object.
  const hux_matrix* WorldCoordinatesCdMatrix(const hux_wcs* wcs) const;

  // "H:MM:SS.mmm" of a right ascension (brought into 0 <= deg < 360 first) and back.
  static std::string RaDegToHMS(double deg);
  static double HMSToRaDeg(std::string hms);
  // "+D:MM:SS.mmm" / "-D:MM:SS.mmm" of a declination and back.
  static std::string DecDegToDMS(double deg);
  static double DMSToDecDeg(std::string dms);

 private:
  // W + 1 and H + 1, formed without overflow.
  double mirrorWidth() const;
  double mirrorHeight() const;

  VyxLogger* logger;
  int image_width;
  int image_height;
  bool rotate_flag;
  bool flip_x_flag;
  bool flip_y_flag;
};

}  // namespace vyx

#endif
