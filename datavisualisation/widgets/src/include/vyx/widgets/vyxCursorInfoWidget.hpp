#ifndef VYX_CURSOR_INFO_WIDGET_HPP
#define VYX_CURSOR_INFO_WIDGET_HPP

#include <QString>

#include "vyx/widgets/vyxWidget.hpp"

class QFormLayout;
class QLabel;

// Position, value and sky position under the image widget's cursor. "show_XY" and "show_RADEC"
// hide the pixel position and the sky position rows.
class VyxCursorInfoWidget : public VyxWidget {
  Q_OBJECT
  Q_PROPERTY(bool show_RADEC READ get_show_RADEC WRITE set_show_RADEC)
  Q_PROPERTY(bool show_XY READ get_show_XY WRITE set_show_XY)

 public:
  explicit VyxCursorInfoWidget(QWidget* parent = nullptr);
  ~VyxCursorInfoWidget() override;

  bool get_show_RADEC() const { return show_radec; }
  void set_show_RADEC(bool show);
  bool get_show_XY() const { return show_xy; }
  void set_show_XY(bool show);

 public slots:
  void CursorInfo(double x, double y, double value, QString ra, QString dec);

 private:
  QLabel* addRow(QFormLayout* layout, const QString& title, const QString& name);
  void setRowShown(QLabel* value, bool show);

  QLabel* x_value;
  QLabel* y_value;
  QLabel* pixel_value;
  QLabel* ra_value;
  QLabel* dec_value;
  bool show_radec;
  bool show_xy;
};

#endif
