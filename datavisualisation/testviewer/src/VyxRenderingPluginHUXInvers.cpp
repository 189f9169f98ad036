/*
 * Produces picture items whose colours are inverted when they are handed out. A hux_image with
 * either kind of colour map becomes such an item directly. Files and sample vectors are first
 * drawn by the default renderer kept in source, and its item is then converted, so reading and
 * grey scaling follow that renderer.
 */
#include "vyx/vyxRenderingPluginHUXInvers.hpp"

#include <memory>
#include <utility>

#include "vyx/VyxLogger.h"

namespace {

// Takes ownership of made: the caller must neither use nor delete that pointer afterwards, and
// gets a new item in its place.
VyxImageGraphicsItem* inverted(VyxImageGraphicsItem* made) {
  return new VyxHUXInversGraphicsItem(std::unique_ptr<VyxImageGraphicsItem>(made));
}

}  // namespace

VyxRenderingPluginHUXInvers::VyxRenderingPluginHUXInvers() = default;

VyxRenderingPluginHUXInvers::~VyxRenderingPluginHUXInvers() = default;

int VyxRenderingPluginHUXInvers::GetRenderingPluginID() { return VYX_RENDERING_PLUGIN_HUX_RESERVED_1; }

void VyxRenderingPluginHUXInvers::set_logger(vyx::VyxLogger* in_logger) {
  // The base call comes first because the greeting below is written through the logger member that
  // it sets.
  VyxRenderingPlugin::set_logger(in_logger);
  // Only stored: the source renderer's own greeting line would name the default renderer.
  source.VyxRenderingPlugin::set_logger(in_logger);
  vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "Init rendering plugin for inverted HUX data.");
}

VyxImageGraphicsItem* VyxRenderingPluginHUXInvers::CreateGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                                                      vyx::scalingLut_t* scaling_lut) {
  return new VyxHUXInversGraphicsItem(in_image, color_map, scaling_lut);
}

VyxImageGraphicsItem* VyxRenderingPluginHUXInvers::CreateGraphicsItem(hux_image* in_image,
                                                                      vyx::colorMapARGB_t* color_map,
                                                                      vyx::scalingLut_t* scaling_lut) {
  return new VyxHUXInversGraphicsItem(in_image, color_map, scaling_lut);
}

VyxImageGraphicsItem* VyxRenderingPluginHUXInvers::CreateImageFromFile(QString filename, int width, int height) {
  return inverted(source.CreateImageFromFile(std::move(filename), width, height));
}

VyxImageGraphicsItem* VyxRenderingPluginHUXInvers::CreateImage(std::vector<uint16_t> image_data, int width,
                                                               int height) {
  return inverted(source.CreateImage(std::move(image_data), width, height));
}
