#ifndef VYX_SLIT_DIALOG_HPP
#define VYX_SLIT_DIALOG_HPP

#include <QVariantMap>

#include "vyx/dialogs/vyxDialog.hpp"

class QDoubleSpinBox;
class QLabel;

// Position (centre), size and angle of a slit. The slit always draws its two centre lines.
//
// Sends:    VYX_DIALOG_PARAM_SLIT_DRAW_MODE     bool true: draw the slit on the view
//           VYX_DIALOG_PARAM_SLIT_VALUES        QVariantMap {x, y, width, height, angle} typed in
//           VYX_DIALOG_PARAM_SLIT_RETURN_VALUES Confirm: the shown QVariantMap
//           VYX_DIALOG_PARAM_SLIT_CLOSED        Cancel/Esc: bool true
// Confirm then ends the dialog as accepted, Cancel and Esc as rejected.
// Receives: VYX_DIALOG_PARAM_SLIT_VALUES (the placed slit, as the map above or QVariantList {x, y,
//           width, height, angle}) and _SLIT_INITIAL_VALUES (the same; empty clears the dialog).
class VyxSlitDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxSlitDialog(QWidget* parent = nullptr);
  ~VyxSlitDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;
  void ConfirmPressed() override;
  void CancelPressed() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void ShowSlit(const QVariantMap& slit);
  QVariantMap TypedSlit() const;

  QDoubleSpinBox* boxes[5];
  bool placed;
  QLabel* message;
};

#endif
