/*
 * Offers the scales and a fit entry in a combo box, beside a label with the current scale and an
 * auto check box. The user's choices leave as signals; the methods that show a state block the
 * controls, so that a report is not taken for a choice.
 */
#include "vyx/widgets/vyxImageScaleWidget.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "ScaleFactors.h"

namespace {
const char* const FIT_ENTRY = "fit";
}

VyxImageScaleWidget::VyxImageScaleWidget(QWidget* parent)
    : VyxWidget(parent), scale_box(new QComboBox(this)), scale_label(new QLabel(this)), auto_box(new QCheckBox(this)) {
  scale_box->setObjectName("scaleComboBox");
  scale_label->setObjectName("scaleLabel");
  auto_box->setObjectName("autoCheckBox");
  auto_box->setText(tr("auto"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new QLabel(tr("Scale"), this), 0, 0);
  layout->addWidget(scale_box, 0, 1);
  layout->addWidget(scale_label, 1, 0);
  layout->addWidget(auto_box, 1, 1);
  // textActivated comes only from a user's choice, not from an index set in code.
  connect(scale_box, &QComboBox::textActivated, this, &VyxImageScaleWidget::SelectScale);
  connect(auto_box, &QCheckBox::clicked, this, &VyxImageScaleWidget::SetAutoScale);
  NewScaleFactors(vyx_widgets::ScaleFactorList().Labels());
  UpdateScaleLabel("1");
}

VyxImageScaleWidget::~VyxImageScaleWidget() = default;

void VyxImageScaleWidget::NewScaleFactors(QList<QString> scales) {
  const QSignalBlocker blocker(scale_box);
  const QString current = scale_box->currentText();
  scale_box->clear();
  scale_box->addItems(scales);
  scale_box->addItem(FIT_ENTRY);
  // The former choice is kept if the new list has it; otherwise the index is -1 and nothing is
  // selected.
  const int index = scale_box->findText(current);
  scale_box->setCurrentIndex(index);
}

void VyxImageScaleWidget::UpdateScaleLabel(QString scale) {
  scale_label->setText(tr("Scale %1").arg(scale));
  const QSignalBlocker blocker(scale_box);
  // A scale that is not in the list clears the selection, and only the label names it.
  scale_box->setCurrentIndex(scale_box->findText(scale));
}

void VyxImageScaleWidget::NewAutoScaleState(bool automatic) {
  const QSignalBlocker blocker(auto_box);
  auto_box->setChecked(automatic);
}
