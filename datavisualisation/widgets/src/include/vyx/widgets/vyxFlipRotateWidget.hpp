#ifndef VYX_FLIP_ROTATE_WIDGET_HPP
#define VYX_FLIP_ROTATE_WIDGET_HPP

#include "vyx/widgets/vyxWidget.hpp"

class QPushButton;

// Two checkable flip buttons (the mirrors of the image's x and y axes) and a rotate button that
// asks for a quarter turn, clockwise when "RotateClockwise" is set. After a quarter turn the image
// axes lie across the screen axes, so SwapFLipButtons exchanges the buttons' labels (never their
// states): the button labelled "horizontal" always mirrors along the screen's horizontal.
class VyxFlipRotateWidget : public VyxWidget {
  Q_OBJECT
  Q_PROPERTY(bool RotateClockwise READ get_RotateClockwise WRITE set_RotateClockwise)

 public:
  explicit VyxFlipRotateWidget(QWidget* parent = nullptr);
  ~VyxFlipRotateWidget() override;

  bool get_RotateClockwise() const { return rotate_clockwise; }
  void set_RotateClockwise(bool clockwise);

 public slots:
  void UpdateFlipStatus(bool horizontal, bool vertical);
  void SwapFLipButtons();

 signals:
  void RotateImage(int angle);
  void FlipImage(bool horizontal, bool vertical);

 private:
  void labelButtons();

  QPushButton* flip_x;
  QPushButton* flip_y;
  QPushButton* rotate;
  bool rotate_clockwise;
  bool swapped;
};

#endif
