#ifndef VYX_WIDGET_HPP
#define VYX_WIDGET_HPP

#include <QMetaType>
#include <QWidget>

// State of an image widget's data stream, as shown by the data-stream widget.
enum ConnectionStatus { CONNECTION_DETACHED = 0, CONNECTION_ATTACHED = 1, CONNECTION_RECEIVING = 2 };

// Modes of the star pick: object or cursor pick, active or not.
enum PickMode {
  OBJECT_PICK = 1,
  CURSOR_PICK = 2,
  INACTIVE_PICK = 3,
  OBJECT_INACTIVE_PICK = 4,
  CURSOR_INACTIVE_PICK = 5
};

Q_DECLARE_METATYPE(ConnectionStatus)
Q_DECLARE_METATYPE(PickMode)

// Base of the image widget and the control widgets. The first widget made registers the types
// that their queued signals carry ("ConnectionStatus", "PickMode", "QImage*const",
// "QVector<QRgb>", "QList<QString>").
class VyxWidget : public QWidget {
  Q_OBJECT

 public:
  explicit VyxWidget(QWidget* parent = nullptr);
  ~VyxWidget() override;
};

#endif
