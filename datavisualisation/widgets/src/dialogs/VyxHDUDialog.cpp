/*
 * Lists the HDUs of a FITS file and asks for one of them, or all together, to be loaded. The rows
 * come either from reading the file here (ListFile) or from outside through SetChangedParameter.
 * The flag own_listing records that the table was filled from the file, and it keeps plainer data
 * arriving later from replacing it. A file chosen by the user is announced with Send, but one
 * named from outside is only listed.
 */
#include "vyx/dialogs/vyxHDUDialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/DialogParts.h"
#include "dialogs/DialogPayloads.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::AddButton;
using vyx_dialogs::Send;

VyxHDUDialog::VyxHDUDialog(QWidget* parent)
    : VyxDialog(parent), file_edit(nullptr), table(nullptr), own_listing(false), message(nullptr) {
  CreateDialog();
}

VyxHDUDialog::~VyxHDUDialog() = default;

QString VyxHDUDialog::GetDialogName() { return VYX_DIALOG_HDU; }

void VyxHDUDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("HDUs"));
  auto* file_row = new QHBoxLayout;
  file_edit = new QLineEdit(this);
  file_edit->setPlaceholderText(tr("FITS file"));
  file_row->addWidget(file_edit, 1);
  connect(AddButton(this, file_row, tr("Browse…")), &QPushButton::clicked, this, [this] {
    const QString file =
        QFileDialog::getOpenFileName(this, tr("FITS file"), QDir::homePath(), tr("FITS files (*.fits *.fit *.fts)"));
    if (!file.isEmpty()) ChooseFile(file);
  });
  connect(AddButton(this, file_row, tr("List")), &QPushButton::clicked, this,
          [this] { ChooseFile(file_edit->text().trimmed()); });
  main_layout->addLayout(file_row);

  table = new QTableWidget(0, 5, this);
  table->setHorizontalHeaderLabels({tr("HDU"), tr("Type"), tr("Name"), tr("Axes"), tr("Size")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setMinimumSize(480, 180);
  main_layout->addWidget(table);

  auto* load_row = new QHBoxLayout;
  connect(AddButton(this, load_row, tr("Load selected")), &QPushButton::clicked, this, [this] {
    const int row = table->currentRow();
    // Rows created by a size message alone have no items yet, so a current row can exist without
    // an HDU number in it.
    if (row < 0 || table->item(row, 0) == nullptr) {
      message->setText(tr("Select an HDU first."));
      return;
    }
    message->clear();
    // The number comes from the first cell and not from the row index, as a described row may
    // carry any HDU number.
    Send(this, VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE, table->item(row, 0)->text().toInt());
  });
  connect(AddButton(this, load_row, tr("Load all as one")), &QPushButton::clicked, this, [this] {
    if (table->rowCount() == 0) {
      message->setText(tr("List a file first."));
      return;
    }
    message->clear();
    Send(this, VYX_DIALOG_PARAM_HDU_ALL_AS_ONE, file_edit->text().trimmed());
  });
  main_layout->addLayout(load_row);
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

// The route for the user's choices: the file is announced only after it could be listed.
// SetChangedParameter calls ListFile directly, so a file name from outside is not sent back.
void VyxHDUDialog::ChooseFile(const QString& file) {
  if (ListFile(file)) Send(this, VYX_DIALOG_PARAM_HDU_FILE, file);
}

// An empty payload counts as an unreadable file. The table is then emptied, the message names the
// file, and own_listing becomes false, so rows from outside are accepted again. The return value
// tells ChooseFile whether to go on.
bool VyxHDUDialog::ListFile(const QString& file) {
  file_edit->setText(file);
  const QVariantList rows = vyx_dialogs::HduListPayload(file);
  own_listing = !rows.isEmpty();
  ShowRows(rows);
  message->setText(rows.isEmpty() ? tr("'%1' cannot be read as a FITS file.").arg(file) : QString());
  return own_listing;
}

void VyxHDUDialog::ShowRows(const QVariantList& rows) {
  table->setRowCount(rows.size());
  for (int r = 0; r < rows.size(); ++r) {
    // A bare text names the HDU of its row.
    const QVariantMap hdu =
        rows[r].type() == QVariant::Map ? rows[r].toMap() : QVariantMap{{"hdu", r}, {"name", rows[r].toString()}};
    // A missing "naxis" reads as 0, so a row made from bare text shows 0 axes and "-" as its size.
    // With naxis 2, width 1024 and height 512 the size is "1024 x 512"; further axes appear only
    // in the axis count.
    const int axes = hdu.value(QStringLiteral("naxis")).toInt();
    const QString size = axes == 0 ? QStringLiteral("-")
                                   : QStringLiteral("%1 x %2")
                                         .arg(hdu.value(QStringLiteral("width")).toInt())
                                         .arg(hdu.value(QStringLiteral("height")).toInt());
    const QString texts[5] = {hdu.value(QStringLiteral("hdu")).toString(), hdu.value(QStringLiteral("type")).toString(),
                              hdu.value(QStringLiteral("name")).toString(), QString::number(axes), size};
    for (int c = 0; c < 5; ++c) table->setItem(r, c, new QTableWidgetItem(texts[c]));
  }
  // Selecting the first row gives "Load selected" something to work on at once.
  if (!rows.isEmpty()) table->selectRow(0);
}

void VyxHDUDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_HDU_FILE) {
    if (!value.toString().isEmpty()) ListFile(value.toString());
  } else if (key == VYX_DIALOG_PARAM_HDU_TABLE_SIZE) {
    // A bare row count would cut or pad a listing read from the file, so it only applies when
    // there is none.
    if (!own_listing) table->setRowCount(std::max(0, value.toInt()));
  } else if (key == VYX_DIALOG_PARAM_HDU_TABLE_DATA) {
    // A listing made here from the file itself has more to say than bare texts.
    const QVariantList rows = value.toList();
    // The first row decides for the whole list. Described rows (maps) replace any listing, while
    // bare texts fill the table only if own_listing is false.
    const bool described = !rows.isEmpty() && rows.front().type() == QVariant::Map;
    if (described || !own_listing) ShowRows(rows);
  }
}
