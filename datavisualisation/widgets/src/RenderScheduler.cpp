#include "RenderScheduler.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "vyx/HuxHandles.h"
#include "vyx/ImageHandling.h"
#include "vyx/imagePicture.h"
#include "vyx/vyxRenderingPlugin.hpp"

namespace vyx_widgets {
namespace {

const int LEVEL_READINGS = 4;

bool sameLevel(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The cut levels and the scaling table built from them. An image processed on another thread
// meanwhile may set new levels; the levels are read around the table until both readings agree.
// That image's notification then waits for the gate, so the next reading agrees.
vyx::scalingLut_t* levelsAndTable(vyx::ImageHandling& image_handling, double* low, double* high) {
  vyx::scalingLut_t* table = nullptr;
  for (int reading = 0; reading < LEVEL_READINGS; ++reading) {
    *low = image_handling.get_CutLevelMin();
    *high = image_handling.get_CutLevelMax();
    table = image_handling.get_ScalingLut();
    if (sameLevel(*low, image_handling.get_CutLevelMin()) && sameLevel(*high, image_handling.get_CutLevelMax())) {
      break;
    }
  }
  return table;
}

// The colours of the colour bar: a row of the image's pixel type holding the values, drawn as the
// picture is drawn.
QVector<QRgb> colourbarColours(const hux_image* image, const vyx::colorMapARGB_t& colour_map,
                               const vyx::scalingLut_t& scaling, double low, double high) {
  const vyx::HuxImagePtr values(hux_image_new(kColourbarSamples, 1, hux_image_get_type(image)));
  if (!values) return {};
  for (int i = 0; i < kColourbarSamples; ++i) {
    hux_image_set(values.get(), i + 1, 1, low + (high - low) * i / (kColourbarSamples - 1));
  }
  QVector<QRgb> colours(kColourbarSamples);
  if (!vyx::RenderScaledPicture(values.get(), scaling, colour_map, colours.data())) return {};
  return colours;
}

}  // namespace

RenderScheduler::RenderScheduler(std::shared_ptr<ReaderBridge> in_bridge) : bridge(std::move(in_bridge)) {}

bool RenderScheduler::TakeDue() {
  bridge->pending.store(false);
  return bridge->announced.load() != rendered_announcement;
}

std::optional<RenderSnapshot> RenderScheduler::Take(vyx::ImageHandling& image_handling, VyxRenderingPlugin& renderer,
                                                    const std::function<void()>& under_gate) {
  std::lock_guard<std::mutex> lock(bridge->gate);
  hux_image* image = image_handling.get_Image();
  if (image == nullptr) return std::nullopt;
  RenderSnapshot snapshot;
  vyx::colorMapARGB_t* colour_map = image_handling.get_ActualColorMapARGB();
  vyx::scalingLut_t* scaling = levelsAndTable(image_handling, &snapshot.cut_low, &snapshot.cut_high);
  snapshot.item = renderer.CreateGraphicsItem(image, colour_map, scaling);
  if (colour_map != nullptr) {
    snapshot.colours = QVector<QRgb>(colour_map->begin(), colour_map->end());
    if (scaling != nullptr) {
      snapshot.colourbar = colourbarColours(image, *colour_map, *scaling, snapshot.cut_low, snapshot.cut_high);
    }
  }
  snapshot.plane = image_handling.get_CurrentPlane();
  snapshot.planes = image_handling.get_NumberPlanes();
  snapshot.last_segment = image_handling.get_LastSegment();
  snapshot.timestamp = image_handling.get_Timestamp();
  if (under_gate) under_gate();
  rendered_announcement = bridge->announced.load();
  return snapshot;
}

}  // namespace vyx_widgets
