#ifndef VYX_MAGNIFICATION_DIALOG_HPP
#define VYX_MAGNIFICATION_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QComboBox;
class QLabel;

// A large magnifier of the picture under the cursor.
//
// Sends:    VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR   int: 2, 4 or 8
// Receives: VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE  QImage, shown as it comes; _DLG_MAGNIFY_FACTOR.
class VyxMagnificationDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxMagnificationDialog(QWidget* parent = nullptr);
  ~VyxMagnificationDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  QComboBox* factor;
  QLabel* picture;
};

#endif
