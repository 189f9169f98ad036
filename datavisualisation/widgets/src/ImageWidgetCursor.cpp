// The image widget's cursor: position, value and sky position under the mouse, and the magnified
// crop of the picture around it.
#include <QPainter>

#include <cmath>
#include <limits>

#include "ImageWidgetState.h"
#include "dialogs/DialogParts.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/imageCoords.h"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

// Accepts 2, 4 and 8, with blanks around them. Anything else is logged and the old factor stays.
void VyxImageWidget::SetMagnificationFactor(QString factor) {
  bool parsed = false;
  const int value = factor.trimmed().toInt(&parsed);
  if (!parsed || (value != 2 && value != 4 && value != 8)) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Invalid magnification factor '" + factor + "'");
    return;
  }
  d->magnification = value;
  // A null point means that there is no cursor position yet. Otherwise the crop is sent again at
  // once, without waiting for the mouse to move.
  if (!d->last_cursor.isNull()) {
    emit MagnifiedImage(magnifiedAround(d->last_cursor, d->magnification, vyx_dialogs::kMagnifiedSide));
  }
}

// Without a picture it returns before last_cursor is stored, so that keeps its old value.
void VyxImageWidget::CursorMoved(QPointF scene_point) {
  if (d->picture == nullptr) return;
  d->last_cursor = scene_point;
  // Position, value and sky position all of the pixel under the cursor.
  const QPointF pixel = pixelAt(scene_point);
  const double x_pixel = pixel.x();
  const double y_pixel = pixel.y();
  // No value beside the image.
  const bool on_image = x_pixel >= 1 && y_pixel >= 1 && x_pixel <= d->image_handling->get_ImageWidth() &&
                        y_pixel <= d->image_handling->get_ImageHeight();
  // NaN stands for "no value", as 0 could be a real pixel value.
  const double value =
      on_image ? d->image_handling->ImagePixelFromImage(x_pixel, y_pixel) : std::numeric_limits<double>::quiet_NaN();
  double alpha = 0.0;
  double delta = 0.0;
  QString ra;
  QString dec;
  // Without a sky position both texts stay empty, and CursorInfo is still sent with the pixel
  // position.
  if (d->image_handling->WorldCoordinatesDegreesFromImage(x_pixel, y_pixel, &alpha, &delta)) {
    ra = QString::fromStdString(vyx::ImageCoords::RaDegToHMS(alpha));
    dec = QString::fromStdString(vyx::ImageCoords::DecDegToDMS(delta));
  }
  emit CursorInfo(x_pixel, y_pixel, value, ra, dec);
  emit MagnifiedImage(magnifiedAround(scene_point, d->magnification, vyx_dialogs::kMagnifiedSide));
  // The magnifying dialogs show it too while they are open, each at its own factor and size.
  const struct {
    const QString& dialog;
    const QString& key;
    int factor;
    int side;
  } magnifiers[] = {{VYX_DIALOG_MAGNIFICATION, VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE, d->magnification,
                     vyx_dialogs::kLargeMagnifierSide},
                    {VYX_DIALOG_PICKOBJECT, VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE, d->pick_magnification,
                     vyx_dialogs::kMagnifiedSide}};
  for (const auto& magnifier : magnifiers) {
    VyxDialog* dialog = d->dialogs.value(magnifier.dialog);
    // A dialog that does not exist yet gives a null pointer here. Hidden dialogs are skipped,
    // which saves making a crop for them at each mouse move.
    if (dialog == nullptr || !dialog->isVisible()) continue;
    emit SetChangedDialogParameter(magnifier.key, magnifiedAround(scene_point, magnifier.factor, magnifier.side));
  }
}

// Returns a square of side pixels, all black without a picture. For side 200 and factor 4 it cuts
// out 50 x 50 pixels, starting 25 to the left of and above the cursor's pixel, and enlarges them
// four times.
QImage VyxImageWidget::magnifiedAround(QPointF scene_point, int factor, int side) const {
  QImage magnified(side, side, QImage::Format_RGB32);
  magnified.fill(Qt::black);
  if (d->picture == nullptr) return magnified;
  const int crop_side = side / factor;
  // floor, not a plain cast, keeps positions left of the picture in order: -0.5 belongs to pixel
  // -1, while a cast would give 0.
  const int left = int(std::floor(scene_point.x())) - crop_side / 2;
  const int top = int(std::floor(scene_point.y())) - crop_side / 2;
  // The crop, black where it leaves the picture, then enlarged without smoothing.
  QImage crop(crop_side, crop_side, QImage::Format_RGB32);
  crop.fill(Qt::black);
  {
    // The painter has its own block so that it has finished with crop before crop is scaled.
    QPainter painter(&crop);
    painter.drawImage(QPoint(0, 0), *d->picture, QRect(left, top, crop_side, crop_side));
  }
  magnified = crop.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QPainter painter(&magnified);
  painter.setPen(QColor(0, 255, 0));
  // A green cross, 13 pixels long each way, marks the centre; it is drawn after enlarging so that
  // its lines stay thin.
  const int centre = side / 2;
  painter.drawLine(centre - 6, centre, centre + 6, centre);
  painter.drawLine(centre, centre - 6, centre, centre + 6);
  return magnified;
}
