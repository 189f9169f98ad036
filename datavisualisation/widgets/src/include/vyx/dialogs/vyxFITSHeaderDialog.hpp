#ifndef VYX_FITS_HEADER_DIALOG_HPP
#define VYX_FITS_HEADER_DIALOG_HPP

#include <QStringList>

#include "vyx/dialogs/vyxDialog.hpp"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The header lines of the shown image, with a filter.
//
// Receives: VYX_DIALOG_PARAM_FITS_HEADER_DATA (QStringList, one 80-column line each),
//           VYX_DIALOG_PARAM_FITS_HEADER_FILE (QString, the file shown in the title).
// Sends nothing.
class VyxFITSHeaderDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxFITSHeaderDialog(QWidget* parent = nullptr);
  ~VyxFITSHeaderDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void ShowLines();

  QLabel* file_label;
  QLineEdit* filter_edit;
  QPlainTextEdit* lines_view;
  QStringList header_lines;
};

#endif
