#ifndef VYX_SCALE_BUTTONS_WIDGET_HPP
#define VYX_SCALE_BUTTONS_WIDGET_HPP

#include "vyx/widgets/vyxWidget.hpp"

// "+", "−" and "1:1" buttons for the image widget's scale.
class VyxScaleButtonsWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxScaleButtonsWidget(QWidget* parent = nullptr);
  ~VyxScaleButtonsWidget() override;

 signals:
  void IncrementScale();
  void DecrementScale();
  void SetToDefaultScale();
};

#endif
