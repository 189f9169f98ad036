/*
 * Shows a reference line's end points, the curve of the values along it and their statistics. The
 * end points and the values arrive under separate keys, in either order, so each update reads back
 * from the result lines what the other key supplied and shows the whole set again. The button
 * sends the draw mode key to start a new line.
 */
#include "vyx/dialogs/vyxReferenceLineDialog.hpp"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

// The profile pointer stays null until CreateDialog makes the plot. Called from a constructor,
// CreateDialog is this class's version even if a derived class overrides it.
VyxReferenceLineDialog::VyxReferenceLineDialog(QWidget* parent) : VyxDialog(parent), profile(nullptr) {
  CreateDialog();
}

VyxReferenceLineDialog::~VyxReferenceLineDialog() = default;

QString VyxReferenceLineDialog::GetDialogName() { return VYX_DIALOG_REFERENCELINE; }

void VyxReferenceLineDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Reference Line"));
  connect(vyx_dialogs::AddButton(this, main_layout, tr("Draw line")), &QPushButton::clicked, this,
          [this] { vyx_dialogs::Send(this, VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE, true); });
  profile = new vyx_dialogs::CurvePlot(vyx_dialogs::CurvePlot::Line, this);
  main_layout->addWidget(profile);
  auto* form = new QFormLayout;
  // These keys are the ones SetChangedParameter fills and reads back, so a renamed key has to
  // change in both places.
  results = std::make_unique<vyx_dialogs::ResultLines>(this, form,
                                                       vyx_dialogs::Captions{{"start", tr("Start")},
                                                                             {"end", tr("End")},
                                                                             {"count", tr("Points")},
                                                                             {"min", tr("Minimum")},
                                                                             {"max", tr("Maximum")},
                                                                             {"mean", tr("Mean")}});
  main_layout->addLayout(form);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

void VyxReferenceLineDialog::SetInitialParameter(QString key, QVariant value) { SetChangedParameter(key, value); }

void VyxReferenceLineDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES) {
    const std::vector<double> ends = vyx_dialogs::ToDoubles(value);
    // Start pair, then end pair: {1, 2, 5, 6} fills start from 1 and 2 and end from 5 and 6. A
    // list of another length leaves the dialog as it was.
    if (ends.size() != 4) return;
    QVariantMap shown;
    shown.insert(QStringLiteral("start"),
                 vyx_dialogs::NumberText(ends[0]) + QStringLiteral(", ") + vyx_dialogs::NumberText(ends[1]));
    shown.insert(QStringLiteral("end"),
                 vyx_dialogs::NumberText(ends[2]) + QStringLiteral(", ") + vyx_dialogs::NumberText(ends[3]));
    for (const char* name : {"count", "min", "max", "mean"}) {
      const QString text = results->Text(QString::fromLatin1(name));
      // A line reading "-" is not carried over as if it were a value.
      if (text != QStringLiteral("-")) shown.insert(QString::fromLatin1(name), text);
    }
    results->Show(shown);
  } else if (key == VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES) {
    const std::vector<double> values = vyx_dialogs::ToDoubles(value);
    profile->SetValues(values);
    QVariantMap shown{{"start", results->Text(QStringLiteral("start"))},
                      {"end", results->Text(QStringLiteral("end"))},
                      {"count", static_cast<int>(values.size())}};
    double sum = 0.0;
    int finite = 0;
    double low = 0.0;
    double high = 0.0;
    for (double v : values) {
      if (!std::isfinite(v)) continue;
      // The first finite value sets both limits, so the initial 0.0 cannot pass for a minimum or
      // maximum. For {5, NaN, 3} the limits are 3 and 5, the mean is 4 and the count is 3.
      low = finite == 0 ? v : std::min(low, v);
      high = finite == 0 ? v : std::max(high, v);
      sum += v;
      ++finite;
    }
    // Without a finite value there is no mean to divide for, and the three statistics are left
    // out.
    if (finite > 0) {
      shown.insert(QStringLiteral("min"), low);
      shown.insert(QStringLiteral("max"), high);
      shown.insert(QStringLiteral("mean"), sum / finite);
    }
    results->Show(shown);
  }
}
