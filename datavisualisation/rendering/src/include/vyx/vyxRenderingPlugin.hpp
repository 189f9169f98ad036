#ifndef VYX_RENDERING_PLUGIN_HPP
#define VYX_RENDERING_PLUGIN_HPP

#include <QString>
#include <hux/hux_types.h>

#include <cstdint>
#include <vector>

#include "vyx/imageColor.h"
#include "vyx/vyxImageGraphicsItem.hpp"

namespace vyx {
class VyxLogger;
}

// Renderer ids: the default renderer and one reserved for a second renderer.
const int VYX_RENDERING_PLUGIN_HUX_IMAGES = 0;
const int VYX_RENDERING_PLUGIN_HUX_RESERVED_1 = 1000;

// Turns an image of the image library, a colour map and a scaling table into a new picture item
// owned by the caller. A renderer is known by its id alone and keeps nothing between calls.
class VyxRenderingPlugin {
 public:
  VyxRenderingPlugin();
  virtual ~VyxRenderingPlugin();
  VyxRenderingPlugin(const VyxRenderingPlugin&) = delete;
  VyxRenderingPlugin& operator=(const VyxRenderingPlugin&) = delete;

  virtual VyxImageGraphicsItem* CreateGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                                   vyx::scalingLut_t* scaling_lut) = 0;
  virtual VyxImageGraphicsItem* CreateGraphicsItem(hux_image* in_image, vyx::colorMapARGB_t* color_map,
                                                   vyx::scalingLut_t* scaling_lut) = 0;
  virtual VyxImageGraphicsItem* CreateImageFromFile(QString filename, int width, int height) = 0;
  virtual VyxImageGraphicsItem* CreateImage(std::vector<uint16_t> image_data, int width, int height) = 0;
  virtual int GetRenderingPluginID() = 0;
  // Stores the logger (not owned; null logs nothing).
  virtual void set_logger(vyx::VyxLogger* in_logger);

 protected:
  vyx::VyxLogger* logger;
};

#endif
