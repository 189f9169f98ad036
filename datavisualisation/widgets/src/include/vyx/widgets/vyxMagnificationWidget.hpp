#ifndef VYX_MAGNIFICATION_WIDGET_HPP
#define VYX_MAGNIFICATION_WIDGET_HPP

#include <QImage>
#include <QString>

#include "vyx/widgets/vyxWidget.hpp"

class QComboBox;
class QLabel;

// The magnified picture around the cursor with the factor (2, 4 or 8) to ask for.
class VyxMagnificationWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxMagnificationWidget(QWidget* parent = nullptr);
  ~VyxMagnificationWidget() override;

 public slots:
  void MagnifiedImage(QImage image);

 signals:
  void SetMagnificationFactor(QString factor);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showImage();

  QLabel* picture;
  QComboBox* factor;
  QImage image;
};

#endif
