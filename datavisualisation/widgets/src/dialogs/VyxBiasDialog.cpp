/*
 * Lets the user fill, apply, display and clear a fixed set of bias slots. The buttons send
 * requests under a parameter key; what the list shows comes back through SetChangedParameter,
 * which stores the slot names and the applied slot and has the list rebuilt. The message line
 * remembers which slot it reported as filled, so that it can be withdrawn when that slot becomes
 * empty. Slots count from 0 in the code and in requests, and from 1 on screen.
 */
#include "vyx/dialogs/vyxBiasDialog.hpp"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::AddButton;
using vyx_dialogs::Send;

VyxBiasDialog::VyxBiasDialog(QWidget* parent)
    : VyxDialog(parent),
      slot_list(nullptr),
      applied_slot(-1),
      name_edit(nullptr),
      file_edit(nullptr),
      enable_box(nullptr),
      message(nullptr),
      subtraction(nullptr),
      reported_slot(-1) {
  // The names must exist before CreateDialog runs, because ShowSlots reads an entry for each slot.
  for (int slot = 0; slot < kSlots; ++slot) slot_names.append(QString());
  CreateDialog();
}

VyxBiasDialog::~VyxBiasDialog() = default;

QString VyxBiasDialog::GetDialogName() { return VYX_DIALOG_BIAS; }

void VyxBiasDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Bias"));
  slot_list = new QListWidget(this);
  slot_list->setMinimumHeight(110);
  main_layout->addWidget(slot_list);
  ShowSlots();
  slot_list->setCurrentRow(0);

  auto* form = new QFormLayout;
  name_edit = new QLineEdit(this);
  name_edit->setPlaceholderText(tr("slot name (optional)"));
  form->addRow(tr("Name:"), name_edit);
  auto* file_row = new QHBoxLayout;
  file_edit = new QLineEdit(this);
  file_edit->setPlaceholderText(tr("FITS file"));
  file_row->addWidget(file_edit);
  connect(AddButton(this, file_row, tr("Browse…")), &QPushButton::clicked, this, [this] {
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Bias file"), QDir::homePath(), tr("FITS files (*.fits *.fit *.fts)"));
    // A cancelled file dialog returns an empty text, and the path entered before is kept.
    if (!file.isEmpty()) file_edit->setText(file);
  });
  form->addRow(tr("File:"), file_row);
  main_layout->addLayout(form);

  auto* actions = new QGridLayout;
  auto* store_row = new QHBoxLayout;
  auto* use_row = new QHBoxLayout;
  auto* clear_row = new QHBoxLayout;
  actions->addLayout(store_row, 0, 0);
  actions->addLayout(use_row, 1, 0);
  actions->addLayout(clear_row, 2, 0);
  main_layout->addLayout(actions);
  connect(AddButton(this, store_row, tr("Store current image")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE, name_edit->text().trimmed()); });
  connect(AddButton(this, store_row, tr("Load file")), &QPushButton::clicked, this, [this] {
    const QString file = file_edit->text().trimmed();
    if (file.isEmpty()) {
      message->setText(tr("Choose a file first."));
      return;
    }
    message->clear();
    Send(this, VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC, file);
  });
  connect(AddButton(this, use_row, tr("Apply")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_BIAS_APPLY_BIAS, SelectedSlot()); });
  connect(AddButton(this, use_row, tr("Display")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED, SelectedSlot()); });
  enable_box = new QCheckBox(tr("Subtract bias"), this);
  use_row->addWidget(enable_box);
  // toggled also fires when the box is set from code, which is why SetChangedParameter blocks its
  // signals.
  connect(enable_box, &QCheckBox::toggled, this,
          [this](bool on) { Send(this, VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS, on); });
  connect(AddButton(this, clear_row, tr("Clear")), &QPushButton::clicked, this, [this] {
    const int slot = SelectedSlot();
    Send(this, VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED, slot);
    // Success is read from slot_names, which this handler does not change itself. The message
    // appears only if the slot has no name once Send returns; while it still has one, nothing is
    // reported.
    if (slot_names.value(slot).isEmpty()) ReportMessage(tr("Slot %1 cleared.").arg(slot + 1), -1);
  });
  connect(AddButton(this, clear_row, tr("Clear all")), &QPushButton::clicked, this, [this] {
    Send(this, VYX_DIALOG_PARAM_BIAS_CLEAR_ALL, true);
    if (slot_names.join(QString()).isEmpty()) ReportMessage(tr("All slots cleared."), -1);
  });
  message = new QLabel(this);
  main_layout->addWidget(message);
  subtraction = new QLabel(this);
  subtraction->setObjectName(QStringLiteral("subtraction"));
  subtraction->setWordWrap(true);
  main_layout->addWidget(subtraction);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

// filled_slot is the slot the text says was filled, or -1 for any other text.
void VyxBiasDialog::ReportMessage(const QString& text, int filled_slot) {
  message->setText(text);
  reported_slot = filled_slot;
}

// currentRow is -1 when nothing is selected; slot 0 is used then.
int VyxBiasDialog::SelectedSlot() const { return std::max(0, slot_list->currentRow()); }

void VyxBiasDialog::ShowSlots() {
  // Rebuilding the list loses the selection, so the row is saved and set again. On the first call
  // it is -1, and CreateDialog selects row 0 itself.
  const int selected = slot_list->currentRow();
  slot_list->clear();
  for (int slot = 0; slot < kSlots; ++slot) {
    QString text =
        QStringLiteral("%1: %2").arg(slot + 1).arg(slot_names[slot].isEmpty() ? tr("(empty)") : slot_names[slot]);
    if (slot == applied_slot) text += tr("  [applied]");
    slot_list->addItem(text);
  }
  if (selected >= 0) slot_list->setCurrentRow(selected);
}

void VyxBiasDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES) {
    const QStringList names = vyx_dialogs::ToTexts(value);
    // A shorter list empties the remaining slots, and names beyond kSlots are ignored.
    for (int slot = 0; slot < kSlots; ++slot) slot_names[slot] = slot < names.size() ? names[slot] : QString();
    ShowSlots();
    // A slot reported filled that is empty now is no longer reported.
    if (reported_slot >= 0 && slot_names[reported_slot].isEmpty()) ReportMessage(QString(), -1);
  } else if (key == VYX_DIALOG_PARAM_BIAS_CURRENT_SELECTED_SLOT) {
    if (applied_slot == value.toInt()) return;
    applied_slot = value.toInt();
    ShowSlots();
  } else if (key == VYX_DIALOG_PARAM_BIAS_APPLY_BIAS) {
    const QString reason = value.toString();
    subtraction->setText(reason.isEmpty() ? QString() : tr("Bias not subtracted: %1.").arg(reason));
  } else if (key == VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS) {
    // Without the blocker the change would go back out through toggled as a new request.
    const QSignalBlocker blocker(enable_box);
    enable_box->setChecked(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES) {
    bool numeric = false;
    const int slot = value.toInt(&numeric);
    // Anything but a valid slot number means failure. The value 2 shows "Slot 3 filled." and
    // selects that row, so that Apply and Display then act on it.
    if (numeric && slot >= 0 && slot < kSlots) {
      ReportMessage(tr("Slot %1 filled.").arg(slot + 1), slot);
      slot_list->setCurrentRow(slot);
    } else {
      ReportMessage(tr("The bias image could not be stored: no free slot, or the file cannot be read."), -1);
    }
  }
}
