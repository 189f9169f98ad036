/*
 * Lets the user draw a slit or type its centre, size and angle, and returns the five numbers on
 * Confirm. The boxes themselves hold the slit, with TypedSlit reading them and ShowSlit filling
 * them. The flag placed records whether there is a slit at all, since boxes full of zeros cannot
 * tell. It is set by a valid Apply or a non-empty incoming slit and cleared by an empty one.
 */
#include "vyx/dialogs/vyxSlitDialog.hpp"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

namespace {
// The order is shared by boxes, the captions and the map keys. The code also relies on positions 2
// and 3 being width and height and 4 being the angle, so a change here must be made in all those
// places.
const char* const kSlitNames[5] = {"x", "y", "width", "height", "angle"};
}  // namespace

VyxSlitDialog::VyxSlitDialog(QWidget* parent)
    : VyxDialog(parent), boxes{nullptr, nullptr, nullptr, nullptr, nullptr}, placed(false), message(nullptr) {
  CreateDialog();
}

VyxSlitDialog::~VyxSlitDialog() = default;

QString VyxSlitDialog::GetDialogName() { return VYX_DIALOG_SLIT; }

void VyxSlitDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Slit"));
  connect(vyx_dialogs::AddButton(this, main_layout, tr("Draw slit")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_SLIT_DRAW_MODE, true); });
  auto* form = new QFormLayout;
  const QString captions[5] = {tr("Centre x:"), tr("Centre y:"), tr("Width:"), tr("Height:"), tr("Angle (°):")};
  for (int i = 0; i < 5; ++i) {
    // The angle has its own range of -360 to 360; the other four boxes share a much wider one.
    boxes[i] = i == 4 ? vyx_dialogs::MakeValueBox(this, -360, 360, 3) : vyx_dialogs::MakeValueBox(this, -1e6, 1e6, 3);
    boxes[i]->setObjectName(QString::fromLatin1(kSlitNames[i]));
    form->addRow(captions[i], boxes[i]);
  }
  main_layout->addLayout(form);
  connect(vyx_dialogs::AddButton(this, main_layout, tr("Apply")), &QPushButton::clicked, this, [this] {
    // Zero is refused as well as negative numbers, although the boxes accept both. A refused slit
    // is not sent and leaves placed unchanged.
    if (boxes[2]->value() <= 0.0 || boxes[3]->value() <= 0.0) {
      message->setText(tr("Width and height must be positive."));
      return;
    }
    message->clear();
    placed = true;
    Send(this, VYX_DIALOG_PARAM_SLIT_VALUES, TypedSlit());
  });
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, true, true, true);
}

QVariantMap VyxSlitDialog::TypedSlit() const {
  QVariantMap slit;
  for (int i = 0; i < 5; ++i) slit.insert(QString::fromLatin1(kSlitNames[i]), boxes[i]->value());
  return slit;
}

void VyxSlitDialog::ShowSlit(const QVariantMap& slit) {
  // An empty map means no slit. Its missing entries convert to 0.0, so all five boxes go to zero
  // and Confirm is refused until a slit is placed again.
  placed = !slit.isEmpty();
  for (int i = 0; i < 5; ++i) boxes[i]->setValue(slit.value(QString::fromLatin1(kSlitNames[i])).toDouble());
}

void VyxSlitDialog::ConfirmPressed() {
  // The boxes are read at this moment, so the result contains what they show now, including edits
  // made since the last Apply.
  if (vyx_dialogs::SendResult(this, placed, message, tr("Place a slit first."), VYX_DIALOG_PARAM_SLIT_RETURN_VALUES,
                              TypedSlit())) {
    VyxDialog::ConfirmPressed();
  }
}

void VyxSlitDialog::CancelPressed() {
  // Tells the receiver that the slit tool is finished before the base class handles the cancel.
  Send(this, VYX_DIALOG_PARAM_SLIT_CLOSED, true);
  VyxDialog::CancelPressed();
}

void VyxSlitDialog::SetChangedParameter(QString key, QVariant value) {
  // Initial and later values are treated alike. Nothing is connected to the boxes' change signals,
  // so filling them sends nothing and no blocker is needed.
  if (key == VYX_DIALOG_PARAM_SLIT_VALUES || key == VYX_DIALOG_PARAM_SLIT_INITIAL_VALUES) {
    message->clear();
    ShowSlit(vyx_dialogs::NamedValues(value, {"x", "y", "width", "height", "angle"}));
  }
}
