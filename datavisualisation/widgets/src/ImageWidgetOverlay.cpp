// The image widget's overlay: pictures laid over the image.
#include <QGraphicsScene>

#include "ImageWidgetState.h"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

// Lays the picture over the whole scene, from 0, 0 to the scene's width and height, passing the
// file name where other elements pass their text, and redraws at once.
void VyxImageWidget::SetOverlayImageFile(QString file) {
  const QRectF whole = d->scene->sceneRect();
  d->overlay->AddGraphicalElement(get_overlay_properties(), 0, 0, whole.width(), whole.height(), "image", file);
  d->overlay->RedrawOverlay(d->scene, QString());
}

VyxGraphicalElementProperties VyxImageWidget::get_overlay_properties() const {
  return d->view->GetDraw()->get_Properties();
}
