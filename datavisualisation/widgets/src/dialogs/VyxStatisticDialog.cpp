/*
 * Shows the statistics of a rectangle that the user draws or types in, and can pass the minimum
 * and maximum on as cut levels. The map current gathers the corners and the statistics, which may
 * arrive together or under separate keys. ShowCoordinates updates the corner part and ShowValues
 * the statistics part, so neither disturbs the other. Confirm returns the whole map and requires
 * both parts. Applying typed corners only sends them; current changes when SetChangedParameter
 * delivers data.
 */
#include "vyx/dialogs/vyxStatisticDialog.hpp"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::Send;

namespace {
// This order is used for the corner boxes, for the captions and for the list sent by Apply, so the
// three must change together.
const char* const kCorners[4] = {"llx", "lly", "urx", "ury"};
// ShowValues replaces exactly these keys in current and leaves the corner keys alone.
const char* const kValues[6] = {"min", "max", "mean", "rms", "npix", "left_out"};
}  // namespace

VyxStatisticDialog::VyxStatisticDialog(QWidget* parent)
    : VyxDialog(parent), corner_boxes{nullptr, nullptr, nullptr, nullptr}, results(nullptr), message(nullptr) {
  CreateDialog();
}

VyxStatisticDialog::~VyxStatisticDialog() = default;

QString VyxStatisticDialog::GetDialogName() { return VYX_DIALOG_STATISTIC; }

void VyxStatisticDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Statistics"));
  auto* draw = new QPushButton(tr("Draw rectangle"), this);
  // Push buttons in a QDialog are auto-default, so pressing Enter in a corner box could otherwise
  // trigger one of them.
  draw->setAutoDefault(false);
  connect(draw, &QPushButton::clicked, this, [this] { Send(this, VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE, true); });
  main_layout->addWidget(draw);

  auto* corners = new QGridLayout;
  const QString captions[4] = {tr("Lower left x:"), tr("Lower left y:"), tr("Upper right x:"), tr("Upper right y:")};
  for (int i = 0; i < 4; ++i) {
    corner_boxes[i] = vyx_dialogs::MakeValueBox(this, 1, 1e9, 0);
    corner_boxes[i]->setObjectName(QString::fromLatin1(kCorners[i]));
    // Two corners' coordinates fill a grid of two rows and four columns, with each label left of
    // its box. For i = 3 the label goes to row 1, column 2 and the box to row 1, column 3.
    corners->addWidget(new QLabel(captions[i], this), i / 2, (i % 2) * 2);
    corners->addWidget(corner_boxes[i], i / 2, (i % 2) * 2 + 1);
  }
  main_layout->addLayout(corners);
  auto* apply = new QPushButton(tr("Apply rectangle"), this);
  apply->setAutoDefault(false);
  connect(apply, &QPushButton::clicked, this, [this] {
    // Box 0 is compared with 2 for x and box 1 with 3 for y. Equal corners pass, so 5, 5, 5, 5 is
    // accepted as a rectangle of a single pixel.
    if (corner_boxes[0]->value() > corner_boxes[2]->value() || corner_boxes[1]->value() > corner_boxes[3]->value()) {
      message->setText(tr("The lower left corner must not lie beyond the upper right one."));
      return;
    }
    message->clear();
    QVariantList rectangle;
    for (QDoubleSpinBox* box : corner_boxes) rectangle.append(box->value());
    Send(this, VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT, rectangle);
  });
  main_layout->addWidget(apply);

  auto* form = new QFormLayout;
  results = std::make_unique<vyx_dialogs::ResultLines>(this, form, vyx_dialogs::StatisticsCaptions());
  main_layout->addLayout(form);
  auto* cuts = new QPushButton(tr("Use min/max as cuts"), this);
  cuts->setAutoDefault(false);
  connect(cuts, &QPushButton::clicked, this, [this] {
    // Without a minimum there are no statistics to use, and the missing entries would otherwise
    // read as 0.
    if (!current.contains(QStringLiteral("min"))) return;
    const double low = current.value(QStringLiteral("min")).toDouble();
    const double high = current.value(QStringLiteral("max")).toDouble();
    // A pair that CutPairAcceptable turns down is not sent; the check is given the message label
    // to report on.
    if (vyx_dialogs::CutPairAcceptable(low, high, message)) {
      Send(this, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{low, high});
    }
  });
  main_layout->addWidget(cuts);
  message = new QLabel(this);
  main_layout->addWidget(message);
  AddDefaultButtonsToLayout(main_layout, true, true, true);
}

void VyxStatisticDialog::ShowCoordinates(const QVariant& corners) {
  const std::vector<double> numbers = vyx_dialogs::ToDoubles(corners);
  // A list without exactly four numbers is ignored, so boxes and current never hold half a
  // rectangle from it.
  if (numbers.size() != 4) return;
  for (int i = 0; i < 4; ++i) {
    corner_boxes[i]->setValue(numbers[i]);
    // The number is stored as received, whereas the box fits it to its own range and precision.
    current.insert(QString::fromLatin1(kCorners[i]), numbers[i]);
  }
}

void VyxStatisticDialog::ShowValues(const QVariantMap& values) {
  for (const char* name : kValues) {
    const QString key = QString::fromLatin1(name);
    if (values.contains(key)) {
      current.insert(key, values.value(key));
    } else {
      // Removing absent entries keeps old statistics from mixing with new ones. If a new set has
      // just min and max, the earlier mean, rms and npix disappear, and Confirm is refused for
      // lack of npix.
      current.remove(key);
    }
  }
  results->Show(current);
}

void VyxStatisticDialog::ConfirmPressed() {
  // npix stands for the statistics and llx for the corners, as each part is entered separately.
  // Corners alone are not enough to confirm.
  const bool ready = current.contains(QStringLiteral("npix")) && current.contains(QStringLiteral("llx"));
  if (vyx_dialogs::SendResult(this, ready, message, tr("Draw a rectangle first."),
                              VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES, current)) {
    VyxDialog::ConfirmPressed();
  }
}

void VyxStatisticDialog::CancelPressed() {
  Send(this, VYX_DIALOG_PARAM_STATISTIC_CLOSED, true);
  VyxDialog::CancelPressed();
}

void VyxStatisticDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_STATISTIC_VALUES) {
    const QVariantMap named =
        vyx_dialogs::NamedValues(value, {"llx", "lly", "urx", "ury", "min", "max", "mean", "rms", "npix"});
    // The corners are optional here. They go into current first, so the map that ShowValues then
    // displays already holds the matching rectangle.
    if (named.contains(QStringLiteral("llx"))) {
      ShowCoordinates(QVariantList{named.value("llx"), named.value("lly"), named.value("urx"), named.value("ury")});
    }
    ShowValues(named);
  } else if (key == VYX_DIALOG_PARAM_STATISTIC_COORDS) {
    ShowCoordinates(value);
  } else if (key == VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES) {
    const QVariantMap initial = value.toMap();
    // Initial values start from nothing, so corners and statistics of an earlier session must go
    // before new ones are inserted.
    current.clear();
    message->clear();
    QVariantList corners;
    for (const char* name : kCorners) corners.append(initial.value(QString::fromLatin1(name)));
    // Missing corners were appended as invalid values, which still makes four entries. This test,
    // not the length check in ShowCoordinates, keeps them out of the boxes.
    if (initial.contains(QStringLiteral("llx"))) ShowCoordinates(corners);
    ShowValues(initial);
  }
}
