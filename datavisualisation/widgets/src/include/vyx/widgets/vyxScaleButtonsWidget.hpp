#ifndef VYX_SCALE_BUTTONS_WIDGET_HPP
#define VYX_SCALE_BUTTONS_WIDGET_HPP

#include "vyx/widgets/vyxWidget.hpp"

// "+", "−" and "Default" buttons for the image widget's scale: one step up or down its list of
// scales, and back to its default scale.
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
