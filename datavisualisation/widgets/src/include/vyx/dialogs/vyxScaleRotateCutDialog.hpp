#ifndef VYX_SCALE_ROTATE_CUT_DIALOG_HPP
#define VYX_SCALE_ROTATE_CUT_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// Flips, quarter turns, scale and cut levels in one dialog.
//
// Sends:    VYX_DIALOG_PARAM_ROTATE_BY_ANGLE        int, +90 (clockwise) or -90
//           VYX_DIALOG_PARAM_FLIP_HORIZONTAL        bool, mirror of the image's x axis
//           VYX_DIALOG_PARAM_FLIP_VERTICAL          bool, mirror of the image's y axis
//           VYX_DIALOG_PARAM_INCREMENT_SCALE, _DECREMENT_SCALE, _DEFAULT_SCALE   bool true
//           VYX_DIALOG_PARAM_NEW_SCALE              QString, an entry of the scale list
//           VYX_DIALOG_PARAM_AUTO_SCALE             bool
//           VYX_DIALOG_PARAM_CURRENT_CUT_VALUES     QVariantList {low, high}
// Confirm ends the dialog as accepted, Cancel and Esc as rejected (QDialog::accepted, rejected).
// Receives: VYX_DIALOG_PARAM_SCALE_LIST (QStringList), _NEW_SCALE (the current scale label),
//           _AUTO_SCALE, _ROTATE_BY_ANGLE (the current turn in degrees, 0..270),
//           _FLIP_STATES_VERT_HORZ {vertical, horizontal}, _FLIP_HORIZONTAL, _FLIP_VERTICAL,
//           _CURRENT_CUT_VALUES.
class VyxScaleRotateCutDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxScaleRotateCutDialog(QWidget* parent = nullptr);
  ~VyxScaleRotateCutDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  QCheckBox* flip_horizontal;
  QCheckBox* flip_vertical;
  QLabel* rotation_label;
  QComboBox* scale_list;
  QLabel* scale_label;
  QCheckBox* auto_scale;
  QDoubleSpinBox* low_box;
  QDoubleSpinBox* high_box;
  QLabel* message;
};

#endif
