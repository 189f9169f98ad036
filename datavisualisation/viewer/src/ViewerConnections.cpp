/*
 * Wires the image widget to the panning widget and to the scale buttons; both functions need live
 * objects, and Qt drops the connections when either end is destroyed.
 */
#include "vyx/ViewerConnections.h"

#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

namespace vyx {

void ConnectPanning(VyxImageWidget* image, VyxPanningWidget* panning) {
  // Direct: SetImage runs in the emitting thread and finishes before the emit returns.
  QObject::connect(image, &VyxImageWidget::UpdatedImage, panning, &VyxPanningWidget::SetImage, Qt::DirectConnection);
  QObject::connect(image, &VyxImageWidget::ImageWidgetViewChanged, panning, &VyxPanningWidget::ImageWidgetViewChanged);
  QObject::connect(panning, &VyxPanningWidget::UpdatePosition, image, &VyxImageWidget::UpdatePosition);
}

// One way only: the buttons get nothing back from the image here.
void ConnectScaleButtons(VyxScaleButtonsWidget* buttons, VyxImageWidget* image) {
  QObject::connect(buttons, &VyxScaleButtonsWidget::IncrementScale, image, &VyxImageWidget::IncrementScale);
  QObject::connect(buttons, &VyxScaleButtonsWidget::DecrementScale, image, &VyxImageWidget::DecrementScale);
  QObject::connect(buttons, &VyxScaleButtonsWidget::SetToDefaultScale, image, &VyxImageWidget::SetToDefaultScale);
}

}  // namespace vyx
