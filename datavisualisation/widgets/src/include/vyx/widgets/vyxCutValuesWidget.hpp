#ifndef VYX_CUT_VALUES_WIDGET_HPP
#define VYX_CUT_VALUES_WIDGET_HPP

#include "vyx/widgets/vyxWidget.hpp"

class QDoubleSpinBox;

// The low and high cut levels of an image widget: two spin boxes, "Apply" sends them, "Auto" and
// "MinMax" ask for computed levels. The boxes follow the image widget's current levels.
class VyxCutValuesWidget : public VyxWidget {
  Q_OBJECT
  Q_PROPERTY(double default_low READ get_default_low WRITE set_default_low)
  Q_PROPERTY(double default_high READ get_default_high WRITE set_default_high)

 public:
  explicit VyxCutValuesWidget(QWidget* parent = nullptr);
  ~VyxCutValuesWidget() override;

  double get_default_low() const { return default_low; }
  // Also the low box's value.
  void set_default_low(double value);
  double get_default_high() const { return default_high; }
  void set_default_high(double value);

 public slots:
  void CurrentCutValues(double low, double high);

 signals:
  void SetCutValues(double low, double high);
  void SetAutoCuts();
  void SetMinMaxCuts();

 private:
  QDoubleSpinBox* low_box;
  QDoubleSpinBox* high_box;
  double default_low;
  double default_high;
};

#endif
