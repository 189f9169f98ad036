#ifndef VYX_IMAGE_SCALE_WIDGET_HPP
#define VYX_IMAGE_SCALE_WIDGET_HPP

#include <QList>
#include <QString>

#include "vyx/widgets/vyxWidget.hpp"

class QCheckBox;
class QComboBox;
class QLabel;

// The image widget's scale: a combo box of the scale list (and "fit"), the current scale and an
// "auto" box for fitting every image.
class VyxImageScaleWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxImageScaleWidget(QWidget* parent = nullptr);
  ~VyxImageScaleWidget() override;

 public slots:
  void NewScaleFactors(QList<QString> scales);
  void UpdateScaleLabel(QString scale);
  void NewAutoScaleState(bool automatic);

 signals:
  void SelectScale(QString scale);
  void SetAutoScale(bool automatic);

 private:
  QComboBox* scale_box;
  QLabel* scale_label;
  QCheckBox* auto_box;
};

#endif
