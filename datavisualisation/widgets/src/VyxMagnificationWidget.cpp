/*
 * Shows the latest magnified picture scaled to the widget, above a box for choosing the factor.
 * The picture is kept unscaled and scaled afresh for each new image and each resize, so repeated
 * resizing does not degrade it.
 */
#include "vyx/widgets/vyxMagnificationWidget.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

VyxMagnificationWidget::VyxMagnificationWidget(QWidget* parent)
    : VyxWidget(parent), picture(new QLabel(this)), factor(new QComboBox(this)) {
  picture->setObjectName("magnifiedLabel");
  picture->setAlignment(Qt::AlignCenter);
  picture->setMinimumSize(64, 64);
  // Ignoring the size hint keeps the pixmap from driving the layout; otherwise each picture could
  // enlarge the label that the next one is scaled to.
  picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  picture->setStyleSheet("background-color: black");
  factor->setObjectName("factorComboBox");
  for (const char* entry : {"2", "4", "8"}) factor->addItem(QString::fromLatin1(entry));
  factor->setCurrentText("4");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(picture, 1);
  layout->addWidget(factor);
  // textActivated fires only for a choice made by the user, not for setCurrentText.
  connect(factor, &QComboBox::textActivated, this, &VyxMagnificationWidget::SetMagnificationFactor);
}

VyxMagnificationWidget::~VyxMagnificationWidget() = default;

void VyxMagnificationWidget::MagnifiedImage(QImage in_image) {
  image = in_image;
  showImage();
}

void VyxMagnificationWidget::resizeEvent(QResizeEvent* event) {
  VyxWidget::resizeEvent(event);
  showImage();
}

void VyxMagnificationWidget::showImage() {
  if (image.isNull()) return;
  const QSignalBlocker blocker(picture);
  picture->setPixmap(QPixmap::fromImage(image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}
