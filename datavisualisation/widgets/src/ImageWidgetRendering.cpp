// The image widget's renders: notification handling, the picture item and the signals that follow.
#include <QGraphicsScene>

#include <cmath>
#include <mutex>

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
  std::shared_ptr<vyx_widgets::ReaderBridge> handler_bridge = bridge;
  auto announce = [handler_bridge] { handler_bridge->Announce(); };
  image_connection = image_handling->ImageAvailableInBufferSignal()->connect(announce);
  cut_connection = image_handling->CutLevelChangedSignal()->connect(announce);
  stream_event_connection = image_handling->StreamEventSignal()->connect(
      [handler_bridge](vyx::StreamEvent event) { handler_bridge->StreamEventOccurred(event); });
}

void VyxImageWidget::disconnectFacade() {
  {
    std::lock_guard<std::mutex> lock(bridge->gate);
    bridge->widget = nullptr;
  }
  image_connection.disconnect();
  cut_connection.disconnect();
  stream_event_connection.disconnect();
}

void VyxImageWidget::SetNoWaitNewData(const bool no_wait) { bridge->no_wait.store(no_wait); }

void VyxImageWidget::RenderPending() {
  bridge->pending.store(false);
  if (bridge->announced.load() == rendered_announcement) return;
  RenderNow();
}

void VyxImageWidget::RenderNow() {
  VyxRenderingPlugin* renderer = renderers.at(active_renderer).get();
  VyxImageGraphicsItem* item = nullptr;
  double cut_low = 0.0;
  double cut_high = 0.0;
  int plane = 0;
  int planes = 0;
  bool last_segment = false;
  std::string timestamp;
  QVector<QRgb> colours;
  {
    std::lock_guard<std::mutex> lock(bridge->gate);
    hux_image* image = image_handling->get_Image();
    if (image == nullptr) return;
    vyx::colorMapARGB_t* colour_map = image_handling->get_ActualColorMapARGB();
    vyx::scalingLut_t* scaling = levelsAndTable(image_handling.get(), &cut_low, &cut_high);
    item = renderer->CreateGraphicsItem(image, colour_map, scaling);
    if (colour_map != nullptr) colours = QVector<QRgb>(colour_map->begin(), colour_map->end());
    plane = image_handling->get_CurrentPlane();
    planes = image_handling->get_NumberPlanes();
    last_segment = image_handling->get_LastSegment();
    timestamp = image_handling->get_Timestamp();
    rendered_announcement = bridge->announced.load();
  }
  replacePicture(item);
  shown_timestamp = timestamp;
  if (auto_scale) fitToView();

  emit UpdatedImage(picture, view->transform(), orientation->Horizontal() != orientation->Vertical(),
                    90.0 * orientation->Quarters());
  emit CurrentCutValues(cut_low, cut_high);
  if (colours.size() == 256) emit SetCurrentColourmap(colours);
  emit UpdateColourbarAxis(cut_low, cut_high, COLOURBAR_TICKS);
  emit CurrentLayer(plane, planes);
  emitViewChanged();

  overlay->SetCurrentScale(float(current_scale));
  overlay->RedrawOverlay(scene, QString::fromStdString(timestamp_display ? timestamp : std::string()));
  // Receiving: a sample of the stream came since it was attached (or came back).
  if (awaiting_first_image && !current_stream.isEmpty() && bridge->samples.load() != samples_at_attached) {
    awaiting_first_image = false;
    setConnectionStatus(current_stream, CONNECTION_RECEIVING);
    showStreamNote(QString());
  }
  if (last_segment && last_segment_callback) last_segment_callback();
  refreshOpenDialogs();
}

void VyxImageWidget::replacePicture(VyxImageGraphicsItem* item) {
  delete picture_item;
  picture_item = item;
  picture = nullptr;
  if (item == nullptr) return;
  item->setZValue(-1);
  scene->addItem(item);
  scene->setSceneRect(item->boundingRect());
  picture = item->GetImage();
}

void VyxImageWidget::emitViewChanged() {
  const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
  const QRectF whole = scene->sceneRect();
  emit ImageWidgetViewChanged(visible, int(whole.width()), int(whole.height()));
}
