#ifndef VYX_COLOURMAP_WIDGET_HPP
#define VYX_COLOURMAP_WIDGET_HPP

#include <QRgb>
#include <QSize>
#include <QVector>

#include "vyx/widgets/vyxWidget.hpp"

// The colour bar: the 256 colours of the current colour map from left to right, with an axis from
// the low to the high cut level below it.
class VyxColourmapWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxColourmapWidget(QWidget* parent = nullptr);
  ~VyxColourmapWidget() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public slots:
  void SetCurrentColourmap(QVector<QRgb> colours);
  void UpdateColourbarAxis(double min, double max, int ticks);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVector<QRgb> colours;
  double axis_min;
  double axis_max;
  int axis_ticks;
};

#endif
