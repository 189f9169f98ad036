#include "vyx/ViewerConnections.h"

#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

namespace vyx {

void ConnectStartupSignals(QObject* viewer, VyxImageWidget* image) {
  QObject::connect(viewer, SIGNAL(AttachDataFile(QString)), image, SLOT(AttachDataFile(QString)));
  QObject::connect(viewer, SIGNAL(AttachDataStream(QString)), image, SLOT(AttachDataStream(QString)));
  QObject::connect(viewer, SIGNAL(DetachStream()), image, SLOT(DetachStream()));
  QObject::connect(viewer, SIGNAL(SetImageScale(const QString)), image, SLOT(SetImageScale(const QString)));
  QObject::connect(viewer, SIGNAL(SetNoWaitNewData(const bool)), image, SLOT(SetNoWaitNewData(const bool)));
}

void ConnectPanning(VyxImageWidget* image, VyxPanningWidget* panning) {
  QObject::connect(image, SIGNAL(UpdatedImage(const QImage* const, const QTransform&, const bool, const double)),
                   panning, SLOT(SetImage(const QImage* const, const QTransform&, const bool, const double)),
                   Qt::DirectConnection);
  QObject::connect(image, SIGNAL(ImageWidgetViewChanged(QRectF, int, int)), panning,
                   SLOT(ImageWidgetViewChanged(QRectF, int, int)));
  QObject::connect(panning, SIGNAL(UpdatePosition(double, double)), image, SLOT(UpdatePosition(double, double)));
}

void ConnectScaleButtons(VyxScaleButtonsWidget* buttons, VyxImageWidget* image) {
  QObject::connect(buttons, SIGNAL(IncrementScale()), image, SLOT(IncrementScale()));
  QObject::connect(buttons, SIGNAL(DecrementScale()), image, SLOT(DecrementScale()));
  QObject::connect(buttons, SIGNAL(SetToDefaultScale()), image, SLOT(SetToDefaultScale()));
}

}  // namespace vyx
