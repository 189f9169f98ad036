#ifndef VYX_VIEWER_CONNECTIONS_H
#define VYX_VIEWER_CONNECTIONS_H

#include <QObject>

#include "vyx/widgets/vyxImageWidget.hpp"

class VyxPanningWidget;
class VyxScaleButtonsWidget;

namespace vyx {

// The connections both viewers make with the library's widgets.

// The viewer's AttachDataFile, AttachDataStream, DetachStream, SetImageScale and SetNoWaitNewData
// to the image widget's slots of the same names (both viewers declare the five signals).
template <typename Viewer>
void ConnectStartupSignals(Viewer* viewer, VyxImageWidget* image) {
  QObject::connect(viewer, &Viewer::AttachDataFile, image, &VyxImageWidget::AttachDataFile);
  QObject::connect(viewer, &Viewer::AttachDataStream, image, &VyxImageWidget::AttachDataStream);
  QObject::connect(viewer, &Viewer::DetachStream, image, &VyxImageWidget::DetachStream);
  QObject::connect(viewer, &Viewer::SetImageScale, image, &VyxImageWidget::SetImageScale);
  QObject::connect(viewer, &Viewer::SetNoWaitNewData, image, &VyxImageWidget::SetNoWaitNewData);
}

// UpdatedImage to SetImage (direct: the panning widget copies the picture while it is valid),
// ImageWidgetViewChanged, and the panning widget's UpdatePosition back.
void ConnectPanning(VyxImageWidget* image, VyxPanningWidget* panning);

// IncrementScale, DecrementScale and SetToDefaultScale to the image widget.
void ConnectScaleButtons(VyxScaleButtonsWidget* buttons, VyxImageWidget* image);

}  // namespace vyx

#endif
