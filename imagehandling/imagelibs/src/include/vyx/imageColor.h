#ifndef VYX_IMAGE_COLOR_H
#define VYX_IMAGE_COLOR_H

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace vyx {

class VyxLogger;

// 256 colours, each red, green, blue in 0.0 .. 1.0; entry i is the colour of colour-map index i.
using colorMap_t = std::array<std::array<float, 3>, 256>;

// The same 256 colours packed as 0xAARRGGBB (alpha 255), see PackColorARGB.
using colorMapARGB_t = std::array<std::uint32_t, 256>;

// Turns a pixel value v into a colour-map index: lut[(v + offset) * factor], the table index
// truncated (integer images) or rounded (floating-point images) and limited to 0..65535.
struct scalingLut_t {
  std::array<std::uint32_t, 65536> lut;  // colour-map index 0..255 per table index
  double offset;                         // added to the pixel value before scaling
  double factor;                         // applied after the offset
};

// Packs one colour: each component times 255.0 in single precision, truncated toward zero,
// then 0xFF000000 + R * 65536 + G * 256 + B in wrapping 32-bit arithmetic. A component that
// is not a number counts as 0; infinite and huge products saturate to the 32-bit range.
std::uint32_t PackColorARGB(float red, float green, float blue);

// Colour maps of one image view, loaded from "lut"/"lasc" files of a folder plus the built-in
// "default_grayscale", and the linear, logarithmic and square-root scaling tables built from
// a pair of cut levels. Large (three tables inside): create it once, on the heap.
class ImageColor {
 public:
  ImageColor();
  virtual ~ImageColor();
  ImageColor(const ImageColor&) = delete;
  ImageColor& operator=(const ImageColor&) = delete;

  void set_logger(VyxLogger* in_logger);

  // Loads every colour-map file of the folder (not recursive), then adds "default_grayscale".
  // Maps of earlier calls stay; a map of an already stored name is overwritten in place, so
  // pointers handed out earlier stay valid.
  void LoadColorMaps(std::string color_map_folder);

  std::list<std::string> get_ColorMapsList() const;
  // Null for an unknown name (compared case-sensitively).
  colorMap_t* get_ColorMap(std::string color_map_name);
  colorMapARGB_t* get_ColorMapARGB(std::string color_map_name);
  colorMap_t* get_GrayScaleColorMap();
  colorMapARGB_t* get_GrayScaleColorMapARGB();

  // Rebuild this object's table of the kind from the cut levels on every call; the pointer
  // stays valid for the object's lifetime. With whole_table (for floating-point images, whose
  // values lie between whole numbers) the cut range is spread over every table index, however
  // small it is; otherwise pixel values are table indices unless the range needs scaling.
  scalingLut_t* get_LinearScalingLut(double cut_level_min, double cut_level_max, bool whole_table = false);
  scalingLut_t* get_LogarithmicScalingLut(double cut_level_min, double cut_level_max, bool whole_table = false);
  scalingLut_t* get_SqrtScalingLut(double cut_level_min, double cut_level_max, bool whole_table = false);

 private:
  void initialize();
  void loadColorMap(std::string color_map_name);
  void loadGrayScaleColorMap();
  // Scaled range, offset, factor and the scaled cut levels as table indices.
  void calculateScalingParameter(double cut_level_min, double cut_level_max, bool whole_table, double* pixval_range,
                                 double* offset, double* factor, int* cut_level_min_tmp, int* cut_level_max_tmp) const;

  VyxLogger* logger;
  std::unordered_map<std::string, colorMap_t> colorMaps;
  std::unordered_map<std::string, colorMapARGB_t> colorMapsARGB;
  scalingLut_t linearScalingLut;
  scalingLut_t logScalingLut;
  scalingLut_t sqrtScalingLut;
};

}  // namespace vyx

#endif
