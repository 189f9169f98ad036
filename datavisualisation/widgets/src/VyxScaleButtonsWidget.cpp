/*
 * Offers three buttons in a row for stepping the scale up, stepping it down and returning to the
 * default. The widget knows no scale itself; each click is passed on as a request without a value.
 */
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

#include <QHBoxLayout>
#include <QPushButton>

VyxScaleButtonsWidget::VyxScaleButtonsWidget(QWidget* parent) : VyxWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The target is passed as a member pointer, so all buttons share one setup and the compiler
  // checks each signature.
  auto add = [this, layout](const QString& text, const QString& name, const QString& tip,
                            void (VyxScaleButtonsWidget::*request)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setToolTip(tip);
    connect(button, &QPushButton::clicked, this, request);
    layout->addWidget(button);
  };
  add("+", "incrementButton", tr("The next larger scale"), &VyxScaleButtonsWidget::IncrementScale);
  add(QString::fromUtf8("\u2212"), "decrementButton", tr("The next smaller scale"),
      &VyxScaleButtonsWidget::DecrementScale);
  // The image widget's default scale, whatever it is (the standard viewer's is 1/2).
  add(tr("Default"), "defaultButton", tr("The default scale"), &VyxScaleButtonsWidget::SetToDefaultScale);
}

VyxScaleButtonsWidget::~VyxScaleButtonsWidget() = default;
