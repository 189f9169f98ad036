#ifndef VYX_RENDERING_PLUGIN_HUX_INVERS_HPP
#define VYX_RENDERING_PLUGIN_HUX_INVERS_HPP

#include "vyx/vyxHUXInversGraphicsItem.hpp"
#include "vyx/vyxRenderingPlugin.hpp"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

// The test viewer's renderer (id 1000): the default renderer's pictures, step for step, made into
// VyxHUXInversGraphicsItem items (a float colour map packed inverted, inversion on hand-out).
class VyxRenderingPluginHUXInvers : public VyxRenderingPlugin {
 public:
  VyxRenderingPluginHUXInvers();
  ~VyxRenderingPluginHUXInvers() override;

  VyxImageGraphicsItem* CreateGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                           vyx::scalingLut_t* scaling_lut) override;
  VyxImageGraphicsItem* CreateGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map,
                                           vyx::scalingLut_t* scaling_lut) override;
  // Plane 0 of the primary HDU in the file's own pixel type, grey; width and height are unused.
  VyxImageGraphicsItem* CreateImageFromFile(QString filename, int width, int height) override;
  VyxImageGraphicsItem* CreateImage(std::vector<uint16_t> image_data, int width, int height) override;
  int GetRenderingPluginID() override;
  void set_logger(vyx::VyxLogger* in_logger) override;

 private:
  // Makes the grey pictures of files and sample vectors; logs through this renderer's logger.
  VyxRenderingPluginHUXImages source;
};

#endif
