#ifndef VYX_WIDGETS_RENDER_SCHEDULER_H
#define VYX_WIDGETS_RENDER_SCHEDULER_H

// The image widget's coalesced renders: notifications of any thread announce a render through the
// reader bridge; the GUI thread renders from a snapshot of the image's state taken under the
// bridge's gate, and reads nothing of the image handling after it.
#include <QRgb>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ReaderBridge.h"

class VyxImageGraphicsItem;
class VyxRenderingPlugin;
namespace vyx {
class ImageHandling;
}

namespace vyx_widgets {

// What a render shows, as it was when the snapshot was taken.
struct RenderSnapshot {
  VyxImageGraphicsItem* item = nullptr;  // the picture; the caller owns it
  double cut_low = 0.0;
  double cut_high = 0.0;
  int plane = 0;
  int planes = 0;
  bool last_segment = false;
  std::string timestamp;
  QVector<QRgb> colours;  // the colour map, empty without one
  // The colours pixels of kColourbarSamples evenly spaced values get, from the low to the high cut
  // level (both included); empty without a colour map.
  QVector<QRgb> colourbar;
};

// Values the colour bar is given colours of: a multiple of four intervals, so that the quarters of
// the cut range, where its axis has ticks, are samples.
constexpr int kColourbarSamples = 1025;

class RenderScheduler {
 public:
  explicit RenderScheduler(std::shared_ptr<ReaderBridge> bridge);

  // The queued render call has come: whether an announcement came since the last snapshot.
  // Later announcements queue a new call.
  bool TakeDue();

  // The image's state rendered by renderer, under the gate; nothing without an image. The
  // announcements made so far count as rendered. under_gate (if any) reads more of the image's
  // state while the gate is held; it must not signal anything.
  std::optional<RenderSnapshot> Take(vyx::ImageHandling& image_handling, VyxRenderingPlugin& renderer,
                                     const std::function<void()>& under_gate = {});

 private:
  std::shared_ptr<ReaderBridge> bridge;
  std::uint64_t rendered_announcement = 0;
};

}  // namespace vyx_widgets

#endif
