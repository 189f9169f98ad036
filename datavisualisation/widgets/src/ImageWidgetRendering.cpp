// The image widget's renders: notification handling, the picture item and the signals that follow.
#include <QGraphicsScene>

#include <mutex>

#include "ImageWidgetState.h"
#include "Orientation.h"
#include "ReaderBridge.h"
#include "RenderScheduler.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/vyxRenderingPlugin.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace {

// Five ticks stand at both ends and at the quarters of the cut range. With kColourbarSamples at
// 1025 they fall on samples 0, 256, 512, 768 and 1024, so each has an exact colour; check that
// constant when changing this count.
const int COLOURBAR_TICKS = 5;

}  // namespace

void VyxImageWidget::connectFacade() {
  // The slots hold the bridge by shared ownership and do not capture this: a notification on
  // another thread may still be running while the widget goes, and then finds a live bridge with a
  // null widget.
  std::shared_ptr<vyx_widgets::ReaderBridge> handler_bridge = d->bridge;
  auto announce = [handler_bridge] { handler_bridge->Announce(); };
  d->image_connection = d->image_handling->ImageAvailableInBufferSignal()->connect(announce);
  d->cut_connection = d->image_handling->CutLevelChangedSignal()->connect(announce);
  d->stream_event_connection = d->image_handling->StreamEventSignal()->connect(
      [handler_bridge](vyx::StreamEvent event) { handler_bridge->StreamEventOccurred(event); });
}

void VyxImageWidget::disconnectFacade() {
  {
    // Under the gate, a notification that is already posting finishes before the pointer is
    // nulled, and later ones return at their null test. Disconnecting alone would not do, as it
    // does not wait for a slot that is running.
    std::lock_guard<std::mutex> lock(d->bridge->gate);
    d->bridge->widget = nullptr;
  }
  d->image_connection.disconnect();
  d->cut_connection.disconnect();
  d->stream_event_connection.disconnect();
}

// With no_wait each notification posts its own queued call. RenderPending still skips calls with
// nothing new: of three posted before the first runs, that one renders all three announcements and
// the other two do nothing.
void VyxImageWidget::SetNoWaitNewData(const bool no_wait) { d->bridge->no_wait.store(no_wait); }

void VyxImageWidget::RenderPending() {
  if (d->render_scheduler->TakeDue()) RenderNow();
}

void VyxImageWidget::RenderNow(bool values_changed) {
  VyxRenderingPlugin* renderer = d->renderers.at(d->active_renderer).get();
  // The open dialogs' values change with the image: read with it, also when a stream sample came
  // since the last render.
  QList<QPair<QString, QVariant>> dialog_values;
  // The lambda only collects values, since it runs under the gate. The signals wait until Take has
  // returned: a slot that caused a notification in this thread would lock the non-recursive gate a
  // second time.
  const std::optional<vyx_widgets::RenderSnapshot> snapshot =
      d->render_scheduler->Take(*d->image_handling, *renderer, [this, values_changed, &dialog_values] {
        const std::uint64_t samples = d->bridge->samples.load();
        if (values_changed || samples != d->samples_rendered) dialog_values = openDialogsValues();
        d->samples_rendered = samples;
      });
  if (!snapshot) return;
  const double cut_low = snapshot->cut_low;
  const double cut_high = snapshot->cut_high;
  const std::string& timestamp = snapshot->timestamp;
  // This comes before the signals, because UpdatedImage sends d->picture and emitViewChanged reads
  // the scene rectangle, both of which are set here.
  replacePicture(snapshot->item);
  d->shown_timestamp = timestamp;
  if (d->auto_scale) fitToView();

  emit UpdatedImage(d->picture, d->view->transform(), d->orientation->Horizontal() != d->orientation->Vertical(),
                    90.0 * d->orientation->Quarters());
  emit CurrentCutValues(cut_low, cut_high);
  if (snapshot->colours.size() == 256) emit SetCurrentColourmap(snapshot->colours);
  if (!snapshot->colourbar.isEmpty()) emit UpdateColourbarColours(snapshot->colourbar);
  emit UpdateColourbarAxis(cut_low, cut_high, COLOURBAR_TICKS);
  emit CurrentLayer(snapshot->plane, snapshot->planes);
  emitViewChanged();

  d->overlay->SetCurrentScale(float(d->current_scale));
  d->overlay->RedrawOverlay(d->scene, QString::fromStdString(d->timestamp_display ? timestamp : std::string()));
  // The cursor panel and the magnifier show what now lies under a resting pointer.
  d->view->ReportPointerPosition();
  // Receiving: a sample of the stream came since it was attached (or came back).
  if (d->awaiting_first_image && !d->current_stream.isEmpty() && d->bridge->samples.load() != d->samples_at_attached) {
    // Samples count only notifications from other threads, so a cut level changed in the GUI
    // thread does not lead here by itself. Clearing the flag keeps later renders from setting the
    // status again.
    d->awaiting_first_image = false;
    setConnectionStatus(CONNECTION_RECEIVING);
    showStreamNote(QString());
  }
  if (snapshot->last_segment && d->last_segment_callback) d->last_segment_callback();
  for (const auto& value : dialog_values) emit SetChangedDialogParameter(value.first, value.second);
}

void VyxImageWidget::replacePicture(VyxImageGraphicsItem* item) {
  // Deleting the item also takes it out of the scene. d->picture was obtained from that item, so
  // it is replaced or nulled along with it.
  delete d->picture_item;
  d->picture_item = item;
  d->picture = nullptr;
  if (item == nullptr) return;
  item->setZValue(-1);
  d->scene->addItem(item);
  // An explicit scene rectangle stays at the picture's size; otherwise the scene would grow with
  // overlay elements that reach beyond the image.
  d->scene->setSceneRect(item->boundingRect());
  d->picture = item->GetImage();
}

void VyxImageWidget::emitViewChanged() {
  // A viewport rectangle maps to a polygon, as the view may be turned; its bounding box is sent.
  // At scale 2 a viewport of 400 by 300 shows 200 by 150 scene units.
  const QRectF visible = d->view->mapToScene(d->view->viewport()->rect()).boundingRect();
  const QRectF whole = d->scene->sceneRect();
  emit ImageWidgetViewChanged(visible, int(whole.width()), int(whole.height()));
}
