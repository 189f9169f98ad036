/*
 * Shows a histogram with markers at the low and high cut levels, and lets the user set those
 * levels by hand or by a percentage of pixels. The buttons only send requests; the histogram, cuts
 * and median change when values come back through SetChangedParameter. histogram_min and
 * histogram_max hold the range the bars cover, and UpdateMarkers needs them to place the cuts, so
 * it runs after either the range or the boxes change.
 */
#include "vyx/dialogs/vyxPVCMDialog.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

VyxPVCMDialog::VyxPVCMDialog(QWidget* parent)
    : VyxDialog(parent),
      histogram(nullptr),
      histogram_min(0.0),
      histogram_max(0.0),
      percentage(nullptr),
      low_box(nullptr),
      high_box(nullptr),
      median_label(nullptr),
      message(nullptr) {
  CreateDialog();
}

VyxPVCMDialog::~VyxPVCMDialog() = default;

QString VyxPVCMDialog::GetDialogName() { return VYX_DIALOG_PVCM; }

void VyxPVCMDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Histogram and Cut Levels"));
  histogram = new vyx_dialogs::CurvePlot(vyx_dialogs::CurvePlot::Bars, this);
  main_layout->addWidget(histogram);
  // The histogram's own range: narrowed to the cut levels, or the whole range of the values.
  auto* range_row = new QHBoxLayout;
  auto* zoom = vyx_dialogs::AddButton(this, range_row, tr("Zoom to cuts"));
  auto* reset = vyx_dialogs::AddButton(this, range_row, tr("Reset"));
  main_layout->addLayout(range_row);
  // Uses the same two boxes as Apply, but sends them under the histogram's key. The boxes and the
  // message label are built further down; the handler reads these members only on a click, when
  // they exist.
  connect(zoom, &QPushButton::clicked, this, [this] {
    vyx_dialogs::SendCutPair(this, VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, low_box, high_box, message);
  });
  connect(reset, &QPushButton::clicked, this, [this] { Send(this, VYX_DIALOG_PARAM_PVCM_RESET, true); });

  auto* percent_row = new QHBoxLayout;
  percent_row->addWidget(new QLabel(tr("Pixels within the cuts (%):"), this));
  percentage = new QComboBox(this);
  percentage->setEditable(true);
  percentage->addItems({"90", "95", "98", "99", "99.5", "99.9", "100"});
  percentage->setCurrentText(QStringLiteral("99.5"));
  percent_row->addWidget(percentage);
  auto* set = vyx_dialogs::AddButton(this, percent_row, tr("Set"));
  main_layout->addLayout(percent_row);
  connect(set, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const double percent = percentage->currentText().toDouble(&ok);
    if (!ok || percent <= 0.0 || percent > 100.0) {
      message->setText(tr("The percentage must lie above 0 and at most 100."));
      return;
    }
    message->clear();
    Send(this, VYX_DIALOG_PARAM_PVCM_AUTO_SET, percent);
  });

  auto* form = new QFormLayout;
  low_box = vyx_dialogs::MakeValueBox(this);
  high_box = vyx_dialogs::MakeValueBox(this);
  form->addRow(tr("Low:"), low_box);
  form->addRow(tr("High:"), high_box);
  median_label = new QLabel(QStringLiteral("-"), this);
  form->addRow(tr("Median:"), median_label);
  main_layout->addLayout(form);

  auto* apply = vyx_dialogs::AddButton(this, main_layout, tr("Apply"));
  connect(apply, &QPushButton::clicked, this,
          [this] { vyx_dialogs::SendCutPair(this, VYX_DIALOG_PARAM_PVCM_CUT_VALUES, low_box, high_box, message); });
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

// Turns the cut levels into fractions of the histogram's range. For a range of 100 to 300, a low
// cut of 150 lies at 0.25; one of 50 is held at 0, and one above 300 gives more than 1.
void VyxPVCMDialog::UpdateMarkers() {
  const double span = histogram_max - histogram_min;
  // Guards the division below against an empty range. Real fractions are never negative, so -1
  // cannot be mistaken for a position.
  if (span <= 0.0 || histogram->Values().empty()) {
    histogram->SetMarkers(-1.0, -1.0);
    return;
  }
  auto fraction = [&](double value) { return std::max(0.0, (value - histogram_min) / span); };
  histogram->SetMarkers(fraction(low_box->value()), fraction(high_box->value()));
}

void VyxPVCMDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES) {
    if (value.type() == QVariant::Map) {
      const QVariantMap payload = value.toMap();
      histogram_min = payload.value(QStringLiteral("min")).toDouble();
      histogram_max = payload.value(QStringLiteral("max")).toDouble();
      histogram->SetValues(vyx_dialogs::ToDoubles(payload.value(QStringLiteral("counts"))));
      if (payload.contains(QStringLiteral("median")))
        SetChangedParameter(VYX_DIALOG_PARAM_PVCM_MEDIAN, payload.value("median"));
    } else {
      // The counts alone run over the whole values between the shown cut levels.
      histogram_min = std::floor(low_box->value());
      histogram_max = std::ceil(high_box->value());
      histogram->SetValues(vyx_dialogs::ToDoubles(value));
    }
    // Axis and markers both use the range set in the branches above, so they follow for either
    // form of the data.
    histogram->SetAxis(histogram_min, histogram_max);
    UpdateMarkers();
  } else if (key == VYX_DIALOG_PARAM_PVCM_CUT_VALUES || key == VYX_DIALOG_PARAM_CURRENT_CUT_VALUES) {
    // Cuts that span no range were refused: they are told, and the boxes keep the levels in use.
    const std::vector<double> cuts = vyx_dialogs::ToDoubles(value);
    // Written as a negated comparison so that equal levels, reversed ones and NaN are all caught:
    // 5 and 5 leads to the message, and the boxes and markers stay untouched.
    if (cuts.size() == 2 && !(cuts[0] < cuts[1])) {
      message->setText(tr("The pixels within the cuts span no range (%1 to %2); the cut levels stay.")
                           .arg(vyx_dialogs::NumberText(cuts[0]), vyx_dialogs::NumberText(cuts[1])));
      return;
    }
    vyx_dialogs::ShowCutPair(value, low_box, high_box);
    // The bars are unchanged here, but the markers have to move to the new levels within the same
    // range.
    UpdateMarkers();
  } else if (key == VYX_DIALOG_PARAM_PVCM_MEDIAN) {
    median_label->setText(vyx_dialogs::NumberText(value.toDouble()));
  }
}
