#ifndef VYX_FITS_TABLE_DIALOG_HPP
#define VYX_FITS_TABLE_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QLabel;
class QTableWidget;

// A binary table of the loaded file.
//
// Receives: VYX_DIALOG_PARAM_FITS_TABLE_CLEAR_AND_PREPARE (QVariantList {rows, columns}: empties
//           the view and sizes it), _FITS_TABLE_SIZE ({rows, columns}), _FITS_TABLE_COL_NAMES
//           (QStringList), _FITS_TABLE_DATA (QVariantList of QStringList rows, or QVariantMap {rows,
//           columns, names, data} with the whole table), _FITS_TABLE_CLEAR (any value).
// Sends nothing.
class VyxFITSTableDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxFITSTableDialog(QWidget* parent = nullptr);
  ~VyxFITSTableDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void Resize(qlonglong rows, qlonglong columns);
  void ShowRows(const QVariantList& rows);
  void ShowSummary();

  QLabel* summary;
  QTableWidget* table;
  qlonglong table_rows;
};

#endif
