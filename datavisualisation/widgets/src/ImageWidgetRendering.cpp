// The image widget's renders: notification handling, the picture item and the signals that follow.
#include <QGraphicsScene>

#include <cmath>
#include <mutex>

#include "ImageWidgetState.h"
#include "Orientation.h"
#include "ReaderBridge.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/vyxRenderingPlugin.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace {

const int COLOURBAR_TICKS = 5;
const int LEVEL_READINGS = 4;

bool sameLevel(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The cut levels and the scaling table built from them. An image processed on another thread
// meanwhile may set new levels; the levels are read around the table until both readings agree.
// That image's notification then waits for the gate, so the next reading agrees.
vyx::scalingLut_t* levelsAndTable(vyx::ImageHandling* image_handling, double* low, double* high) {
  vyx::scalingLut_t* table = nullptr;
  for (int reading = 0; reading < LEVEL_READINGS; ++reading) {
    *low = image_handling->get_CutLevelMin();
    *high = image_handling->get_CutLevelMax();
    table = image_handling->get_ScalingLut();
    if (sameLevel(*low, image_handling->get_CutLevelMin()) && sameLevel(*high, image_handling->get_CutLevelMax())) {
      break;
    }
  }
  return table;
}

}  // namespace

void VyxImageWidget::connectFacade() {
  std::shared_ptr<vyx_widgets::ReaderBridge> handler_bridge = d->bridge;
  auto announce = [handler_bridge] { handler_bridge->Announce(); };
  d->image_connection = d->image_handling->ImageAvailableInBufferSignal()->connect(announce);
  d->cut_connection = d->image_handling->CutLevelChangedSignal()->connect(announce);
  d->stream_event_connection = d->image_handling->StreamEventSignal()->connect(
      [handler_bridge](vyx::StreamEvent event) { handler_bridge->StreamEventOccurred(event); });
}

void VyxImageWidget::disconnectFacade() {
  {
    std::lock_guard<std::mutex> lock(d->bridge->gate);
    d->bridge->widget = nullptr;
  }
  d->image_connection.disconnect();
  d->cut_connection.disconnect();
  d->stream_event_connection.disconnect();
}

void VyxImageWidget::SetNoWaitNewData(const bool no_wait) { d->bridge->no_wait.store(no_wait); }

void VyxImageWidget::RenderPending() {
  d->bridge->pending.store(false);
  if (d->bridge->announced.load() == d->rendered_announcement) return;
  RenderNow();
}

void VyxImageWidget::RenderNow() {
  VyxRenderingPlugin* renderer = d->renderers.at(d->active_renderer).get();
  VyxImageGraphicsItem* item = nullptr;
  double cut_low = 0.0;
  double cut_high = 0.0;
  int plane = 0;
  int planes = 0;
  bool last_segment = false;
  std::string timestamp;
  QVector<QRgb> colours;
  {
    std::lock_guard<std::mutex> lock(d->bridge->gate);
    hux_image* image = d->image_handling->get_Image();
    if (image == nullptr) return;
    vyx::colorMapARGB_t* colour_map = d->image_handling->get_ActualColorMapARGB();
    vyx::scalingLut_t* scaling = levelsAndTable(d->image_handling.get(), &cut_low, &cut_high);
    item = renderer->CreateGraphicsItem(image, colour_map, scaling);
    if (colour_map != nullptr) colours = QVector<QRgb>(colour_map->begin(), colour_map->end());
    plane = d->image_handling->get_CurrentPlane();
    planes = d->image_handling->get_NumberPlanes();
    last_segment = d->image_handling->get_LastSegment();
    timestamp = d->image_handling->get_Timestamp();
    d->rendered_announcement = d->bridge->announced.load();
  }
  replacePicture(item);
  d->shown_timestamp = timestamp;
  if (d->auto_scale) fitToView();

  emit UpdatedImage(d->picture, d->view->transform(), d->orientation->Horizontal() != d->orientation->Vertical(),
                    90.0 * d->orientation->Quarters());
  emit CurrentCutValues(cut_low, cut_high);
  if (colours.size() == 256) emit SetCurrentColourmap(colours);
  emit UpdateColourbarAxis(cut_low, cut_high, COLOURBAR_TICKS);
  emit CurrentLayer(plane, planes);
  emitViewChanged();

  d->overlay->SetCurrentScale(float(d->current_scale));
  d->overlay->RedrawOverlay(d->scene, QString::fromStdString(d->timestamp_display ? timestamp : std::string()));
  // Receiving: a sample of the stream came since it was attached (or came back).
  if (d->awaiting_first_image && !d->current_stream.isEmpty() && d->bridge->samples.load() != d->samples_at_attached) {
    d->awaiting_first_image = false;
    setConnectionStatus(d->current_stream, CONNECTION_RECEIVING);
    showStreamNote(QString());
  }
  if (last_segment && d->last_segment_callback) d->last_segment_callback();
  refreshOpenDialogs();
}

void VyxImageWidget::replacePicture(VyxImageGraphicsItem* item) {
  delete d->picture_item;
  d->picture_item = item;
  d->picture = nullptr;
  if (item == nullptr) return;
  item->setZValue(-1);
  d->scene->addItem(item);
  d->scene->setSceneRect(item->boundingRect());
  d->picture = item->GetImage();
}

void VyxImageWidget::emitViewChanged() {
  const QRectF visible = d->view->mapToScene(d->view->viewport()->rect()).boundingRect();
  const QRectF whole = d->scene->sceneRect();
  emit ImageWidgetViewChanged(visible, int(whole.width()), int(whole.height()));
}
