#ifndef VYX_CUT_VALUES_DIALOG_HPP
#define VYX_CUT_VALUES_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;

// Cut type and cut levels.
//
// Sends:    VYX_DIALOG_PARAM_CURRENT_CUT_TYPE   QString: "AUTO", "MINMAX" or "USERDEFINED"
//           VYX_DIALOG_PARAM_CURRENT_CUT_VALUES QVariantList {low, high} (Apply; low below high)
// Receives: the same two keys with the widget's current state (the type also as 0, 1, 2).
class VyxCutValuesDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxCutValuesDialog(QWidget* parent = nullptr);
  ~VyxCutValuesDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void ApplyPressed();

  QButtonGroup* type_group;
  QDoubleSpinBox* low_box;
  QDoubleSpinBox* high_box;
  QLabel* message;
};

#endif
