#ifndef VYX_COLOURMAP_WIDGET_HPP
#define VYX_COLOURMAP_WIDGET_HPP

#include <QRgb>
#include <QSize>
#include <QVector>

#include "vyx/widgets/vyxWidget.hpp"

// The colour bar: an axis from the low to the high cut level, and above it the colour that pixels of
// each value on it get (UpdateColourbarColours: the colours of evenly spaced values from the low to
// the high level). Without those, the 256 colours of the current colour map from left to right.
class VyxColourmapWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxColourmapWidget(QWidget* parent = nullptr);
  ~VyxColourmapWidget() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public slots:
  void SetCurrentColourmap(QVector<QRgb> colours);
  void UpdateColourbarColours(QVector<QRgb> colours);
  void UpdateColourbarAxis(double min, double max, int ticks);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVector<QRgb> colours;
  QVector<QRgb> axis_colours;  // empty: the colour map spread over the axis
  double axis_min;
  double axis_max;
  int axis_ticks;
};

#endif
