/*
 * Offers a button that starts drawing a line and shows the line's end points, its profile and a
 * short summary of the values along it. End points and profile values arrive under separate keys,
 * in either order, and fill different lines of one result form. Each branch of SetChangedParameter
 * therefore reads the other branch's lines back from the display before it shows the combined set.
 * No copy of the data is kept in this class outside its widgets.
 */
#include "vyx/dialogs/vyxReferenceLineDialog.hpp"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

VyxReferenceLineDialog::VyxReferenceLineDialog(QWidget* parent) : VyxDialog(parent), profile(nullptr) {
  CreateDialog();
}

VyxReferenceLineDialog::~VyxReferenceLineDialog() = default;

QString VyxReferenceLineDialog::GetDialogName() { return VYX_DIALOG_REFERENCELINE; }

void VyxReferenceLineDialog::CreateDialog() {
  // Comes first because the Draw button below is added straight to main_layout.
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Reference Line"));
  // Each click sends true. The button has no checked state, so drawing mode is not tracked here.
  connect(vyx_dialogs::AddButton(this, main_layout, tr("Draw line")), &QPushButton::clicked, this,
          [this] { vyx_dialogs::Send(this, VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE, true); });
  profile = new vyx_dialogs::CurvePlot(vyx_dialogs::CurvePlot::Line, this);
  main_layout->addWidget(profile);
  auto* form = new QFormLayout;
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

void VyxReferenceLineDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES) {
    const std::vector<double> ends = vyx_dialogs::ToDoubles(value);
    // Two x, y pairs are needed. Any other count is ignored and leaves the display as it is.
    if (ends.size() != 4) return;
    QVariantMap shown;
    // The four numbers are start x, start y, end x and end y, so 10, 20, 30, 40 puts 10 and 20 on
    // the start line and 30 and 40 on the end line.
    shown.insert(QStringLiteral("start"),
                 vyx_dialogs::NumberText(ends[0]) + QStringLiteral(", ") + vyx_dialogs::NumberText(ends[1]));
    shown.insert(QStringLiteral("end"),
                 vyx_dialogs::NumberText(ends[2]) + QStringLiteral(", ") + vyx_dialogs::NumberText(ends[3]));
    // The map is built from nothing, so the summary of an earlier profile is copied in from the
    // displayed text. A line reading "-" counts as having no value and is left out.
    for (const char* name : {"count", "min", "max", "mean"}) {
      const QString text = results->Text(QString::fromLatin1(name));
      if (text != QStringLiteral("-")) shown.insert(QString::fromLatin1(name), text);
    }
    results->Show(shown);
  } else if (key == VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES) {
    const std::vector<double> values = vyx_dialogs::ToDoubles(value);
    profile->SetValues(values);
    // The end points belong to the other key, so their displayed text is passed on unchanged. The
    // count is the length of the converted list, which is 0 for an empty profile.
    QVariantMap shown{{"start", results->Text(QStringLiteral("start"))},
                      {"end", results->Text(QStringLiteral("end"))},
                      {"count", static_cast<int>(values.size())}};
    vyx_dialogs::ValueSummary summary;
    for (double v : values) summary.Add(v);
    const QVariantMap summarised = summary.Payload();
    // An entry the summary does not supply is left out of the map instead of being inserted as an
    // empty value.
    for (const char* name : {"min", "max", "mean"}) {
      if (summarised.contains(QString::fromLatin1(name)))
        shown.insert(QString::fromLatin1(name), summarised.value(name));
    }
    results->Show(shown);
  }
}
