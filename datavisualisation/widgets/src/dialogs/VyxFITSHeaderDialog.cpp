/*
 * Lists the header lines of a FITS file in a read-only view, narrowed by a filter as the user
 * types. SetChangedParameter stores the full list in header_lines, and ShowLines rebuilds the view
 * from it, both on new data and on each filter change.
 */
#include "vyx/dialogs/vyxFITSHeaderDialog.hpp"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

VyxFITSHeaderDialog::VyxFITSHeaderDialog(QWidget* parent)
    : VyxDialog(parent), file_label(nullptr), filter_edit(nullptr), lines_view(nullptr) {
  CreateDialog();
}

VyxFITSHeaderDialog::~VyxFITSHeaderDialog() = default;

QString VyxFITSHeaderDialog::GetDialogName() { return VYX_DIALOG_FITSHEADER; }

void VyxFITSHeaderDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("FITS Header"));
  file_label = new QLabel(this);
  main_layout->addWidget(file_label);
  filter_edit = new QLineEdit(this);
  filter_edit->setPlaceholderText(tr("Filter"));
  filter_edit->setClearButtonEnabled(true);
  main_layout->addWidget(filter_edit);
  connect(filter_edit, &QLineEdit::textChanged, this, [this] { ShowLines(); });
  lines_view = new QPlainTextEdit(this);
  lines_view->setReadOnly(true);
  lines_view->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lines_view->setMinimumSize(560, 360);
  main_layout->addWidget(lines_view);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

// Filters a copy and leaves header_lines whole, so shortening or clearing the filter brings lines
// back. The filter is plain text, not a pattern, and ignores case: "naxis" keeps a line starting
// with "NAXIS1". An empty filter keeps every line, and no match leaves the view empty.
void VyxFITSHeaderDialog::ShowLines() {
  const QString filter = filter_edit->text();
  QStringList shown;
  for (const QString& line : header_lines) {
    if (filter.isEmpty() || line.contains(filter, Qt::CaseInsensitive)) shown.append(line);
  }
  lines_view->setPlainText(shown.join(QLatin1Char('\n')));
}

void VyxFITSHeaderDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_FITS_HEADER_DATA) {
    header_lines = vyx_dialogs::ToTexts(value);
    ShowLines();
  } else if (key == VYX_DIALOG_PARAM_FITS_HEADER_FILE) {
    file_label->setText(value.toString());
  }
}
