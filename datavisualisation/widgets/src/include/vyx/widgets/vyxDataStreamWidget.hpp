#ifndef VYX_DATA_STREAM_WIDGET_HPP
#define VYX_DATA_STREAM_WIDGET_HPP

#include <QString>

#include "vyx/widgets/vyxWidget.hpp"

class QLabel;
class QLineEdit;

namespace vyx {
class VyxLogger;
}

// The data stream of an image widget: an edit field "broker stream [remote]", Attach and Detach
// buttons and a lamp for the stream's state (grey detached, yellow attached, green receiving). The
// field shows the stream the image widget attached, however it was asked to, and is emptied when
// that stream is detached (also for a file loaded instead); a failed attach keeps its text there.
class VyxDataStreamWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxDataStreamWidget(QWidget* parent = nullptr);
  ~VyxDataStreamWidget() override;

  // Not owned; null logs nothing.
  vyx::VyxLogger* logger;
  void set_logger(vyx::VyxLogger* in_logger);

 public slots:
  void SetDataStream(QString data_stream);
  void CurrentStatus(QString data_stream, ConnectionStatus status);

 signals:
  void AttachDataStream(QString data_stream);
  void DetachDataStream(QString data_stream);

 private:
  void requestAttach();
  void requestDetach();
  void showStatus(ConnectionStatus status, const QString& data_stream);

  QLineEdit* stream_edit;
  QLabel* lamp;
  // The stream last reported attached; empty when none is.
  QString attached_stream;
};

#endif
