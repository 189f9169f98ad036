/*
 * Asks for a data stream to be attached or detached and shows its state. Both buttons send the
 * same text line through Request, under different keys. The status label does not change on a
 * click: it follows the status that arrives in SetChangedParameter.
 */
#include "vyx/dialogs/vyxDataStreamDialog.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/widgets/vyxWidget.hpp"

VyxDataStreamDialog::VyxDataStreamDialog(QWidget* parent)
    : VyxDialog(parent), stream_edit(nullptr), status_label(nullptr), message(nullptr) {
  CreateDialog();
}

VyxDataStreamDialog::~VyxDataStreamDialog() = default;

QString VyxDataStreamDialog::GetDialogName() { return VYX_DIALOG_DATASTREAM; }

void VyxDataStreamDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Data Stream"));
  auto* form = new QFormLayout;
  stream_edit = new QLineEdit(this);
  stream_edit->setPlaceholderText(tr("broker_uri stream [remote_uri]"));
  stream_edit->setMinimumWidth(320);
  form->addRow(tr("Stream:"), stream_edit);
  status_label = new QLabel(tr("detached"), this);
  status_label->setObjectName(QStringLiteral("status"));
  form->addRow(tr("Status:"), status_label);
  main_layout->addLayout(form);
  auto* row = new QHBoxLayout;
  auto* attach = new QPushButton(tr("Attach"), this);
  auto* detach = new QPushButton(tr("Detach"), this);
  // Enter presses an auto-default button in a dialog, so ending the text line with it could send a
  // request.
  attach->setAutoDefault(false);
  detach->setAutoDefault(false);
  row->addWidget(attach);
  row->addWidget(detach);
  main_layout->addLayout(row);
  connect(attach, &QPushButton::clicked, this, [this] { Request(VYX_DIALOG_PARAM_ATTACH_DATA_STREAM); });
  connect(detach, &QPushButton::clicked, this, [this] { Request(VYX_DIALOG_PARAM_DETACH_DATA_STREAM); });
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

void VyxDataStreamDialog::Request(const QString& key) {
  // Outer blanks go and inner runs become one space, so the parts are separated by single spaces:
  // "broker   stream " is sent as "broker stream".
  const QString text = stream_edit->text().simplified();
  if (text.isEmpty()) {
    message->setText(tr("Enter the broker URI and the stream name."));
    return;
  }
  // Removes the hint left by an earlier empty try.
  message->clear();
  vyx_dialogs::Send(this, key, text);
}

void VyxDataStreamDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_NAME_DATA_STREAM) {
    stream_edit->setText(value.toString());
  } else if (key == VYX_DIALOG_PARAM_STATUS_DATA_STREAM) {
    // The status may come as the enum or as a plain number; both end as an int for the switch.
    const int status =
        value.canConvert<ConnectionStatus>() ? static_cast<int>(value.value<ConnectionStatus>()) : value.toInt();
    switch (status) {
      case CONNECTION_ATTACHED:
        status_label->setText(tr("attached"));
        break;
      case CONNECTION_RECEIVING:
        status_label->setText(tr("receiving"));
        break;
      // Any value other than the two above shows as detached.
      default:
        status_label->setText(tr("detached"));
        break;
    }
  }
}
