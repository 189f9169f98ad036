/*
 * Paints a colour bar with a ticked, labelled value axis below it. The setters store a colour
 * table, colours along the axis and the axis range, and schedule a repaint; paintEvent derives the
 * whole picture from that state at the current size. The axis colours take precedence until a new
 * table clears them, so a caller that sends both sends the table first.
 */
#include "vyx/widgets/vyxColourmapWidget.hpp"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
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

// The sample at a fraction of the axis, of samples 0 .. last spread evenly over it.
int sampleIndex(double fraction, int last) { return std::max(0, std::min(last, int(std::lround(fraction * last)))); }

}  // namespace

VyxColourmapWidget::VyxColourmapWidget(QWidget* parent)
    : VyxWidget(parent), colours(greyRamp()), axis_min(0.0), axis_max(255.0), axis_ticks(5) {}

VyxColourmapWidget::~VyxColourmapWidget() = default;

QSize VyxColourmapWidget::sizeHint() const { return QSize(400, 28 + fontMetrics().height()); }

QSize VyxColourmapWidget::minimumSizeHint() const { return QSize(64, 16 + fontMetrics().height()); }

void VyxColourmapWidget::SetCurrentColourmap(QVector<QRgb> in_colours) {
  // A table of another size is ignored and the old one stays, so paintEvent has a full table to
  // fall back on.
  if (in_colours.size() != COLOURS) return;
  colours = in_colours;
  // The map itself, spread over the axis, until the colours along the axis come.
  axis_colours.clear();
  update();
}

void VyxColourmapWidget::UpdateColourbarColours(QVector<QRgb> in_colours) {
  // Fewer than two samples cannot span the axis; the former colours stay.
  if (in_colours.size() < 2) return;
  axis_colours = in_colours;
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
  // Five ticks lie at 0, 0.25, 0.5, 0.75 and 1. A single tick sits in the middle, which also
  // avoids a division by zero.
  const auto tickFraction = [this](int tick) { return axis_ticks > 1 ? double(tick) / (axis_ticks - 1) : 0.5; };
  const auto column = [bar_width](double fraction) { return int(std::lround(fraction * (bar_width - 1))); };

  // Each column shows the sample nearest its place on the axis, a tick's column the sample nearest
  // the tick's value: the value itself where the ticks fall on samples.
  const QVector<QRgb>& samples = axis_colours.isEmpty() ? colours : axis_colours;
  const int last = samples.size() - 1;
  QImage bar(bar_width, 1, QImage::Format_RGB32);
  for (int x = 0; x < bar_width; ++x) {
    bar.setPixel(x, 0, samples[sampleIndex(bar_width > 1 ? double(x) / (bar_width - 1) : 0.0, last)]);
  }
  // Runs after the loop above to overwrite it. In a bar of 100 columns with 256 samples the middle
  // tick falls on column 50, which that loop gave sample 129; the tick's own sample is 128.
  for (int i = 0; i < axis_ticks; ++i) {
    bar.setPixel(column(tickFraction(i)), 0, samples[sampleIndex(tickFraction(i), last)]);
  }
  // The image is one pixel high; drawing it into the rectangle stretches it to the bar's height.
  painter.drawImage(QRect(bar_left, 0, bar_width, bar_height), bar);

  painter.setPen(palette().color(QPalette::WindowText));
  const int axis_y = bar_height;
  for (int i = 0; i < axis_ticks; ++i) {
    const double fraction = tickFraction(i);
    const int x = bar_left + column(fraction);
    painter.drawLine(x, axis_y, x, axis_y + TICK_LENGTH);
    const QString text = QString::number(axis_min + fraction * (axis_max - axis_min), 'g', 5);
    const int text_width = metrics.horizontalAdvance(text);
    // Labels are centred under their ticks but kept inside the widget; one wider than the widget
    // starts at 0.
    const int text_left = std::max(0, std::min(width() - text_width, x - text_width / 2));
    painter.drawText(text_left, axis_y + TICK_LENGTH + metrics.ascent(), text);
  }
}
