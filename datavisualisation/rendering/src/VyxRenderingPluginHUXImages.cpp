/*
 * Makes picture items from images, files and sample vectors. The two CreateGraphicsItem overloads
 * pass on the caller's image and differ only in the form of the colour map. CreateImageFromFile
 * and CreateImage make a temporary image of their own, which may go when they return because the
 * item builds its picture in its constructor. Failure does not show as a null result: the item
 * comes back without a picture.
 */
#include "vyx/vyxRenderingPluginHUXImages.hpp"

#include <hux/hux_init.h>

#include <algorithm>

#include "vyx/HuxHandles.h"
#include "vyx/VyxLogger.h"

namespace {

bool isEmpty(const hux_image* image) { return hux_image_get_size_x(image) < 1 || hux_image_get_size_y(image) < 1; }

}  // namespace

VyxRenderingPluginHUXImages::VyxRenderingPluginHUXImages() { Init(); }

VyxRenderingPluginHUXImages::~VyxRenderingPluginHUXImages() = default;

void VyxRenderingPluginHUXImages::Init() {}

int VyxRenderingPluginHUXImages::GetRenderingPluginID() { return VYX_RENDERING_PLUGIN_HUX_IMAGES; }

void VyxRenderingPluginHUXImages::set_logger(vyx::VyxLogger* in_logger) {
  // The base stores the pointer first, because the message below is written through that member.
  VyxRenderingPlugin::set_logger(in_logger);
  vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "Init rendering plugin for HUX data.");
}

VyxImageGraphicsItem* VyxRenderingPluginHUXImages::CreateGraphicsItem(hux_image* in_image, vyx::colorMap_t* color_map,
                                                                      vyx::scalingLut_t* scaling_lut) {
  // An empty image gets no picture on either path; here its colour map is not even read.
  if (isEmpty(in_image)) return new VyxHUXImageGraphicsItem(in_image);
  return new VyxHUXImageGraphicsItem(in_image, color_map, scaling_lut);
}

VyxImageGraphicsItem* VyxRenderingPluginHUXImages::CreateGraphicsItem(hux_image* in_image,
                                                                      vyx::colorMapARGB_t* color_map,
                                                                      vyx::scalingLut_t* scaling_lut) {
  if (isEmpty(in_image)) return new VyxHUXImageGraphicsItem(in_image);
  return new VyxHUXImageGraphicsItem(in_image, color_map, scaling_lut);
}

VyxImageGraphicsItem* VyxRenderingPluginHUXImages::CreateImageFromFile(QString filename, int, int) {
  hux_init(HUX_INIT_DEFAULT);
  const vyx::HuxImagePtr image(hux_image_load(filename.toUtf8().constData(), HUX_TYPE_UNSPECIFIED, 0, 0));
  // Only logged: the null image still goes to the item, whose createImage refuses it.
  if (!image) {
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_ERROR,
                                  QString("Failed to load FITS file: %1").arg(filename).toStdString());
  }
  return new VyxHUXImageGraphicsItem(image.get());
}

VyxImageGraphicsItem* VyxRenderingPluginHUXImages::CreateImage(std::vector<uint16_t> image_data, int width,
                                                               int height) {
  if (logger != nullptr) {
    logger->write(vyx::VyxLogger::VYX_DEBUG,
                  QString("Create image from data sample with vector size: %1").arg(image_data.size()).toStdString());
    logger->write(vyx::VyxLogger::VYX_DEBUG,
                  QString("Image dimensions: w %1 x h %2").arg(width).arg(height).toStdString());
  }
  hux_init(HUX_INIT_DEFAULT);
  const vyx::HuxImagePtr image(hux_image_new(width, height, HUX_TYPE_INT));
  if (image && width > 0 && height > 0) {
    int* pixels = hux_image_get_data_int(image.get());
    // Both factors are widened before the multiplication, so the product is not formed in int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Surplus samples are dropped and missing ones become 0: for 3 x 2 pixels and 4 samples, four
    // are copied and the last two zeroed.
    const std::size_t given = std::min(count, image_data.size());
    std::copy(image_data.begin(), image_data.begin() + static_cast<std::ptrdiff_t>(given), pixels);
    std::fill(pixels + given, pixels + count, 0);
  }
  return new VyxHUXImageGraphicsItem(image.get());
}
