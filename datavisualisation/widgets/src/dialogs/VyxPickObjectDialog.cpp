/*
 * Lets the user choose between picking an object and reading the cursor position, and shows the
 * measured values beside a magnified cut-out. User actions leave through Send as key and value
 * pairs, while incoming pairs arrive in SetChangedParameter and update the widgets. The last pick
 * is kept in current, which Confirm returns and which must be non-empty for that. Updates of the
 * Pick button and the box size from outside run with signals blocked, so that they are not sent
 * back as if the user had made them.
 */
#include "vyx/dialogs/vyxPickObjectDialog.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/widgets/vyxWidget.hpp"

using vyx_dialogs::Send;

VyxPickObjectDialog::VyxPickObjectDialog(QWidget* parent)
    : VyxDialog(parent),
      mode_group(nullptr),
      pick_button(nullptr),
      box_size(nullptr),
      magnify_factor(nullptr),
      samples(nullptr),
      magnified(nullptr),
      message(nullptr) {
  // The pointers above are null until this call assigns them. Called from a constructor, it runs
  // this class's CreateDialog even if a subclass overrides it.
  CreateDialog();
}

// Defaulted here, where ResultLines is a complete type, as the smart pointer in results needs that
// to delete it.
VyxPickObjectDialog::~VyxPickObjectDialog() = default;

QString VyxPickObjectDialog::GetDialogName() { return VYX_DIALOG_PICKOBJECT; }

void VyxPickObjectDialog::CreateDialog() {
  // Must run before main_layout is used: this class adds to that layout but does not create it.
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Pick Object"));
  auto* modes = new QHBoxLayout;
  mode_group = new QButtonGroup(this);
  auto* object = new QRadioButton(tr("Object"), this);
  auto* cursor = new QRadioButton(tr("Cursor"), this);
  // The button ids are the active PickMode values, so checkedId() and button(id) translate
  // directly between radio buttons and modes.
  mode_group->addButton(object, OBJECT_PICK);
  mode_group->addButton(cursor, CURSOR_PICK);
  // Checked before the signals are connected, so the initial choice sends nothing.
  object->setChecked(true);
  modes->addWidget(object);
  modes->addWidget(cursor);
  pick_button = vyx_dialogs::AddButton(this, modes, tr("Pick"));
  pick_button->setCheckable(true);
  main_layout->addLayout(modes);
  // The mode depends on both the radio buttons and the Pick button, so both signals share this
  // lambda and it reads the two states afresh. With Cursor selected and Pick released, for
  // example, it sends CURSOR_INACTIVE_PICK.
  auto send_mode = [this] {
    const bool object_mode = mode_group->checkedId() != CURSOR_PICK;
    const bool active = pick_button->isChecked();
    const PickMode mode =
        object_mode ? (active ? OBJECT_PICK : OBJECT_INACTIVE_PICK) : (active ? CURSOR_PICK : CURSOR_INACTIVE_PICK);
    Send(this, VYX_DIALOG_PARAM_PICK_MODE, static_cast<int>(mode));
  };
  // idClicked reports user clicks but not setChecked(), so SetChangedParameter can switch the
  // radio buttons without sending a mode.
  connect(mode_group, &QButtonGroup::idClicked, this, send_mode);
  connect(pick_button, &QPushButton::toggled, this, send_mode);

  auto* settings = new QFormLayout;
  box_size = new QSpinBox(this);
  box_size->setRange(3, 101);
  box_size->setSingleStep(2);
  box_size->setValue(15);
  // With keyboard tracking off, typing 25 reports 25 once when editing ends, not 2 and then 25.
  box_size->setKeyboardTracking(false);
  settings->addRow(tr("Box size:"), box_size);
  connect(box_size, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int size) {
    // Setting the lowest bit makes an even size odd, which gives the box a centre pixel: 16
    // becomes 17 and 15 stays 15. The upper limit 101 is odd, so the result cannot leave the
    // range.
    const int odd = size | 1;
    if (odd != size) {
      // setValue() enters this handler again with the odd size, and that inner call does the
      // sending. Returning here keeps the even size from being sent as well.
      box_size->setValue(odd);
      return;
    }
    Send(this, VYX_DIALOG_PARAM_PICK_RECTANGLESIZE, size);
  });
  magnify_factor = new QComboBox(this);
  magnify_factor->addItems({"2", "4", "8"});
  magnify_factor->setCurrentIndex(1);
  settings->addRow(tr("Magnification:"), magnify_factor);
  // activated fires for a choice by the user and not for setCurrentIndex(). The number sent is
  // parsed from the item text, so the items must stay plain integers.
  connect(magnify_factor, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    Send(this, VYX_DIALOG_PARAM_PICK_MAGNIFY_FACTOR, magnify_factor->itemText(index).toInt());
  });
  samples = new QSpinBox(this);
  samples->setRange(1, 100);
  samples->setKeyboardTracking(false);
  settings->addRow(tr("Samples:"), samples);
  connect(samples, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int count) { Send(this, VYX_DIALOG_PARAM_PICK_NUMBER_SAMPLES, count); });
  main_layout->addLayout(settings);

  auto* body = new QHBoxLayout;
  magnified = new QLabel(this);
  magnified->setFixedSize(160, 160);
  magnified->setAlignment(Qt::AlignCenter);
  magnified->setStyleSheet(QStringLiteral("background: black"));
  body->addWidget(magnified);
  auto* form = new QFormLayout;
  results = std::make_unique<vyx_dialogs::ResultLines>(this, form,
                                                       vyx_dialogs::Captions{{"x", tr("Centre x")},
                                                                             {"y", tr("Centre y")},
                                                                             {"fwhm_x", tr("FWHM major")},
                                                                             {"fwhm_y", tr("FWHM minor")},
                                                                             {"background", tr("Background")},
                                                                             {"peak", tr("Peak")},
                                                                             {"angle", tr("Major axis angle")},
                                                                             {"sigma_x", tr("Gauss sigma x")},
                                                                             {"sigma_y", tr("Gauss sigma y")},
                                                                             {"value", tr("Value")}});
  body->addLayout(form);
  main_layout->addLayout(body);
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, true, true, true);
}

void VyxPickObjectDialog::ConfirmPressed() {
  // The base handler runs only if SendResult returns true, so without a pick the dialog does not
  // go on to confirm.
  if (vyx_dialogs::SendResult(this, !current.isEmpty(), message, tr("Pick an object first."),
                              VYX_DIALOG_PARAM_PICK_RETURN_VALUES, current)) {
    VyxDialog::ConfirmPressed();
  }
}

void VyxPickObjectDialog::CancelPressed() {
  // The cancellation is sent before the base class does its own handling.
  Send(this, VYX_DIALOG_PARAM_PICK_CANCELLED, true);
  VyxDialog::CancelPressed();
}

void VyxPickObjectDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_PICK_RETURN_VALUES) {
    current = vyx_dialogs::NamedValues(value, {"x", "y", "fwhm_x", "fwhm_y", "background", "peak"});
    // No value: nothing picked yet.
    message->setText(current.isEmpty() && value.isValid() ? tr("No object found there.") : QString());
    results->Show(current);
    if (!value.isValid()) magnified->clear();
  } else if (key == VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE) {
    const QImage image = value.value<QImage>();
    // Scaling keeps the proportions within the 160 by 160 label, so an 80 by 40 image becomes 160
    // by 80 and the black background fills the rest. A null image clears the label.
    magnified->setPixmap(image.isNull() ? QPixmap()
                                        : QPixmap::fromImage(image.scaled(magnified->size(), Qt::KeepAspectRatio)));
  } else if (key == VYX_DIALOG_PARAM_PICK_MODE) {
    // The mode may arrive as the enum or as a plain integer.
    const int mode = value.canConvert<PickMode>() ? static_cast<int>(value.value<PickMode>()) : value.toInt();
    // The inactive modes have no radio button of their own, so each is mapped to its active
    // partner to find the button to select.
    const int kind = mode == OBJECT_INACTIVE_PICK ? OBJECT_PICK : mode == CURSOR_INACTIVE_PICK ? CURSOR_PICK : mode;
    QAbstractButton* button = mode_group->button(kind);
    // An id that is not in the group gives a null button, and the radio selection then stays as it
    // was.
    if (button != nullptr) button->setChecked(true);
    // Without the blocker, setChecked() would emit toggled and send_mode would send the mode
    // straight back.
    const QSignalBlocker blocker(pick_button);
    pick_button->setChecked(mode == OBJECT_PICK || mode == CURSOR_PICK);
  } else if (key == VYX_DIALOG_PARAM_PICK_ACTIVATED) {
    const QSignalBlocker blocker(pick_button);
    pick_button->setChecked(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_PICK_RECTANGLESIZE) {
    const QSignalBlocker blocker(box_size);
    box_size->setValue(value.toInt());
  } else if (key == VYX_DIALOG_PARAM_PICK_CLOSED) {
    hide();
  }
}
