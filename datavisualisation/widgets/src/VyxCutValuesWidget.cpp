/*
 * Lets the user enter a low and a high cut level or ask for computed ones. The buttons turn into
 * signals: Apply sends both box values, Auto and MinMax are passed straight on, and typing alone
 * requests nothing. Levels set from outside come in through CurrentCutValues, which overwrites the
 * boxes.
 */
#include "vyx/widgets/vyxCutValuesWidget.hpp"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <limits>

namespace {

QDoubleSpinBox* makeLevelBox(QWidget* parent, const QString& name, double value) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  // A spin box starts with the range 0 to 99.99, which would clamp the default high of 255, so the
  // range has to be set before the value.
  box->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  // Values are rounded to these decimals: 0.12345 becomes 0.123, and that is what Apply sends.
  box->setDecimals(3);
  box->setValue(value);
  return box;
}

}  // namespace

VyxCutValuesWidget::VyxCutValuesWidget(QWidget* parent)
    : VyxWidget(parent), low_box(nullptr), high_box(nullptr), default_low(0.0), default_high(255.0) {
  low_box = makeLevelBox(this, "lowSpinBox", default_low);
  high_box = makeLevelBox(this, "highSpinBox", default_high);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new QLabel(tr("Low"), this), 0, 0);
  layout->addWidget(low_box, 0, 1);
  layout->addWidget(new QLabel(tr("High"), this), 1, 0);
  layout->addWidget(high_box, 1, 1);
  auto addButton = [this, layout](const QString& text, const QString& name, int column) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    layout->addWidget(button, 2, column);
    return button;
  };
  connect(addButton(tr("Apply"), "applyButton", 0), &QPushButton::clicked, this,
          [this] { emit SetCutValues(low_box->value(), high_box->value()); });
  connect(addButton(tr("Auto"), "autoButton", 1), &QPushButton::clicked, this, &VyxCutValuesWidget::SetAutoCuts);
  connect(addButton(tr("MinMax"), "minMaxButton", 2), &QPushButton::clicked, this, &VyxCutValuesWidget::SetMinMaxCuts);
}

VyxCutValuesWidget::~VyxCutValuesWidget() = default;

void VyxCutValuesWidget::set_default_low(double value) {
  default_low = value;
  // The box takes the new default at once but keeps quiet; no cut request goes out.
  const QSignalBlocker blocker(low_box);
  low_box->setValue(value);
}

void VyxCutValuesWidget::set_default_high(double value) {
  default_high = value;
  const QSignalBlocker blocker(high_box);
  high_box->setValue(value);
}

void VyxCutValuesWidget::CurrentCutValues(double low, double high) {
  // Both boxes are blocked before either changes, so nobody listening to them sees a new low
  // beside an old high.
  const QSignalBlocker low_blocker(low_box);
  const QSignalBlocker high_blocker(high_box);
  low_box->setValue(low);
  high_box->setValue(high);
}
