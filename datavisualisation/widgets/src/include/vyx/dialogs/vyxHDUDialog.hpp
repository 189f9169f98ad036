#ifndef VYX_HDU_DIALOG_HPP
#define VYX_HDU_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QLabel;
class QLineEdit;
class QTableWidget;

// The HDUs of a FITS file; loads one of them, or all image HDUs side by side as one image.
//
// Sends:    VYX_DIALOG_PARAM_HDU_FILE         QString, the file a person chose and the dialog listed
//           VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE int, the HDU to load from that file
//           VYX_DIALOG_PARAM_HDU_ALL_AS_ONE   QString, the file whose image HDUs load as one
// Receives: VYX_DIALOG_PARAM_HDU_FILE (QString: the dialog lists that file's HDUs itself),
//           _HDU_TABLE_SIZE (int rows), _HDU_TABLE_DATA (QVariantList of QVariantMap {hdu, type,
//           name, naxis, width, height}, or of texts) to show a listing made elsewhere; size and
//           texts do not replace a listing the dialog made itself.
class VyxHDUDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxHDUDialog(QWidget* parent = nullptr);
  ~VyxHDUDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  // Lists the file a person chose and tells the widget.
  void ChooseFile(const QString& file);
  bool ListFile(const QString& file);
  void ShowRows(const QVariantList& rows);

  QLineEdit* file_edit;
  QTableWidget* table;
  bool own_listing;
  QLabel* message;
};

#endif
