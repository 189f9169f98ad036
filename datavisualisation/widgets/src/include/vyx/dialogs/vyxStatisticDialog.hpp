#ifndef VYX_STATISTIC_DIALOG_HPP
#define VYX_STATISTIC_DIALOG_HPP

#include <QVariantMap>

#include <memory>

#include "vyx/dialogs/vyxDialog.hpp"

class QDoubleSpinBox;
class QLabel;

namespace vyx_dialogs {
class ResultLines;
}

// Statistics of a rectangle of the image (image pixels, 1-based, corners included).
//
// Sends:    VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE     bool true: draw the rectangle on the view
//           VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT  QVariantList {llx, lly, urx, ury} typed in
//           VYX_DIALOG_PARAM_CURRENT_CUT_VALUES      QVariantList {min, max}: use them as cut levels
//           VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES Confirm: QVariantMap {llx, lly, urx, ury, min, max,
//                                                    mean, rms, npix}
//           VYX_DIALOG_PARAM_STATISTIC_CLOSED        Cancel/Esc: bool true
// Confirm then ends the dialog as accepted, Cancel and Esc as rejected.
// Receives: VYX_DIALOG_PARAM_STATISTIC_VALUES (QVariantMap {min, max, mean, rms, npix} and maybe the
//           corners, or QVariantList {llx, lly, urx, ury, min, max, mean, rms, npix}),
//           _STATISTIC_COORDS (QVariantList {llx, lly, urx, ury}), _STATISTIC_INITIAL_VALUES
//           (QVariantMap with both; an empty map clears the dialog).
class VyxStatisticDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxStatisticDialog(QWidget* parent = nullptr);
  ~VyxStatisticDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;
  void ConfirmPressed() override;
  void CancelPressed() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void ShowCoordinates(const QVariant& corners);
  void ShowValues(const QVariantMap& values);

  QDoubleSpinBox* corner_boxes[4];
  std::unique_ptr<vyx_dialogs::ResultLines> results;
  QVariantMap current;
  QLabel* message;
};

#endif
