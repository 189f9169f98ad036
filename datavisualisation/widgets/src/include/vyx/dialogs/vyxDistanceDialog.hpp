#ifndef VYX_DISTANCE_DIALOG_HPP
#define VYX_DISTANCE_DIALOG_HPP

#include <QVariantMap>

#include <memory>

#include "vyx/dialogs/vyxDialog.hpp"

class QLabel;

namespace vyx_dialogs {
class ResultLines;
}

// The distance of a drawn line in pixels and in degrees.
//
// Sends:    VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE     bool true: draw the line on the view
//           VYX_DIALOG_PARAM_DISTANCE_RETURN_VALUES Confirm: the shown QVariantMap
//           VYX_DIALOG_PARAM_DISTANCE_CLOSED        Cancel/Esc: bool true
// Confirm then ends the dialog as accepted, Cancel and Esc as rejected.
// Receives: VYX_DIALOG_PARAM_DISTANCE_VALUES (QVariantMap {x1, y1, x2, y2, dx, dy, pixels, dx_deg,
//           dy_deg, degrees}, the degrees missing without world coordinates; or QVariantList {dx,
//           dy, pixels, degrees}, degrees negative without them),
//           _DISTANCE_INITIAL_VALUES (the same; an empty map clears the dialog).
class VyxDistanceDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxDistanceDialog(QWidget* parent = nullptr);
  ~VyxDistanceDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;
  void ConfirmPressed() override;
  void CancelPressed() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  std::unique_ptr<vyx_dialogs::ResultLines> results;
  QVariantMap current;
  QLabel* message;
};

#endif
