#ifndef VYX_CUBE_NAVIGATION_WIDGET_HPP
#define VYX_CUBE_NAVIGATION_WIDGET_HPP

#include "vyx/widgets/vyxWidget.hpp"

class QLabel;
class QToolButton;

// Steps through the planes of a cube: back and forward buttons (one plane, ten with Shift) and
// "n / N"; disabled while the image has at most one plane.
class VyxCubeNavigationWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxCubeNavigationWidget(QWidget* parent = nullptr);
  ~VyxCubeNavigationWidget() override;

 public slots:
  void CurrentLayer(const int layer, const int layers);

 signals:
  void DecrementLayer(const int step);
  void IncrementLayer(const int step);

 private:
  static int step();

  QToolButton* back;
  QToolButton* forward;
  QLabel* position;
};

#endif
