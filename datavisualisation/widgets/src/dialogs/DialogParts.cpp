/*
 * Shared parts of the dialogs: conversion of QVariant payloads to and from numbers and texts,
 * input boxes with their refusal messages, statistics with lines to show them, and a small plot.
 * Values leave a dialog through Send, after checks such as CutPairAcceptable have either passed or
 * written their reason into a label. ValueSummary gathers numbers into a named payload, and
 * ResultLines shows such a payload by the same names.
 */
#include "dialogs/DialogParts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "vyx/dialogs/vyxDialog.hpp"

namespace vyx_dialogs {

// Qt signals are public members, so a free function can emit one for the dialog. The dialog's name
// goes along to tell the receiver where the key comes from.
void Send(VyxDialog* dialog, const QString& key, const QVariant& value) {
  emit dialog->ParameterChanged(dialog->GetDialogName(), key, value);
}

std::vector<double> ToDoubles(const QVariant& value) {
  std::vector<double> numbers;
  if (value.canConvert<QVariantList>()) {
    for (const QVariant& entry : value.value<QVariantList>()) {
      bool ok = false;
      const double number = entry.toDouble(&ok);
      // One entry that is not a number discards the whole list; skipping it would shift the later
      // values to wrong positions.
      if (!ok) return {};
      numbers.push_back(number);
    }
  }
  return numbers;
}

QVariantList FromDoubles(const std::vector<double>& values) {
  QVariantList list;
  for (double value : values) list.append(value);
  return list;
}

QVariantMap NamedValues(const QVariant& value, const QStringList& names) {
  if (value.type() == QVariant::Map) return value.toMap();
  QVariantMap named;
  const QVariantList list = value.toList();
  // Values are matched to names by position, so a list of another length cannot be assigned and
  // yields an empty map.
  if (list.size() != names.size()) return named;
  for (int i = 0; i < names.size(); ++i) named.insert(names[i], list[i]);
  return named;
}

QStringList ToTexts(const QVariant& value) {
  if (value.type() == QVariant::StringList) return value.toStringList();
  QStringList texts;
  if (value.canConvert<QVariantList>()) {
    for (const QVariant& entry : value.value<QVariantList>()) texts.append(entry.toString());
  }
  return texts;
}

QString NumberText(double value) {
  if (std::isnan(value)) return QStringLiteral("nan");
  // For example 1234567.891 becomes 1234567.9, and 1e12 becomes 1e+12.
  return QString::number(value, 'g', 8);
}

QDoubleSpinBox* MakeValueBox(QWidget* parent, double minimum, double maximum, int decimals) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(minimum, maximum);
  box->setDecimals(decimals);
  // Without keyboard tracking valueChanged waits until the entry is finished, so typing 150 does
  // not report 1 and 15 on the way.
  box->setKeyboardTracking(false);
  box->setMinimumWidth(110);
  return box;
}

QPushButton* AddButton(QWidget* parent, QBoxLayout* row, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

namespace {

// Clears a label whenever the widget it watches is shown.
class ClearedOnShow : public QObject {
 public:
  // The label is the filter's parent, so both are deleted together and the filter never holds a
  // dangling pointer.
  explicit ClearedOnShow(QLabel* in_label) : QObject(in_label), label(in_label) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) label->clear();
    // Returning false lets the watched widget still receive the event.
    return false;
  }

 private:
  QLabel* label;
};

}  // namespace

QLabel* AddRefusalLine(QWidget* dialog, QBoxLayout* layout, std::initializer_list<QDoubleSpinBox*> boxes) {
  auto* line = new QLabel(dialog);
  layout->addWidget(line);
  dialog->installEventFilter(new ClearedOnShow(line));
  for (QDoubleSpinBox* box : boxes) {
    // With the label as receiver the connection ends when the label is deleted. QOverload picks
    // the numeric version of the signal where it has several.
    QObject::connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), line, &QLabel::clear);
  }
  return line;
}

bool CutPairAcceptable(double low, double high, QLabel* message) {
  // Written as a negation so that NaN is refused too, since every comparison with it is false.
  // Equal cuts are refused as well.
  if (!(low < high)) {
    message->setText(QObject::tr("The low cut must be below the high cut."));
    return false;
  }
  message->clear();
  return true;
}

void SendCutPair(VyxDialog* dialog, const QString& key, const QDoubleSpinBox* low, const QDoubleSpinBox* high,
                 QLabel* message) {
  if (CutPairAcceptable(low->value(), high->value(), message)) {
    Send(dialog, key, QVariantList{low->value(), high->value()});
  }
}

void ShowCutPair(const QVariant& value, QDoubleSpinBox* low, QDoubleSpinBox* high) {
  const std::vector<double> cuts = ToDoubles(value);
  if (cuts.size() != 2) return;
  // setValue emits valueChanged when the number differs, so slots connected to the low box run
  // while the high box still shows its old value.
  low->setValue(cuts[0]);
  high->setValue(cuts[1]);
}

bool SendResult(VyxDialog* dialog, bool ready, QLabel* message, const QString& hint, const QString& key,
                const QVariant& value) {
  if (!ready) {
    message->setText(hint);
    return false;
  }
  message->clear();
  Send(dialog, key, value);
  return true;
}

Captions StatisticsCaptions() {
  return {{"min", QObject::tr("Minimum")},
          {"max", QObject::tr("Maximum")},
          {"mean", QObject::tr("Mean")},
          {"rms", QObject::tr("RMS")},
          {"npix", QObject::tr("Pixels")},
          {"left_out", QObject::tr("Left out (no value)")}};
}

// Accumulates in one pass without storing the values. Adding 2, NaN and 4 leaves count 2, left_out
// 1, sum 6 and squares 20.
void ValueSummary::Add(double value) {
  if (!std::isfinite(value)) {
    ++left_out;
    return;
  }
  // The first finite value sets both limits; comparing with the initial 0 would give a minimum of
  // 0 for purely positive data.
  minimum = count == 0 ? value : std::min(minimum, value);
  maximum = count == 0 ? value : std::max(maximum, value);
  sum += value;
  squares += value * value;
  ++count;
}

QVariantMap ValueSummary::Payload() const {
  if (count == 0 && left_out == 0) return {};
  // Without a finite value there is no minimum or mean, and the divisions below would be by zero.
  if (count == 0) return {{"npix", count}, {"left_out", left_out}};
  // The rms is taken about zero, not about the mean: for 2 and 4 the mean is 3 and the rms is
  // sqrt(20 / 2), about 3.16.
  return {{"min", minimum},
          {"max", maximum},
          {"mean", sum / static_cast<double>(count)},
          {"rms", std::sqrt(squares / static_cast<double>(count))},
          {"npix", count},
          {"left_out", left_out}};
}

ResultLines::ResultLines(QWidget* parent, QFormLayout* form, const Captions& names) {
  for (const auto& name : names) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    // The payload name doubles as object name, so a line can be found with findChild.
    label->setObjectName(name.first);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(name.second + QStringLiteral(":"), label);
    labels.insert(name.first, label);
  }
}

void ResultLines::Show(const QVariantMap& payload) {
  // Walks the lines and not the payload, so nothing from an earlier result stays visible and
  // entries without a line are ignored. Doubles are shortened by NumberText, while counts keep all
  // their digits.
  for (auto it = labels.begin(); it != labels.end(); ++it) {
    const QVariant value = payload.value(it.key());
    if (!value.isValid()) {
      it.value()->setText(QStringLiteral("-"));
    } else if (value.type() == QVariant::Double) {
      it.value()->setText(NumberText(value.toDouble()));
    } else {
      it.value()->setText(value.toString());
    }
  }
}

void ResultLines::Clear() { Show(QVariantMap()); }

QString ResultLines::Text(const QString& name) const {
  const QLabel* label = labels.value(name, nullptr);
  // An unknown name gives an empty text, which differs from the "-" of a line without a value.
  return label != nullptr ? label->text() : QString();
}

// Starts with both markers hidden, as they are negative, and with NaN for the axis ends, which
// makes the plot label them with the indices.
CurvePlot::CurvePlot(Style plot_style, QWidget* parent)
    : QWidget(parent),
      style(plot_style),
      marker_low(-1.0),
      marker_high(-1.0),
      axis_first(std::nan("")),
      axis_last(std::nan("")) {
  setMinimumSize(240, 120);
}

void CurvePlot::SetValues(const std::vector<double>& new_values) {
  values = new_values;
  update();
}

void CurvePlot::SetMarkers(double low, double high) {
  marker_low = low;
  marker_high = high;
  update();
}

void CurvePlot::SetAxis(double first, double last) {
  axis_first = first;
  axis_last = last;
  update();
}

QSize CurvePlot::sizeHint() const { return QSize(360, 180); }

void CurvePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(Qt::gray);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // Only the range is taken from this copy. Drawing uses the full list, so that every value keeps
  // its index and left-out ones appear as gaps.
  std::vector<double> finite;
  for (double value : values) {
    if (std::isfinite(value)) finite.push_back(value);
  }
  if (finite.empty()) return;
  const auto range = std::minmax_element(finite.begin(), finite.end());
  // Bars are measured from zero so that their heights compare: values from 5 to 10 are drawn over
  // 0 to 10, whereas a line uses the full height for 5 to 10.
  const double low = style == Bars ? std::min(0.0, *range.first) : *range.first;
  const double high = *range.second;
  // The wider margins above and below leave room for the texts in the corners.
  const QRectF area = QRectF(rect()).adjusted(4, 16, -4, -18);
  // Equal values would give a span of 0 and a division by it; with 1 a constant line runs along
  // the bottom edge.
  const double span = high > low ? high - low : 1.0;
  const double count = static_cast<double>(values.size());
  // Points span count - 1 intervals, so of 5 values index 2 lies in the middle. A single value
  // sits at the left edge.
  auto xAt = [&](double index) { return area.left() + area.width() * index / std::max(1.0, count - 1.0); };
  auto yAt = [&](double value) { return area.bottom() - area.height() * (value - low) / span; };
  painter.setPen(QPen(QColor(30, 60, 160), 1));
  if (style == Bars) {
    // Bars need one slot per value, not one interval between values. When there are more values
    // than pixels, each bar is still drawn one pixel wide.
    const double width = area.width() / std::max(1.0, count);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!std::isfinite(values[i])) continue;
      const double x = area.left() + width * static_cast<double>(i);
      painter.fillRect(QRectF(x, yAt(values[i]), std::max(1.0, width), area.bottom() - yAt(values[i])),
                       QColor(30, 60, 160));
    }
  } else {
    QPainterPath path;
    bool started = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!std::isfinite(values[i])) {
        // A value that is not finite ends the current stretch, and the next finite one starts a
        // new one, so no line bridges the gap.
        started = false;
        continue;
      }
      const QPointF point(xAt(static_cast<double>(i)), yAt(values[i]));
      if (started) {
        path.lineTo(point);
      } else {
        path.moveTo(point);
        started = true;
      }
    }
    painter.drawPath(path);
  }
  painter.setPen(Qt::red);
  for (double marker : {marker_low, marker_high}) {
    if (marker < 0.0) continue;
    // Fractions above 1 are drawn at the right edge instead of outside the plot.
    const double x = area.left() + area.width() * std::min(1.0, marker);
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
  painter.setPen(Qt::black);
  const QRectF text_area = QRectF(rect()).adjusted(4, 1, -4, -2);
  painter.drawText(text_area, Qt::AlignLeft | Qt::AlignTop, tr("max %1").arg(NumberText(high)));
  painter.drawText(text_area, Qt::AlignRight | Qt::AlignTop, tr("min %1").arg(NumberText(low)));
  // Without SetAxis the ends are the first and last index, so 10 values are labelled 0 and 9.
  const double first = std::isnan(axis_first) ? 0.0 : axis_first;
  const double last = std::isnan(axis_last) ? count - 1.0 : axis_last;
  painter.drawText(text_area, Qt::AlignLeft | Qt::AlignBottom, NumberText(first));
  painter.drawText(text_area, Qt::AlignRight | Qt::AlignBottom, NumberText(last));
}

}  // namespace vyx_dialogs
