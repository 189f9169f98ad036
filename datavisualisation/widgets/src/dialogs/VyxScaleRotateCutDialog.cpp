/*
 * Controls the flips, rotation, scale and cut levels of a display. Flips, rotation and scale are
 * sent as soon as the user acts, whereas the two cut levels wait for Apply and go out as a pair.
 * The buttons do not change the rotation and scale labels themselves: those follow the values that
 * come in through SetChangedParameter. The same keys are often used in both directions, so
 * incoming changes are applied with the signals of the affected check boxes blocked.
 */
#include "vyx/dialogs/vyxScaleRotateCutDialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

using vyx_dialogs::AddButton;

VyxScaleRotateCutDialog::VyxScaleRotateCutDialog(QWidget* parent)
    : VyxDialog(parent),
      flip_horizontal(nullptr),
      flip_vertical(nullptr),
      rotation_label(nullptr),
      scale_list(nullptr),
      scale_label(nullptr),
      auto_scale(nullptr),
      low_box(nullptr),
      high_box(nullptr),
      message(nullptr) {
  // Every widget pointer above is null until this call has built the dialog, so
  // SetChangedParameter depends on it having run.
  CreateDialog();
}

VyxScaleRotateCutDialog::~VyxScaleRotateCutDialog() = default;

QString VyxScaleRotateCutDialog::GetDialogName() { return VYX_DIALOG_SCALEROTATECUT; }

void VyxScaleRotateCutDialog::CreateDialog() {
  // The base call has to precede the addWidget() calls on main_layout below.
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Scale, Rotate and Cut"));

  auto* orientation = new QGroupBox(tr("Orientation"), this);
  auto* orientation_layout = new QHBoxLayout(orientation);
  flip_horizontal = new QCheckBox(tr("Flip horizontal"), orientation);
  flip_vertical = new QCheckBox(tr("Flip vertical"), orientation);
  orientation_layout->addWidget(flip_horizontal);
  orientation_layout->addWidget(flip_vertical);
  // toggled also fires when setChecked() changes the state from code, which is why
  // SetChangedParameter blocks this box and the other two check boxes.
  connect(flip_horizontal, &QCheckBox::toggled, this,
          [this](bool on) { Send(this, VYX_DIALOG_PARAM_FLIP_HORIZONTAL, on); });
  connect(flip_vertical, &QCheckBox::toggled, this,
          [this](bool on) { Send(this, VYX_DIALOG_PARAM_FLIP_VERTICAL, on); });
  // The buttons send a step of -90 or 90 degrees, not the resulting angle.
  connect(AddButton(orientation, orientation_layout, tr("Rotate -90°")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, -90); });
  connect(AddButton(orientation, orientation_layout, tr("Rotate +90°")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, 90); });
  rotation_label = new QLabel(QStringLiteral("0°"), orientation);
  rotation_label->setObjectName(QStringLiteral("rotation"));
  orientation_layout->addWidget(rotation_label);
  main_layout->addWidget(orientation);

  auto* scale = new QGroupBox(tr("Scale"), this);
  auto* scale_layout = new QHBoxLayout(scale);
  // For the decrement, increment and default buttons the value true is a mere trigger; the new
  // scale is not worked out here.
  connect(AddButton(scale, scale_layout, QStringLiteral("-")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_DECREMENT_SCALE, true); });
  connect(AddButton(scale, scale_layout, QStringLiteral("+")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_INCREMENT_SCALE, true); });
  connect(AddButton(scale, scale_layout, tr("Default")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_DEFAULT_SCALE, true); });
  scale_list = new QComboBox(scale);
  scale_layout->addWidget(scale_list);
  // Sends the item's text rather than its index, so the receiver need not know the order of the
  // list. Filling the list or selecting an entry from code does not emit activated.
  connect(scale_list, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { Send(this, VYX_DIALOG_PARAM_NEW_SCALE, scale_list->itemText(index)); });
  scale_label = new QLabel(scale);
  scale_label->setObjectName(QStringLiteral("scale"));
  scale_layout->addWidget(scale_label);
  auto_scale = new QCheckBox(tr("Auto"), scale);
  scale_layout->addWidget(auto_scale);
  connect(auto_scale, &QCheckBox::toggled, this, [this](bool on) { Send(this, VYX_DIALOG_PARAM_AUTO_SCALE, on); });
  main_layout->addWidget(scale);

  auto* cuts = new QGroupBox(tr("Cut levels"), this);
  auto* cuts_layout = new QHBoxLayout(cuts);
  low_box = vyx_dialogs::MakeValueBox(cuts);
  high_box = vyx_dialogs::MakeValueBox(cuts);
  cuts_layout->addWidget(new QLabel(tr("Low:"), cuts));
  cuts_layout->addWidget(low_box);
  cuts_layout->addWidget(new QLabel(tr("High:"), cuts));
  cuts_layout->addWidget(high_box);
  // The lambda captures this and reads message when clicked. That matters because message is still
  // null at this point and is set a few lines further down.
  connect(AddButton(cuts, cuts_layout, tr("Apply")), &QPushButton::clicked, this,
          [this] { vyx_dialogs::SendCutPair(this, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, low_box, high_box, message); });
  main_layout->addWidget(cuts);
  message = vyx_dialogs::AddRefusalLine(this, main_layout, {low_box, high_box});
  AddDefaultButtonsToLayout(main_layout, true, true, true);
}

void VyxScaleRotateCutDialog::SetChangedParameter(QString key, QVariant value) {
  // The blockers last until the function returns and so cover every branch, including the early
  // return. Without them a flip state from outside would be sent out again by the toggled
  // handlers.
  const QSignalBlocker block_h(flip_horizontal);
  const QSignalBlocker block_v(flip_vertical);
  const QSignalBlocker block_auto(auto_scale);
  if (key == VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ) {
    const QVariantList states = value.toList();
    // Both states are needed; a list of any other length changes neither box.
    if (states.size() != 2) return;
    // The vertical state comes first in the list, so {true, false} checks Flip vertical and clears
    // Flip horizontal.
    flip_vertical->setChecked(states[0].toBool());
    flip_horizontal->setChecked(states[1].toBool());
  } else if (key == VYX_DIALOG_PARAM_FLIP_HORIZONTAL) {
    flip_horizontal->setChecked(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_FLIP_VERTICAL) {
    flip_vertical->setChecked(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_ROTATE_BY_ANGLE) {
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder to bring the angle into 0 to 359. For example, -90 becomes 270, 450 becomes 90 and
    // -360 becomes 0. The label shows the received value and does not add up steps.
    rotation_label->setText(QString::number(((value.toInt() % 360) + 360) % 360) + QStringLiteral("°"));
  } else if (key == VYX_DIALOG_PARAM_SCALE_LIST) {
    const QSignalBlocker block_list(scale_list);
    // The old entries are dropped first, so the list holds just the scales of the latest message.
    scale_list->clear();
    scale_list->addItems(vyx_dialogs::ToTexts(value));
  } else if (key == VYX_DIALOG_PARAM_NEW_SCALE) {
    scale_label->setText(value.toString());
    const QSignalBlocker block_list(scale_list);
    const int index = scale_list->findText(value.toString());
    // findText() returns -1 for a scale that is not in the list. The label still shows such a
    // scale, while the list keeps its previous selection.
    if (index >= 0) scale_list->setCurrentIndex(index);
  } else if (key == VYX_DIALOG_PARAM_AUTO_SCALE) {
    auto_scale->setChecked(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_CURRENT_CUT_VALUES) {
    vyx_dialogs::ShowCutPair(value, low_box, high_box);
  }
}
