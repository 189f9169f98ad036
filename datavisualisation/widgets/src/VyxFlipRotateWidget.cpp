/*
 * Two checkable flip buttons and a rotate button send requests, while the flip state shown can
 * also be set from outside. A click on either flip button sends both check states, so the receiver
 * gets the complete flip and not a change.
 */
#include "vyx/widgets/vyxFlipRotateWidget.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const char* const HORIZONTAL_TEXT = "\u2194";     // ↔
const char* const VERTICAL_TEXT = "\u2195";       // ↕
const char* const CLOCKWISE_TEXT = "\u21BB";      // ↻
const char* const ANTICLOCKWISE_TEXT = "\u21BA";  // ↺

}  // namespace

VyxFlipRotateWidget::VyxFlipRotateWidget(QWidget* parent)
    : VyxWidget(parent),
      flip_x(new QPushButton(this)),
      flip_y(new QPushButton(this)),
      rotate(new QPushButton(this)),
      rotate_clockwise(true),
      swapped(false) {
  flip_x->setObjectName("flipXButton");
  flip_y->setObjectName("flipYButton");
  rotate->setObjectName("rotateButton");
  flip_x->setCheckable(true);
  flip_y->setCheckable(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(flip_x);
  layout->addWidget(flip_y);
  layout->addWidget(rotate);
  // A checkable button has toggled before clicked is emitted, so isChecked gives the new state:
  // with both up, a click on flip_x sends true, false.
  auto requestFlip = [this] { emit FlipImage(flip_x->isChecked(), flip_y->isChecked()); };
  connect(flip_x, &QPushButton::clicked, this, requestFlip);
  connect(flip_y, &QPushButton::clicked, this, requestFlip);
  // The direction is read at the click, so set_RotateClockwise needs no new connection.
  connect(rotate, &QPushButton::clicked, this, [this] { emit RotateImage(rotate_clockwise ? 90 : -90); });
  labelButtons();
}

VyxFlipRotateWidget::~VyxFlipRotateWidget() = default;

void VyxFlipRotateWidget::set_RotateClockwise(bool clockwise) {
  rotate_clockwise = clockwise;
  labelButtons();
}

void VyxFlipRotateWidget::UpdateFlipStatus(bool horizontal, bool vertical) {
  // setChecked would emit toggled; the blockers keep a status report from looking like a user's
  // action.
  const QSignalBlocker x_blocker(flip_x);
  const QSignalBlocker y_blocker(flip_y);
  flip_x->setChecked(horizontal);
  flip_y->setChecked(vertical);
}

// Only texts and tooltips change places: flip_x still supplies the first argument of FlipImage. A
// second call restores the labels.
void VyxFlipRotateWidget::SwapFLipButtons() {
  swapped = !swapped;
  labelButtons();
}

// Derives the labels from swapped and rotate_clockwise, so code that changes either flag has to
// call it afterwards.
void VyxFlipRotateWidget::labelButtons() {
  const QString horizontal = QString::fromUtf8(HORIZONTAL_TEXT);
  const QString vertical = QString::fromUtf8(VERTICAL_TEXT);
  flip_x->setText(swapped ? vertical : horizontal);
  flip_x->setToolTip(swapped ? tr("Flip vertically") : tr("Flip horizontally"));
  flip_y->setText(swapped ? horizontal : vertical);
  flip_y->setToolTip(swapped ? tr("Flip horizontally") : tr("Flip vertically"));
  rotate->setText(QString::fromUtf8(rotate_clockwise ? CLOCKWISE_TEXT : ANTICLOCKWISE_TEXT));
  rotate->setToolTip(rotate_clockwise ? tr("Turn clockwise") : tr("Turn anticlockwise"));
}
