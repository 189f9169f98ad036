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
// field shows the image widget's stream (CurrentStatus's name) when it changes: the stream it
// attached, however it was asked to, and nothing once that stream is detached (also for a file
// loaded instead). A status of the same stream, or a failed attach, leaves the field's text.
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
  // The image widget's stream last reported; empty when none is attached.
  QString shown_stream;
};

#endif
