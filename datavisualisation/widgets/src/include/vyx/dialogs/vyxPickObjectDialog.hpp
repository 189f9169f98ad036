#ifndef VYX_PICK_OBJECT_DIALOG_HPP
#define VYX_PICK_OBJECT_DIALOG_HPP

#include <QVariantMap>

#include <memory>

#include "vyx/dialogs/vyxDialog.hpp"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vyx_dialogs {
class ResultLines;
}

// Star pick: in object mode a click measures the star nearest to it (centre, the FWHM along its
// major and minor axes and the major axis's angle, background, peak, Gaussian fit along the image
// axes); in cursor mode it reads the pixel. Derivable: GetMainLayout() is the top
// layout, so a subclass can add its own widgets at the end.
//
// Sends:    VYX_DIALOG_PARAM_PICK_MODE            int PickMode: OBJECT_PICK or CURSOR_PICK while the Pick
//                                                 button is down (picking on the view), else
//                                                 OBJECT_INACTIVE_PICK or CURSOR_INACTIVE_PICK
//           VYX_DIALOG_PARAM_PICK_RECTANGLESIZE   int, the side of the search box in pixels (odd)
//           VYX_DIALOG_PARAM_PICK_MAGNIFY_FACTOR  int: 2, 4 or 8
//           VYX_DIALOG_PARAM_PICK_NUMBER_SAMPLES  int, picks averaged per result (1..100)
//           VYX_DIALOG_PARAM_PICK_RETURN_VALUES   Confirm: the shown result (QVariantMap as received)
//           VYX_DIALOG_PARAM_PICK_CANCELLED       Cancel/Esc: bool true
// Confirm then ends the dialog as accepted, Cancel and Esc as rejected.
// Receives: VYX_DIALOG_PARAM_PICK_RETURN_VALUES (QVariantMap {x, y, fwhm_x, fwhm_y, background,
//           peak, angle, gauss_x, gauss_y, sigma_x, sigma_y, volume, correlation} in object mode,
//           {x, y, value} in cursor mode; or QVariantList {x, y, fwhm_x, fwhm_y, background, peak};
//           an empty one when nothing was found there; no value when nothing was picked yet),
//           _PICK_MAGNIFIED_IMAGE (QImage), _PICK_MODE, _PICK_ACTIVATED (bool), _PICK_RECTANGLESIZE,
//           _PICK_CLOSED (hides the dialog and sends nothing).
class VyxPickObjectDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxPickObjectDialog(QWidget* parent = nullptr);
  ~VyxPickObjectDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;
  void ConfirmPressed() override;
  void CancelPressed() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  QButtonGroup* mode_group;
  QPushButton* pick_button;
  QSpinBox* box_size;
  QComboBox* magnify_factor;
  QSpinBox* samples;
  QLabel* magnified;
  std::unique_ptr<vyx_dialogs::ResultLines> results;
  QVariantMap current;
  QLabel* message;
};

#endif
