#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

#include <QHBoxLayout>
#include <QPushButton>

VyxScaleButtonsWidget::VyxScaleButtonsWidget(QWidget* parent) : VyxWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto add = [this, layout](const QString& text, const QString& name, void (VyxScaleButtonsWidget::*request)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, request);
    layout->addWidget(button);
  };
  add("+", "incrementButton", &VyxScaleButtonsWidget::IncrementScale);
  add(QString::fromUtf8("\u2212"), "decrementButton", &VyxScaleButtonsWidget::DecrementScale);
  add("1:1", "defaultButton", &VyxScaleButtonsWidget::SetToDefaultScale);
}

VyxScaleButtonsWidget::~VyxScaleButtonsWidget() = default;
