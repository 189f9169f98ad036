/*
 * Displays a magnified image delivered from outside and lets the user pick the factor. Nothing is
 * scaled here: a new factor is only sent, and the picture changes when an image arrives through
 * SetChangedParameter.
 */
#include "vyx/dialogs/vyxMagnificationDialog.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

VyxMagnificationDialog::VyxMagnificationDialog(QWidget* parent) : VyxDialog(parent), factor(nullptr), picture(nullptr) {
  CreateDialog();
}

VyxMagnificationDialog::~VyxMagnificationDialog() = default;

QString VyxMagnificationDialog::GetDialogName() { return VYX_DIALOG_MAGNIFICATION; }

void VyxMagnificationDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Magnification"));
  picture = new QLabel(this);
  // The fixed side keeps the dialog from changing size with the image; a smaller image sits
  // centred on the black background.
  picture->setFixedSize(vyx_dialogs::kLargeMagnifierSide, vyx_dialogs::kLargeMagnifierSide);
  picture->setAlignment(Qt::AlignCenter);
  picture->setStyleSheet(QStringLiteral("background: black"));
  main_layout->addWidget(picture);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Factor:"), this));
  factor = new QComboBox(this);
  factor->addItems({"2", "4", "8"});
  factor->setCurrentIndex(2);
  row->addWidget(factor);
  row->addStretch(1);
  main_layout->addLayout(row);
  // activated is raised by user choices only, so the preset 8 (index 2) is not sent.
  connect(factor, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    vyx_dialogs::Send(this, VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR, factor->itemText(index).toInt());
  });
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

void VyxMagnificationDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE) {
    const QImage image = value.value<QImage>();
    // A value that holds no image gives a null QImage, which clears the picture.
    picture->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  } else if (key == VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR) {
    const QSignalBlocker blocker(factor);
    const int index = factor->findText(QString::number(value.toInt()));
    // A factor that is not offered, such as 3, is not found and leaves the box as it is.
    if (index >= 0) factor->setCurrentIndex(index);
  }
}
