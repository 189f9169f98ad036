/*
 * Shows the end points, offsets and length of a measured line and hands them back when the dialog
 * is confirmed. Values arrive through SetChangedParameter, which rebuilds the map current and
 * passes it to the result lines. ConfirmPressed later sends that same map, so the returned values
 * are the ones last passed for display. Drawing and cancelling only send notices.
 */
#include "vyx/dialogs/vyxDistanceDialog.hpp"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

VyxDistanceDialog::VyxDistanceDialog(QWidget* parent) : VyxDialog(parent), message(nullptr) { CreateDialog(); }

VyxDistanceDialog::~VyxDistanceDialog() = default;

QString VyxDistanceDialog::GetDialogName() { return VYX_DIALOG_DISTANCE; }

void VyxDistanceDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Distance"));
  connect(vyx_dialogs::AddButton(this, main_layout, tr("Draw line")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE, true); });
  auto* form = new QFormLayout;
  // The short names are the keys looked up in the map given to Show, so a key renamed here must
  // also change where current is filled.
  results = std::make_unique<vyx_dialogs::ResultLines>(this, form,
                                                       vyx_dialogs::Captions{{"x1", tr("Start x")},
                                                                             {"y1", tr("Start y")},
                                                                             {"x2", tr("End x")},
                                                                             {"y2", tr("End y")},
                                                                             {"dx", tr("Offset x (pixels)")},
                                                                             {"dy", tr("Offset y (pixels)")},
                                                                             {"pixels", tr("Distance (pixels)")},
                                                                             {"dx_deg", tr("Offset x (degrees)")},
                                                                             {"dy_deg", tr("Offset y (degrees)")},
                                                                             {"degrees", tr("Distance (degrees)")}});
  main_layout->addLayout(form);
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, true, true, true);
}

void VyxDistanceDialog::ConfirmPressed() {
  // A measurement counts as present once current holds "pixels". The base class confirms only if
  // SendResult returns true.
  if (vyx_dialogs::SendResult(this, current.contains(QStringLiteral("pixels")), message, tr("Draw a line first."),
                              VYX_DIALOG_PARAM_DISTANCE_RETURN_VALUES, current)) {
    VyxDialog::ConfirmPressed();
  }
}

void VyxDistanceDialog::CancelPressed() {
  Send(this, VYX_DIALOG_PARAM_DISTANCE_CLOSED, true);
  VyxDialog::CancelPressed();
}

void VyxDistanceDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_DISTANCE_VALUES || key == VYX_DIALOG_PARAM_DISTANCE_INITIAL_VALUES) {
    current = vyx_dialogs::NamedValues(value, {"dx", "dy", "pixels", "degrees"});
    // A negative angular distance means there is none: with degrees = -1 the entry is dropped and
    // is neither shown nor returned, while pixels stays. A missing entry reads as 0.0 and is left
    // alone.
    if (current.value(QStringLiteral("degrees"), 0.0).toDouble() < 0.0) current.remove(QStringLiteral("degrees"));
    message->clear();
    results->Show(current);
  }
}
