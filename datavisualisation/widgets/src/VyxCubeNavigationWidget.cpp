/*
 * Two arrow buttons ask for another layer of a cube and a label shows the position. The buttons
 * only emit a request with a step width; the display changes when CurrentLayer is called with the
 * layer reached.
 */
#include "vyx/widgets/vyxCubeNavigationWidget.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

VyxCubeNavigationWidget::VyxCubeNavigationWidget(QWidget* parent)
    : VyxWidget(parent), back(new QToolButton(this)), forward(new QToolButton(this)), position(new QLabel(this)) {
  back->setObjectName("backButton");
  back->setArrowType(Qt::LeftArrow);
  forward->setObjectName("forwardButton");
  forward->setArrowType(Qt::RightArrow);
  position->setObjectName("layerLabel");
  position->setAlignment(Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(back);
  layout->addWidget(position, 1);
  layout->addWidget(forward);
  connect(back, &QToolButton::clicked, this, [this] { emit DecrementLayer(step()); });
  connect(forward, &QToolButton::clicked, this, [this] { emit IncrementLayer(step()); });
  CurrentLayer(0, 0);
}

VyxCubeNavigationWidget::~VyxCubeNavigationWidget() = default;

// Reads the keyboard at the moment of the click: 10 layers with Shift held, otherwise 1.
int VyxCubeNavigationWidget::step() { return QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ? 10 : 1; }

void VyxCubeNavigationWidget::CurrentLayer(const int layer, const int layers) {
  const QSignalBlocker blocker(this);
  // The layer counts from 0 and the label from 1: layer 4 of 20 reads "5 / 20".
  position->setText(layers > 0 ? QString("%1 / %2").arg(layer + 1).arg(layers) : QString("- / -"));
  const bool cube = layers > 1;
  back->setEnabled(cube && layer > 0);
  forward->setEnabled(cube && layer + 1 < layers);
  // One layer or none leaves nothing to step through.
  setEnabled(cube);
}
