/*
 * Lets the user choose a cut type or enter a low and a high cut. A click on a type is sent at
 * once, while the two numbers are handed over together when Apply is pressed. Incoming values and
 * types have separate keys in SetChangedParameter, so new numbers do not move the type buttons.
 */
#include "vyx/dialogs/vyxCutValuesDialog.hpp"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

namespace {

// The image handling's names of the cut types, by button id.
const char* const kCutTypes[3] = {"AUTO", "MINMAX", "USERDEFINED"};

// The button id of a cut type given by name or number; -1 when unknown.
int CutTypeId(const QVariant& value) {
  bool numeric = false;
  const int id = value.toInt(&numeric);
  // Numbers, also as text, are button ids: 1 means MINMAX, 3 is unknown.
  if (numeric) return id >= 0 && id <= 2 ? id : -1;
  for (int i = 0; i < 3; ++i) {
    // The whole name must match apart from case: "minmax" gives 1, "min" gives -1.
    if (value.toString().compare(QString::fromLatin1(kCutTypes[i]), Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

}  // namespace

VyxCutValuesDialog::VyxCutValuesDialog(QWidget* parent)
    : VyxDialog(parent), type_group(nullptr), low_box(nullptr), high_box(nullptr), message(nullptr) {
  CreateDialog();
}

VyxCutValuesDialog::~VyxCutValuesDialog() = default;

QString VyxCutValuesDialog::GetDialogName() { return VYX_DIALOG_CUTVALUES; }

void VyxCutValuesDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Cut Values"));
  auto* types = new QHBoxLayout;
  type_group = new QButtonGroup(this);
  const QString captions[] = {tr("Auto"), tr("Min/Max"), tr("User")};
  for (int id = 0; id < 3; ++id) {
    auto* button = new QRadioButton(captions[id], this);
    type_group->addButton(button, id);
    types->addWidget(button);
  }
  main_layout->addLayout(types);
  connect(type_group, &QButtonGroup::idClicked, this,
          [this](int id) { Send(this, VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, QString::fromLatin1(kCutTypes[id])); });

  auto* form = new QFormLayout;
  low_box = vyx_dialogs::MakeValueBox(this);
  high_box = vyx_dialogs::MakeValueBox(this);
  form->addRow(tr("Low:"), low_box);
  form->addRow(tr("High:"), high_box);
  main_layout->addLayout(form);
  connect(vyx_dialogs::AddButton(this, main_layout, tr("Apply")), &QPushButton::clicked, this,
          [this] { ApplyPressed(); });
  // The boxes must exist by now, as their pointers are passed on. The Apply handler above reads
  // message only when pressed, so it can be connected earlier.
  message = vyx_dialogs::AddRefusalLine(this, main_layout, {low_box, high_box});
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

void VyxCutValuesDialog::ApplyPressed() {
  vyx_dialogs::SendCutPair(this, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, low_box, high_box, message);
}

void VyxCutValuesDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_CURRENT_CUT_VALUES) {
    vyx_dialogs::ShowCutPair(value, low_box, high_box);
  } else if (key == VYX_DIALOG_PARAM_CURRENT_CUT_TYPE) {
    QAbstractButton* button = type_group->button(CutTypeId(value));
    // An unknown type gives -1, which has no button, and the current choice stays.
    if (button != nullptr) {
      // Keeps the group from signalling a choice that came from outside.
      const QSignalBlocker blocker(type_group);
      button->setChecked(true);
    }
  }
}
