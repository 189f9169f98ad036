#include "vyx/widgets/vyxColourmapWidget.hpp"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

const int COLOURS = 256;
const int MARGIN = 8;
const int TICK_LENGTH = 4;

QVector<QRgb> greyRamp() {
  QVector<QRgb> ramp(COLOURS);
  for (int i = 0; i < COLOURS; ++i) ramp[i] = qRgb(i, i, i);
  return ramp;
}

}  // namespace

VyxColourmapWidget::VyxColourmapWidget(QWidget* parent)
    : VyxWidget(parent), colours(greyRamp()), axis_min(0.0), axis_max(255.0), axis_ticks(5) {}

VyxColourmapWidget::~VyxColourmapWidget() = default;

QSize VyxColourmapWidget::sizeHint() const { return QSize(400, 28 + fontMetrics().height()); }

QSize VyxColourmapWidget::minimumSizeHint() const { return QSize(64, 16 + fontMetrics().height()); }

void VyxColourmapWidget::SetCurrentColourmap(QVector<QRgb> in_colours) {
  if (in_colours.size() != COLOURS) return;
  colours = in_colours;
  update();
}

void VyxColourmapWidget::UpdateColourbarAxis(double min, double max, int ticks) {
  axis_min = min;
  axis_max = max;
  axis_ticks = std::max(0, ticks);
  update();
}

void VyxColourmapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const int bar_left = MARGIN;
  const int bar_width = std::max(1, width() - 2 * MARGIN);
  const int bar_height = std::max(4, height() - metrics.height() - TICK_LENGTH - 2);
  QImage bar(COLOURS, 1, QImage::Format_RGB32);
  for (int i = 0; i < COLOURS; ++i) bar.setPixel(i, 0, colours[i]);
  painter.drawImage(QRect(bar_left, 0, bar_width, bar_height), bar);

  painter.setPen(palette().color(QPalette::WindowText));
  const int axis_y = bar_height;
  for (int i = 0; i < axis_ticks; ++i) {
    const double fraction = axis_ticks > 1 ? double(i) / (axis_ticks - 1) : 0.5;
    const int x = bar_left + int(std::lround(fraction * (bar_width - 1)));
    painter.drawLine(x, axis_y, x, axis_y + TICK_LENGTH);
    const QString text = QString::number(axis_min + fraction * (axis_max - axis_min), 'g', 5);
    const int text_width = metrics.horizontalAdvance(text);
    const int text_left = std::max(0, std::min(width() - text_width, x - text_width / 2));
    painter.drawText(text_left, axis_y + TICK_LENGTH + metrics.ascent(), text);
  }
}
