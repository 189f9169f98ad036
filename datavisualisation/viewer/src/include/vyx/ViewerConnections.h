#ifndef VYX_VIEWER_CONNECTIONS_H
#define VYX_VIEWER_CONNECTIONS_H

class QObject;
class VyxImageWidget;
class VyxPanningWidget;
class VyxScaleButtonsWidget;

namespace vyx {

// The connections both viewers make by signal text, with the library's widgets.

// The viewer's AttachDataFile, AttachDataStream, DetachStream, SetImageScale and SetNoWaitNewData
// to the image widget's slots of the same names.
void ConnectStartupSignals(QObject* viewer, VyxImageWidget* image);

// UpdatedImage to SetImage (direct: the panning widget copies the picture while it is valid),
// ImageWidgetViewChanged, and the panning widget's UpdatePosition back.
void ConnectPanning(VyxImageWidget* image, VyxPanningWidget* panning);

// IncrementScale, DecrementScale and SetToDefaultScale to the image widget.
void ConnectScaleButtons(VyxScaleButtonsWidget* buttons, VyxImageWidget* image);

}  // namespace vyx

#endif
