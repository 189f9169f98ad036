/*
 * Offers the colour maps and three scaling functions and sends a request as soon as one is picked.
 * SetChangedParameter works the opposite way: it fills the list and marks the current map and
 * scaling without sending anything back. The map list needs its signals blocked for that, while
 * the scaling buttons do not, as idClicked reports clicks only.
 */
#include "vyx/dialogs/vyxColourmapDialog.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

namespace {

// The image handling's names of the scaling functions, by button id.
const char* const kScalingNames[3] = {"LINEAR", "LOGARITHMIC", "SQUARE ROOT"};

// The scaling function of a payload: its number, or a name; -1 when unknown.
int ScalingId(const QVariant& value) {
  bool numeric = false;
  const int id = value.toInt(&numeric);
  // A text of digits counts as a number too: "1" gives 1, while 7 gives -1.
  if (numeric) return id >= 0 && id <= 2 ? id : -1;
  // Only the first letters count, so "SQUARE ROOT" and "sqrt" both give 2.
  const QString name = value.toString().toLower();
  if (name.startsWith(QStringLiteral("lin"))) return 0;
  if (name.startsWith(QStringLiteral("log"))) return 1;
  if (name.startsWith(QStringLiteral("sq"))) return 2;
  return -1;
}

}  // namespace

VyxColourmapDialog::VyxColourmapDialog(QWidget* parent) : VyxDialog(parent), maps(nullptr), scaling_group(nullptr) {
  CreateDialog();
}

VyxColourmapDialog::~VyxColourmapDialog() = default;

QString VyxColourmapDialog::GetDialogName() { return VYX_DIALOG_COLOURMAP; }

void VyxColourmapDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Colour Map"));
  maps = new QListWidget(this);
  main_layout->addWidget(maps);
  connect(maps, &QListWidget::currentTextChanged, this, [this](const QString& name) {
    // The text is empty when the list has no current item, which is no choice to send.
    if (!name.isEmpty()) Send(this, VYX_DIALOG_PARAM_COLOURMAP_NAME, name);
  });
  auto* scaling = new QHBoxLayout;
  scaling_group = new QButtonGroup(this);
  const QString captions[] = {tr("Linear"), tr("Logarithmic"), tr("Square root")};
  for (int id = 0; id < 3; ++id) {
    auto* button = new QRadioButton(captions[id], this);
    scaling_group->addButton(button, id);
    scaling->addWidget(button);
  }
  scaling_group->button(0)->setChecked(true);
  main_layout->addLayout(scaling);
  connect(scaling_group, &QButtonGroup::idClicked, this,
          [this](int id) { Send(this, VYX_DIALOG_PARAM_SCALING_FUNCTION, QString::fromLatin1(kScalingNames[id])); });
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

void VyxColourmapDialog::SelectMap(const QString& name) {
  const QSignalBlocker blocker(maps);
  // A name that is not in the list leaves the selection as it is.
  const QList<QListWidgetItem*> found = maps->findItems(name, Qt::MatchExactly);
  if (!found.isEmpty()) maps->setCurrentItem(found.first());
}

void VyxColourmapDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_COLOURMAP_LIST) {
    // Read before clear() drops the items, so the same map can be selected again in the new list.
    const QString current = maps->currentItem() != nullptr ? maps->currentItem()->text() : QString();
    {
      const QSignalBlocker blocker(maps);
      maps->clear();
      maps->addItems(vyx_dialogs::ToTexts(value));
    }
    SelectMap(current);
  } else if (key == VYX_DIALOG_PARAM_COLOURMAP_NAME) {
    SelectMap(value.toString());
  } else if (key == VYX_DIALOG_PARAM_SCALING_FUNCTION) {
    // An unknown scaling gives -1, for which the group has no button, and the choice stays.
    QAbstractButton* button = scaling_group->button(ScalingId(value));
    if (button != nullptr) button->setChecked(true);
  }
}
