/*
 * Shows the pixel values around a chosen position as a square table with statistics below it.
 * ShowTable is the centre: it checks a region, stores it in current, and fills the table, labels,
 * size box and statistics from it. A region may come as one complete map, or as bare values
 * followed by a position, in which case the stored region is completed and shown again. Confirm
 * returns the position, size and values from current, and Cancel sends an invalid value under the
 * same key.
 */
#include "vyx/dialogs/vyxTabularRegionDialog.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

VyxTabularRegionDialog::VyxTabularRegionDialog(QWidget* parent)
    : VyxDialog(parent), size_box(nullptr), position_label(nullptr), table(nullptr), message(nullptr) {
  CreateDialog();
}

VyxTabularRegionDialog::~VyxTabularRegionDialog() = default;

QString VyxTabularRegionDialog::GetDialogName() { return VYX_DIALOG_TABULARREGION; }

void VyxTabularRegionDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Tabular Region"));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Size:"), this));
  size_box = new QComboBox(this);
  size_box->addItems({"3", "5", "7", "9", "11"});
  size_box->setCurrentIndex(1);
  row->addWidget(size_box);
  position_label = new QLabel(tr("Click a pixel on the image."), this);
  position_label->setObjectName(QStringLiteral("position"));
  row->addWidget(position_label, 1);
  main_layout->addLayout(row);
  // The size is sent as a number, and the table keeps its present size until a new region arrives.
  // The item texts must therefore stay plain integers.
  connect(size_box, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { Send(this, VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE, size_box->itemText(index).toInt()); });
  table = new QTableWidget(this);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  table->setMinimumSize(480, 220);
  main_layout->addWidget(table);
  auto* form = new QFormLayout;
  // Uses the same captions as the statistics dialog, so both show the same set of lines.
  statistics = std::make_unique<vyx_dialogs::ResultLines>(this, form, vyx_dialogs::StatisticsCaptions());
  main_layout->addLayout(form);
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, true, true, true);
}

void VyxTabularRegionDialog::ShowHeaders(const QVariantMap& numbers) {
  QStringList columns;
  for (const QVariant& x : numbers.value(QStringLiteral("columns")).toList()) columns.append(x.toString());
  QStringList rows;
  for (const QVariant& y : numbers.value(QStringLiteral("row_numbers")).toList()) rows.append(y.toString());
  // Labels are applied only if there is one for each column or row. A missing or ill-fitting list
  // keeps the labels already there.
  if (columns.size() == table->columnCount()) table->setHorizontalHeaderLabels(columns);
  if (rows.size() == table->rowCount()) table->setVerticalHeaderLabels(rows);
}

void VyxTabularRegionDialog::ShowTable(const QVariantMap& region) {
  const int n = region.value(QStringLiteral("n")).toInt();
  const std::vector<double> values = vyx_dialogs::ToDoubles(region.value(QStringLiteral("values")));
  // The values must form a full n by n square, as they are indexed by r * n + c below. Testing n
  // first keeps a negative number out of the casts, and multiplying as size_t avoids an int
  // overflow for a large n.
  if (n <= 0 || values.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
    message->setText(tr("No pixel values for this position."));
    return;
  }
  message->clear();
  // Stored only after the check, so a bad region leaves both the previous table and the previous
  // result in place.
  current = region;
  // The table is resized before any labels are set, because ShowHeaders compares its lists with
  // these counts.
  table->setRowCount(n);
  table->setColumnCount(n);
  const int x = region.value(QStringLiteral("x")).toInt();
  const int y = region.value(QStringLiteral("y")).toInt();
  QStringList columns;
  QStringList rows;
  for (int i = 0; i < n; ++i) {
    // Columns count up from left to right and rows count down from top to bottom, with the chosen
    // pixel in the middle. For x = 100, y = 50 and n = 5 the columns run from 98 to 102 and the
    // rows from 52 to 48.
    columns.append(QString::number(x - n / 2 + i));
    rows.append(QString::number(y + n / 2 - i));
  }
  table->setHorizontalHeaderLabels(columns);
  table->setVerticalHeaderLabels(rows);
  // Labels supplied with the region replace the computed ones, so this has to come after them.
  ShowHeaders(region);
  // Cells off the image stay empty; a pixel on it without a finite value reads nan or inf. Without
  // the image's size every NaN cell counts as off the image.
  const int width = region.value(QStringLiteral("width"), 0).toInt();
  const int height = region.value(QStringLiteral("height"), 0).toInt();
  auto on_image = [&](int r, int c) {
    const int column = x - n / 2 + c;
    const int row = y + n / 2 - r;
    // Pixel numbers start at 1 and include width and height themselves. With a 3 by 3 region
    // around pixel 1, 1 of a large image, the columns are 0, 1, 2 and the rows 2, 1, 0, so four of
    // the nine cells lie on the image.
    return column >= 1 && row >= 1 && column <= width && row <= height;
  };
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const double value = values[static_cast<std::size_t>(r * n + c)];
      const bool empty = std::isnan(value) && !on_image(r, c);
      auto* item = new QTableWidgetItem(empty ? QString() : vyx_dialogs::NumberText(value));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Integer division gives the middle index for an odd n, such as 2 for n = 5, so the chosen
      // pixel is the bold one.
      if (r == n / 2 && c == n / 2) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      // The table takes ownership of the item and deletes the one it replaces, so repeated calls
      // do not leak.
      table->setItem(r, c, item);
    }
  }
  position_label->setText(tr("Around x %1, y %2").arg(x).arg(y));
  {
    const QSignalBlocker blocker(size_box);
    const int index = size_box->findText(QString::number(n));
    // A size that is not among the choices is still shown in the table, but the size box keeps its
    // old selection.
    if (index >= 0) size_box->setCurrentIndex(index);
  }
  // An npix entry marks a region that brings its own statistics, which are shown as they are.
  // Otherwise they are computed from the cells.
  if (region.contains(QStringLiteral("npix"))) {
    statistics->Show(region);
  } else {
    vyx_dialogs::ValueSummary summary;
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const double value = values[static_cast<std::size_t>(r * n + c)];
        // Applies the same rule as the empty cells above: a NaN off the image is skipped, while a
        // NaN on the image is still passed to the summary.
        if (!std::isnan(value) || on_image(r, c)) summary.Add(value);
      }
    }
    statistics->Show(summary.Payload());
  }
}

void VyxTabularRegionDialog::ConfirmPressed() {
  QVariantMap result;
  // Only these four entries are returned; extras in current, such as labels or the image size,
  // stay behind. With no region yet they are invalid values, but the empty current makes the
  // result not ready.
  for (const char* name : {"x", "y", "n", "values"}) {
    result.insert(QString::fromLatin1(name), current.value(QString::fromLatin1(name)));
  }
  if (vyx_dialogs::SendResult(this, !current.isEmpty(), message, tr("Click a pixel on the image first."),
                              VYX_DIALOG_PARAM_TABULAR_REGION_DATA, result)) {
    VyxDialog::ConfirmPressed();
  }
}

void VyxTabularRegionDialog::CancelPressed() {
  // The key is the one Confirm uses for its result, so the invalid value is what tells a cancel
  // from a region.
  Send(this, VYX_DIALOG_PARAM_TABULAR_REGION_DATA, QVariant());
  VyxDialog::CancelPressed();
}

void VyxTabularRegionDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_TABULAR_REGION_DATA) {
    if (value.type() == QVariant::Map) {
      ShowTable(value.toMap());
      return;
    }
    // The values alone: the position follows as TABULAR_REGION_ROWCOLDATA.
    const QVariantList values = value.toList();
    // The side length is recovered from the number of values: 25 gives 5. A count that is not a
    // square is caught by ShowTable, as 24 also rounds to 5 but does not equal 25.
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(values.size()))));
    // The previous position is kept for now. If there is none, x and y convert to 0 until a
    // position arrives.
    ShowTable(QVariantMap{{"x", current.value(QStringLiteral("x"))},
                          {"y", current.value(QStringLiteral("y"))},
                          {"n", n},
                          {"values", values}});
  } else if (key == VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA) {
    // A map carries ready-made labels and changes nothing else, whereas a list of three numbers
    // moves the stored region.
    if (value.type() == QVariant::Map) {
      ShowHeaders(value.toMap());
      return;
    }
    const std::vector<double> position = vyx_dialogs::ToDoubles(value);
    // A position needs values to apply to, so one that comes before the first region is dropped.
    // Of the three numbers the first two are used, as x and y.
    if (position.size() != 3 || current.isEmpty()) return;
    // The change is made on a copy and shown through ShowTable, which recomputes the labels and
    // cells and stores the copy as the new current.
    QVariantMap region = current;
    region.insert(QStringLiteral("x"), static_cast<int>(position[0]));
    region.insert(QStringLiteral("y"), static_cast<int>(position[1]));
    ShowTable(region);
  } else if (key == VYX_DIALOG_PARAM_TABULAR_REGION_STATISTICDATA) {
    // These statistics are displayed but not stored, so the next ShowTable call replaces them.
    statistics->Show(value.toMap());
  } else if (key == VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE) {
    const QSignalBlocker blocker(size_box);
    const int index = size_box->findText(QString::number(value.toInt()));
    // Only the selection follows the new size; the table itself waits for the matching region.
    if (index >= 0) size_box->setCurrentIndex(index);
  }
}
