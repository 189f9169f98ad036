#ifndef VYX_DATA_STREAM_DIALOG_HPP
#define VYX_DATA_STREAM_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QLabel;
class QLineEdit;

// Attach and detach a data stream given as "broker_uri stream [remote_uri]"; shows the status.
//
// Sends:    VYX_DIALOG_PARAM_ATTACH_DATA_STREAM QString, the text (not empty)
//           VYX_DIALOG_PARAM_DETACH_DATA_STREAM QString, the text
// Receives: VYX_DIALOG_PARAM_NAME_DATA_STREAM (QString, the attached stream's text),
//           VYX_DIALOG_PARAM_STATUS_DATA_STREAM (int ConnectionStatus).
class VyxDataStreamDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxDataStreamDialog(QWidget* parent = nullptr);
  ~VyxDataStreamDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void Request(const QString& key);

  QLineEdit* stream_edit;
  QLabel* status_label;
  QLabel* message;
};

#endif
