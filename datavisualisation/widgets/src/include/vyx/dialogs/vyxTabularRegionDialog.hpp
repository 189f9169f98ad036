#ifndef VYX_TABULAR_REGION_DIALOG_HPP
#define VYX_TABULAR_REGION_DIALOG_HPP

#include <QVariantMap>

#include <memory>

#include "vyx/dialogs/vyxDialog.hpp"

class QComboBox;
class QLabel;
class QTableWidget;

namespace vyx_dialogs {
class ResultLines;
}

// The pixel values around a clicked pixel, with their statistics.
//
// Sends:    VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE int n: 3, 5, 7, 9 or 11 (n x n pixels)
//           VYX_DIALOG_PARAM_TABULAR_REGION_DATA   Confirm: QVariantMap {x, y, n, values} as shown;
//                                                  Cancel/Esc: an invalid QVariant
// Confirm then ends the dialog as accepted, Cancel and Esc as rejected.
// Receives: VYX_DIALOG_PARAM_TABULAR_REGION_DATA (QVariantMap {x, y, n, values: n*n numbers, top
//           row first, NaN off the image; optionally columns, row_numbers and the statistics}; or
//           the QVariantList of values alone), _TABULAR_REGION_ROWCOLDATA (QVariantMap {columns,
//           row_numbers}: the x numbers and the y numbers top first; or QVariantList {x, y, n} after
//           the values alone), _TABULAR_REGION_STATISTICDATA (QVariantMap {min, max, mean, rms,
//           npix}; without it the dialog summarises the values), _TABULAR_REGION_RESIZE (int n).
class VyxTabularRegionDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxTabularRegionDialog(QWidget* parent = nullptr);
  ~VyxTabularRegionDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;
  void ConfirmPressed() override;
  void CancelPressed() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void ShowTable(const QVariantMap& region);
  void ShowHeaders(const QVariantMap& numbers);

  QComboBox* size_box;
  QLabel* position_label;
  QTableWidget* table;
  std::unique_ptr<vyx_dialogs::ResultLines> statistics;
  QVariantMap current;
  QLabel* message;
};

#endif
