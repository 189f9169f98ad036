#ifndef VYX_PVCM_DIALOG_HPP
#define VYX_PVCM_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace vyx_dialogs {
class CurvePlot;
}

// Histogram of the image with cut levels by percentage or by hand. The histogram has a range of
// its own: the cut levels shown ("Zoom to cuts"), or the whole range of the values ("Reset").
//
// Sends:    VYX_DIALOG_PARAM_PVCM_AUTO_SET   double, the percentage of pixels the cuts enclose
//           VYX_DIALOG_PARAM_PVCM_CUT_VALUES QVariantList {low, high} (Apply; low below high)
//           VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES QVariantList {low, high}: the histogram's range
//                                            (Zoom to cuts; low below high)
//           VYX_DIALOG_PARAM_PVCM_RESET      bool true: the histogram over the whole range again
// Receives: VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES (QVariantMap {min, max, counts, median}: counts
//           is a QVariantList of the counts of equal bins from min to max; or the QVariantList of
//           counts alone, over the whole values from the low to the high cut level),
//           _PVCM_CUT_VALUES and _CURRENT_CUT_VALUES ({low, high}; a pair whose low is not below its
//           high is shown as refused, the boxes keep their values), _PVCM_MEDIAN (double).
class VyxPVCMDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxPVCMDialog(QWidget* parent = nullptr);
  ~VyxPVCMDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void UpdateMarkers();

  vyx_dialogs::CurvePlot* histogram;
  double histogram_min;
  double histogram_max;
  QComboBox* percentage;
  QDoubleSpinBox* low_box;
  QDoubleSpinBox* high_box;
  QLabel* median_label;
  QLabel* message;
};

#endif
