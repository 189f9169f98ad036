#ifndef VYX_RENDERING_PLUGIN_HUX_IMAGES_HPP
#define VYX_RENDERING_PLUGIN_HUX_IMAGES_HPP

#include "vyx/vyxHUXImageGraphicsItem.hpp"
#include "vyx/vyxRenderingPlugin.hpp"

// The default renderer (id 0): pictures of images through a colour map and a scaling table, and
// grey pictures of FITS files and of 16-bit sample vectors.
class VyxRenderingPluginHUXImages : public VyxRenderingPlugin {
 public:
  VyxRenderingPluginHUXImages();
  ~VyxRenderingPluginHUXImages() override;

  // An empty image takes the grey path; the image, map and table stay the caller's.
  VyxImageGraphicsItem* CreateGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                           vyx::scalingLut_t* scaling_lut) override;
  VyxImageGraphicsItem* CreateGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map,
                                           vyx::scalingLut_t* scaling_lut) override;
  // Plane 0 of the primary HDU in the file's own pixel type, grey; width and height are unused.
  VyxImageGraphicsItem* CreateImageFromFile(QString filename, int width, int height) override;
  // A width x height grey picture of the values, row 1 first; missing values count as 0.
  VyxImageGraphicsItem* CreateImage(std::vector<uint16_t> image_data, int width, int height) override;
  int GetRenderingPluginID() override;
  void set_logger(vyx::VyxLogger* in_logger) override;

 private:
  void Init();
};

#endif
