/*
 * Chooses which drawn elements are visible: by kind with check boxes, by tag, or by ticking single
 * ids. Kind boxes send their change at once, while the tag and the id list wait for their buttons.
 * SetChangedParameter refreshes the id list and the boxes from outside, using kind_boxes to find
 * the box that belongs to a key.
 */
#include "vyx/dialogs/vyxGraphicsControlDialog.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::AddButton;
using vyx_dialogs::Send;

VyxGraphicsControlDialog::VyxGraphicsControlDialog(QWidget* parent)
    : VyxDialog(parent), tag_edit(nullptr), ids(nullptr) {
  CreateDialog();
}

VyxGraphicsControlDialog::~VyxGraphicsControlDialog() = default;

QString VyxGraphicsControlDialog::GetDialogName() { return VYX_DIALOG_GRAPHICSCONTROL; }

void VyxGraphicsControlDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Graphics Control"));
  auto* kinds = new QGridLayout;
  const std::pair<const QString*, QString> entries[] = {{&VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS, tr("All elements")},
                                                        {&VYX_DIALOG_PARAM_SHOW_LINES, tr("Lines")},
                                                        {&VYX_DIALOG_PARAM_SHOW_RECTANGLES, tr("Rectangles")},
                                                        {&VYX_DIALOG_PARAM_SHOW_CROSSES, tr("Crosses")},
                                                        {&VYX_DIALOG_PARAM_SHOW_TEXT, tr("Texts")},
                                                        {&VYX_DIALOG_PARAM_SHOW_ELLIPSES, tr("Ellipses")}};
  int index = 0;
  for (const auto& entry : entries) {
    auto* box = new QCheckBox(entry.second, this);
    box->setChecked(true);
    kinds->addWidget(box, index / 3, index % 3);
    ++index;
    // A copy of the key for the handler, which outlives this loop and the entries array.
    const QString key = *entry.first;
    kind_boxes.insert(key, box);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
      if (key == VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS) {
        // The box for all elements sets the whole group, itself included, with signals blocked.
        // One click therefore sends a single message under its own key and not one more for each
        // kind.
        for (QCheckBox* kind : kind_boxes) {
          const QSignalBlocker blocker(kind);
          kind->setChecked(on);
        }
      }
      Send(this, key, on);
    });
  }
  main_layout->addLayout(kinds);

  auto* tag_row = new QHBoxLayout;
  tag_row->addWidget(new QLabel(tr("Tag:"), this));
  tag_edit = new QLineEdit(this);
  tag_row->addWidget(tag_edit, 1);
  connect(AddButton(this, tag_row, tr("Show only tag")), &QPushButton::clicked, this, [this] {
    const QString tag = tag_edit->text().trimmed();
    // A blank tag sends nothing.
    if (!tag.isEmpty()) Send(this, VYX_DIALOG_PARAM_SHOW_TAG, tag);
  });
  main_layout->addLayout(tag_row);

  ids = new QListWidget(this);
  ids->setMinimumHeight(120);
  main_layout->addWidget(ids);
  // Sends the checked ids as one comma-separated text: with 3, 7 and 9 listed and 7 unticked, it
  // is "3,9".
  connect(AddButton(this, main_layout, tr("Show only checked")), &QPushButton::clicked, this, [this] {
    QStringList shown;
    for (int row = 0; row < ids->count(); ++row) {
      if (ids->item(row)->checkState() == Qt::Checked) shown.append(ids->item(row)->text());
    }
    Send(this, VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST, shown.join(QLatin1Char(',')));
  });
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

void VyxGraphicsControlDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST) {
    // Every id, checked when its element is shown; a plain list: all shown.
    const QVariantMap listed = value.toMap();
    // A value that is not a map converts to an empty map, which marks the plain list form; that
    // list then serves as both the ids and the shown ones. A map with ids 1, 2, 3 and shown 1, 3
    // leaves only 2 unchecked.
    const QStringList every = vyx_dialogs::ToTexts(listed.isEmpty() ? value : listed.value(QStringLiteral("ids")));
    const QStringList shown = listed.isEmpty() ? every : vyx_dialogs::ToTexts(listed.value(QStringLiteral("shown")));
    ids->clear();
    for (const QString& id : every) {
      // Constructing the item with the list as parent also appends it, and the list owns it from
      // then on; clear() above deleted the earlier items.
      auto* item = new QListWidgetItem(id, ids);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(shown.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
  } else if (kind_boxes.contains(key)) {
    QCheckBox* box = kind_boxes.value(key);
    // Without the blocker the toggled handler would send the value back and, for the all-elements
    // key, also overwrite the other boxes.
    const QSignalBlocker blocker(box);
    box->setChecked(value.toBool());
  }
}
