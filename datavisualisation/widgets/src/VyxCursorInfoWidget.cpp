/*
 * Shows the cursor's position, the value there and its RA and Dec as selectable text in a form.
 * Each CursorInfo call overwrites all the fields, hidden ones too, so a pair that is shown again
 * is up to date. The two show switches hide the X/Y or the RA/Dec pair; the value row is not
 * affected.
 */
#include "vyx/widgets/vyxCursorInfoWidget.hpp"

#include <QFormLayout>
#include <QLabel>

#include <cmath>

VyxCursorInfoWidget::VyxCursorInfoWidget(QWidget* parent)
    : VyxWidget(parent),
      x_value(nullptr),
      y_value(nullptr),
      pixel_value(nullptr),
      ra_value(nullptr),
      dec_value(nullptr),
      show_radec(true),
      show_xy(true) {
  auto* layout = new QFormLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  x_value = addRow(layout, tr("X"), "xLabel");
  y_value = addRow(layout, tr("Y"), "yLabel");
  pixel_value = addRow(layout, tr("Value"), "valueLabel");
  ra_value = addRow(layout, tr("RA"), "raLabel");
  dec_value = addRow(layout, tr("Dec"), "decLabel");
}

VyxCursorInfoWidget::~VyxCursorInfoWidget() = default;

QLabel* VyxCursorInfoWidget::addRow(QFormLayout* layout, const QString& title, const QString& name) {
  auto* value = new QLabel(this);
  value->setObjectName(name);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addRow(title, value);
  return value;
}

void VyxCursorInfoWidget::setRowShown(QLabel* value, bool show) {
  // addRow gives the title as text, so the form layout made the title label itself and it has to
  // be looked up through its field. The cast holds because the constructor installs a QFormLayout.
  QWidget* title = static_cast<QFormLayout*>(layout())->labelForField(value);
  if (title != nullptr) title->setVisible(show);
  value->setVisible(show);
}

void VyxCursorInfoWidget::set_show_RADEC(bool show) {
  show_radec = show;
  setRowShown(ra_value, show);
  setRowShown(dec_value, show);
}

void VyxCursorInfoWidget::set_show_XY(bool show) {
  show_xy = show;
  setRowShown(x_value, show);
  setRowShown(y_value, show);
}

void VyxCursorInfoWidget::CursorInfo(double x, double y, double value, QString ra, QString dec) {
  x_value->setText(QString::number(x, 'g', 10));
  y_value->setText(QString::number(y, 'g', 10));
  // NaN: no value there (beside the image).
  pixel_value->setText(std::isnan(value) ? QString() : QString::number(value, 'g', 8));
  ra_value->setText(ra);
  dec_value->setText(dec);
}
