/*
 * Shows table data as text cells under a summary line. The data may come in steps (size, column
 * names, rows) or as one map holding all of them, and SetChangedParameter sorts out which. The
 * widget holds a limited number of rows, so table_rows keeps the full count separately and
 * ShowSummary compares the two.
 */
#include "vyx/dialogs/vyxFITSTableDialog.hpp"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace {
// Rows the view holds at most; the summary tells how many the table has.
constexpr qlonglong kShownRows = 100000;
}  // namespace

VyxFITSTableDialog::VyxFITSTableDialog(QWidget* parent)
    : VyxDialog(parent), summary(nullptr), table(nullptr), table_rows(0) {
  CreateDialog();
}

VyxFITSTableDialog::~VyxFITSTableDialog() = default;

QString VyxFITSTableDialog::GetDialogName() { return VYX_DIALOG_FITSTABLE; }

void VyxFITSTableDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("FITS Table"));
  summary = new QLabel(tr("No table."), this);
  summary->setObjectName(QStringLiteral("summary"));
  main_layout->addWidget(summary);
  table = new QTableWidget(this);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setMinimumSize(520, 300);
  main_layout->addWidget(table);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

// Limits both counts before the cast to int, so negative or huge numbers cannot wrap. With 250000
// rows and 5 columns, table_rows is 250000, the widget gets 100000 rows, and the summary adds that
// the first 100000 are shown.
void VyxFITSTableDialog::Resize(qlonglong rows, qlonglong columns) {
  table_rows = std::max<qlonglong>(0, rows);
  table->setRowCount(static_cast<int>(std::min(table_rows, kShownRows)));
  table->setColumnCount(static_cast<int>(std::max<qlonglong>(0, std::min<qlonglong>(columns, 10000))));
  ShowSummary();
}

// Fills from row 0 and only ever enlarges the widget: rows beyond the given ones keep their cells,
// and a row with more cells than there are columns adds columns. The table widget owns the items
// and deletes the one a new item replaces.
void VyxFITSTableDialog::ShowRows(const QVariantList& rows) {
  const int shown = static_cast<int>(std::min<qlonglong>(rows.size(), kShownRows));
  if (shown > table->rowCount()) table->setRowCount(shown);
  if (table_rows < shown) table_rows = shown;
  for (int r = 0; r < shown; ++r) {
    const QStringList cells = vyx_dialogs::ToTexts(rows[r]);
    if (cells.size() > table->columnCount()) table->setColumnCount(cells.size());
    for (int c = 0; c < cells.size(); ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  // Every digit of a cell is shown (the widths follow the first rows).
  table->resizeColumnsToContents();
  ShowSummary();
}

void VyxFITSTableDialog::ShowSummary() {
  const qlonglong shown = table->rowCount();
  QString text = tr("%1 rows, %2 columns").arg(table_rows).arg(table->columnCount());
  if (shown < table_rows) text += tr(" (first %1 rows shown)").arg(shown);
  summary->setText(text);
}

void VyxFITSTableDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_FITS_TABLE_CLEAR) {
    table->clear();
    Resize(0, 0);
    // Must follow Resize, whose own summary would read "0 rows, 0 columns".
    summary->setText(tr("No table."));
  } else if (key == VYX_DIALOG_PARAM_FITS_TABLE_CLEAR_AND_PREPARE || key == VYX_DIALOG_PARAM_FITS_TABLE_SIZE) {
    const std::vector<double> size = vyx_dialogs::ToDoubles(value);
    if (size.size() != 2) return;
    // clear() drops cells and headers but keeps the dimensions. A plain size message skips it, so
    // cells inside the new size survive.
    if (key == VYX_DIALOG_PARAM_FITS_TABLE_CLEAR_AND_PREPARE) table->clear();
    Resize(static_cast<qlonglong>(size[0]), static_cast<qlonglong>(size[1]));
  } else if (key == VYX_DIALOG_PARAM_FITS_TABLE_COL_NAMES) {
    const QStringList names = vyx_dialogs::ToTexts(value);
    if (names.size() > table->columnCount()) table->setColumnCount(names.size());
    table->setHorizontalHeaderLabels(names);
    ShowSummary();
  } else if (key == VYX_DIALOG_PARAM_FITS_TABLE_DATA) {
    if (value.type() == QVariant::Map) {
      const QVariantMap whole = value.toMap();
      const QVariantList rows = whole.value(QStringLiteral("data")).toList();
      table->clear();
      // Starting at 0 rows lets ShowRows grow the table to exactly the rows delivered, with no
      // blank ones left from an earlier table.
      Resize(0, whole.value(QStringLiteral("columns")).toLongLong());
      table->setHorizontalHeaderLabels(whole.value(QStringLiteral("names")).toStringList());
      ShowRows(rows);
      // The map may carry fewer rows than the table has: 100 delivered with "rows" = 5000 gives
      // "5000 rows" and "first 100 rows shown". If "rows" is missing it reads as 0 and the
      // delivered count stands.
      table_rows = std::max<qlonglong>(table_rows, whole.value(QStringLiteral("rows")).toLongLong());
      ShowSummary();
    } else {
      ShowRows(value.toList());
    }
  }
}
