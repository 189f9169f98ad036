// What each dialog sends when a person uses it (key and value of ParameterChanged), what it shows of
// the keys it receives, and that it ignores keys that are not its own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>

#include "dialogs/DialogTestParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/widgets/vyxWidget.hpp"

namespace {

using vyx::test::Click;
using vyx::test::NthChild;
using vyx::test::RecordedDialog;

// One row of the sending table: act works one dialog as a person would, and the fields after it
// say what must come out. A row holds pointers to the dialog name and key constants, which the
// loop follows when it runs.
struct SendCase {
  const char* what;
  const QString* dialog;
  std::function<void(VyxDialog*)> act;
  const QString* key;  // null: nothing is sent
  // Compared only when key is set. An invalid QVariant together with a key is an expectation of
  // its own, as in the row that cancels the scale dialog: the key is sent, with no value.
  QVariant value;
  // Whether the dialog is still visible after act: false in the Confirm and Cancel rows that close
  // it, true also where the input is refused.
  bool stays_visible;
};

// Fills the dialog's number boxes from index 0 in the order of the values, so {2, 3, 10, 12} sets
// boxes 0 to 3 and a later box keeps what it had. QDoubleSpinBox clamps a value to its range, so a
// row that expects its numbers back also checks that the range takes them.
void SetBoxes(VyxDialog* dialog, std::initializer_list<double> values) {
  int index = 0;
  for (double value : values) NthChild<QDoubleSpinBox>(dialog, index++)->setValue(value);
}

// Each row must produce exactly one message or none. Parameters that a row feeds in as preparation
// count too: if the dialog answered them with a message of its own, the row would find one too
// many.
TEST(DialogProtocol, WhatEachControlSends) {
  const SendCase cases[] = {
      // Cut values.
      {"cut type min/max", &VYX_DIALOG_CUTVALUES, [](VyxDialog* d) { Click(d, "Min/Max"); },
       &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, 1, true},
      {"cut type user", &VYX_DIALOG_CUTVALUES, [](VyxDialog* d) { Click(d, "User"); },
       &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, 2, true},
      {"cut apply", &VYX_DIALOG_CUTVALUES,
       [](VyxDialog* d) {
         // The range of a plain QDoubleSpinBox ends at 99.99, so getting 300 back needs a dialog
         // that widened it.
         SetBoxes(d, {10.5, 300});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{10.5, 300.0}, true},
      {"cut apply refuses low above high", &VYX_DIALOG_CUTVALUES,
       [](VyxDialog* d) {
         // Low 300 lies above high 10, so Apply must send nothing and leave the dialog open.
         SetBoxes(d, {300, 10});
         Click(d, "Apply");
       },
       nullptr, QVariant(), true},
      // Scale, rotate and cut.
      {"rotate clockwise", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Rotate +90°"); },
       &VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, 90, true},
      {"rotate anticlockwise", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Rotate -90°"); },
       &VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, -90, true},
      {"flip horizontal", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Flip horizontal"); },
       &VYX_DIALOG_PARAM_FLIP_HORIZONTAL, true, true},
      {"flip vertical", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Flip vertical"); },
       &VYX_DIALOG_PARAM_FLIP_VERTICAL, true, true},
      {"scale up", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "+"); },
       &VYX_DIALOG_PARAM_INCREMENT_SCALE, true, true},
      {"scale down", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "-"); },
       &VYX_DIALOG_PARAM_DECREMENT_SCALE, true, true},
      {"default scale", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Default"); },
       &VYX_DIALOG_PARAM_DEFAULT_SCALE, true, true},
      {"auto scale", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Auto"); },
       &VYX_DIALOG_PARAM_AUTO_SCALE, true, true},
      {"scale from the list", &VYX_DIALOG_SCALEROTATECUT,
       [](VyxDialog* d) {
         // The list has to arrive first: it gives the combo box the entries that index 2 picks
         // from, and index 2, counted from zero, is the entry "2".
         d->SetInitialParameter(VYX_DIALOG_PARAM_SCALE_LIST, QStringList{"1/2", "1", "2"});
         // QComboBox emits activated when a user picks an entry, not when code sets the index, so
         // the signal is emitted by hand.
         emit NthChild<QComboBox>(d, 0)->activated(2);
       },
       &VYX_DIALOG_PARAM_NEW_SCALE, QStringLiteral("2"), true},
      {"cuts of the scale dialog", &VYX_DIALOG_SCALEROTATECUT,
       [](VyxDialog* d) {
         // This dialog sends its cuts under the same key as the cut values dialog. The low value
         // -5 also needs a box whose minimum lies below the default of 0.
         SetBoxes(d, {-5, 5});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{-5.0, 5.0}, true},
      {"scale dialog confirm", &VYX_DIALOG_SCALEROTATECUT,
       [](VyxDialog* d) {
         // The pair is vertical first, then horizontal, so this means flipped vertically only.
         // Confirm hands the same pair back and closes the dialog, while the Cancel row expects
         // the same key with an invalid value.
         d->SetInitialParameter(VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ, QVariantList{true, false});
         Click(d, "Confirm");
       },
       &VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ, QVariantList{true, false}, false},
      {"scale dialog cancel", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Cancel"); },
       &VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ, QVariant(), false},
      // Colour map.
      {"colour map", &VYX_DIALOG_COLOURMAP,
       [](VyxDialog* d) {
         // Receiving the list must send nothing by itself; the one message expected comes from
         // choosing row 1, counted from zero, which is "cool".
         d->SetInitialParameter(VYX_DIALOG_PARAM_COLOURMAP_LIST, QStringList{"real", "cool"});
         NthChild<QListWidget>(d, 0)->setCurrentRow(1);
       },
       &VYX_DIALOG_PARAM_COLOURMAP_NAME, QStringLiteral("cool"), true},
      {"scaling function", &VYX_DIALOG_COLOURMAP, [](VyxDialog* d) { Click(d, "Square root"); },
       &VYX_DIALOG_PARAM_SCALING_FUNCTION, 2, true},
      // Data stream.
      {"attach", &VYX_DIALOG_DATASTREAM,
       [](VyxDialog* d) {
         // The leading, doubled and trailing spaces test the clean-up: the text sent has its ends
         // trimmed and each run of blanks reduced to one, as QString::simplified does.
         NthChild<QLineEdit>(d, 0)->setText("  rux.rr://127.0.0.1:5000  stream1 ");
         Click(d, "Attach");
       },
       &VYX_DIALOG_PARAM_ATTACH_DATA_STREAM, QStringLiteral("rux.rr://127.0.0.1:5000 stream1"), true},
      {"detach", &VYX_DIALOG_DATASTREAM,
       [](VyxDialog* d) {
         // Detach takes its text from the same line edit as Attach but sends it under its own key.
         NthChild<QLineEdit>(d, 0)->setText("rux.rr://127.0.0.1:5000 stream1");
         Click(d, "Detach");
       },
       &VYX_DIALOG_PARAM_DETACH_DATA_STREAM, QStringLiteral("rux.rr://127.0.0.1:5000 stream1"), true},
      {"attach refuses an empty text", &VYX_DIALOG_DATASTREAM, [](VyxDialog* d) { Click(d, "Attach"); }, nullptr,
       QVariant(), true},
      // Statistics.
      {"statistic draw", &VYX_DIALOG_STATISTIC, [](VyxDialog* d) { Click(d, "Draw rectangle"); },
       &VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE, true, true},
      {"statistic typed rectangle", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // The four boxes hold the corners in the order llx, lly, urx, ury, the order in which the
         // confirm row's coordinates 1 to 4 come back under those names.
         SetBoxes(d, {2, 3, 10, 12});
         Click(d, "Apply rectangle");
       },
       &VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT, QVariantList{2.0, 3.0, 10.0, 12.0}, true},
      {"statistic rectangle turned over", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // The first and third boxes, 10 and 2, are the wrong way round while 3 and 12 are in
         // order: one reversed axis is enough to refuse the rectangle.
         SetBoxes(d, {10, 3, 2, 12});
         Click(d, "Apply rectangle");
       },
       nullptr, QVariant(), true},
      {"statistic cuts", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // The button takes min and max from the statistics received, here 1 and 9, so these must
         // arrive before the click.
         d->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES,
                                QVariantMap{{"min", 1.0}, {"max", 9.0}, {"mean", 5.0}, {"rms", 5.5}, {"npix", 9}});
         Click(d, "Use min/max as cuts");
       },
       &VYX_DIALOG_PARAM_STATISTIC_CUT_VALUES, QVariantList{1.0, 9.0}, true},
      {"statistic confirm", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // Confirm joins two received parameters into one map, the corners as llx to ury and the
         // statistics under their own names, so both are delivered before the click. The row after
         // this one delivers neither, and Confirm then sends nothing and keeps the dialog open.
         d->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_COORDS, QVariantList{1, 2, 3, 4});
         d->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES,
                                QVariantMap{{"min", 1.0}, {"max", 9.0}, {"mean", 5.0}, {"rms", 5.5}, {"npix", 9}});
         Click(d, "Confirm");
       },
       &VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES,
       QVariantMap{{"llx", 1.0},
                   {"lly", 2.0},
                   {"urx", 3.0},
                   {"ury", 4.0},
                   {"min", 1.0},
                   {"max", 9.0},
                   {"mean", 5.0},
                   {"rms", 5.5},
                   {"npix", 9}},
       false},
      {"statistic confirm without a rectangle stays open", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) { Click(d, "Confirm"); }, nullptr, QVariant(), true},
      {"statistic cancel", &VYX_DIALOG_STATISTIC, [](VyxDialog* d) { Click(d, "Cancel"); },
       &VYX_DIALOG_PARAM_STATISTIC_CLOSED, true, false},
      // Histogram and percentage cuts.
      {"pvcm percentage", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         // The text "98" must come out as the number 98.0, so the dialog has to parse what the
         // combo box holds.
         NthChild<QComboBox>(d, 0)->setCurrentText("98");
         Click(d, "Set");
       },
       &VYX_DIALOG_PARAM_PVCM_AUTO_SET, 98.0, true},
      {"pvcm refuses a bad percentage", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         // 120 is more than a hundred percent; Set must send nothing at all rather than a value
         // limited to 100.
         NthChild<QComboBox>(d, 0)->setCurrentText("120");
         Click(d, "Set");
       },
       nullptr, QVariant(), true},
      {"pvcm apply", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         SetBoxes(d, {100, 2000});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_PVCM_CUT_VALUES, QVariantList{100.0, 2000.0}, true},
      {"pvcm reset", &VYX_DIALOG_PVCM, [](VyxDialog* d) { Click(d, "Reset"); }, &VYX_DIALOG_PARAM_PVCM_RESET, true,
       true},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, so neither settings nor recorded messages carry over from the row
    // before.
    RecordedDialog recorded(*c.dialog);
    // A failing ASSERT leaves the whole test, so the remaining rows do not run; a failing EXPECT
    // lets the loop go on.
    ASSERT_NE(recorded.dialog, nullptr);
    // A widget that was never shown counts as hidden, so without this the isVisible check at the
    // end would fail for each row that expects the dialog to stay open.
    recorded.dialog->show();
    c.act(recorded.dialog.get());
    const auto sent = recorded.Sent();
    if (c.key == nullptr) {
      // GoogleTest evaluates the streamed text only when the check fails, and then the list has a
      // first element, so front() is not called on an empty list.
      EXPECT_TRUE(sent.empty()) << sent.front().first.toStdString();
    } else {
      // Has to precede the lines below, which read sent[0]. A second message is as much a failure
      // as none.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].first, *c.key);
      EXPECT_EQ(sent[0].second, c.value) << sent[0].second.toString().toStdString();
      // QVariant's equality in Qt 5 may convert between types, so whether a value was given at all
      // is checked separately.
      EXPECT_EQ(sent[0].second.isValid(), c.value.isValid());
    }
    EXPECT_EQ(recorded.dialog->isVisible(), c.stays_visible);
  }
}

// Receiving: the state the widget reports shows in the dialog and sends nothing back.
struct ShowCase {
  const char* what;
  const QString* dialog;
  const QString* key;
  QVariant value;
  // Reads back what the dialog displays as one string, so that numbers, check marks, labels and
  // lists all compare with expected in the same way.
  std::function<QString(VyxDialog*)> shown;
  QString expected;
};

// Joins the first count boxes with spaces. QString::number writes a double without trailing zeros,
// so 3.5 and 99.0 give "3.5 99".
QString Boxes(VyxDialog* d, int count) {
  QStringList values;
  for (int i = 0; i < count; ++i) values.append(QString::number(NthChild<QDoubleSpinBox>(d, i)->value()));
  return values.join(' ');
}

// Joins the texts of the checked buttons found at any depth of the dialog. An expected "Min/Max"
// therefore also states that no other button is checked.
QString Checked(VyxDialog* d) {
  QStringList checked;
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
    if (b->isCheckable() && b->isChecked()) checked.append(b->text());
  }
  return checked.join(',');
}

TEST(DialogProtocol, ReceivedStateIsShownAndNotEchoed) {
  // Some rows pin down a conversion as well: a rotation of -90 is shown as 270°, and the scaling
  // name "log" checks the Logarithmic button although a click on a scaling button sends a number.
  const ShowCase cases[] = {
      {"cut values", &VYX_DIALOG_CUTVALUES, &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{3.5, 99.0},
       [](VyxDialog* d) { return Boxes(d, 2); }, "3.5 99"},
      {"cut type", &VYX_DIALOG_CUTVALUES, &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, 1, Checked, "Min/Max"},
      {"flip states", &VYX_DIALOG_SCALEROTATECUT, &VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ, QVariantList{false, true},
       Checked, "Flip horizontal"},
      {"rotation", &VYX_DIALOG_SCALEROTATECUT, &VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, -90,
       [](VyxDialog* d) { return d->findChild<QLabel*>("rotation")->text(); }, "270°"},
      {"auto scale", &VYX_DIALOG_SCALEROTATECUT, &VYX_DIALOG_PARAM_AUTO_SCALE, true, Checked, "Auto"},
      {"scale label", &VYX_DIALOG_SCALEROTATECUT, &VYX_DIALOG_PARAM_NEW_SCALE, "1/4",
       [](VyxDialog* d) { return d->findChild<QLabel*>("scale")->text(); }, "1/4"},
      {"colour map list", &VYX_DIALOG_COLOURMAP, &VYX_DIALOG_PARAM_COLOURMAP_LIST, QStringList{"real", "cool", "grey"},
       [](VyxDialog* d) { return QString::number(NthChild<QListWidget>(d, 0)->count()); }, "3"},
      {"scaling by name", &VYX_DIALOG_COLOURMAP, &VYX_DIALOG_PARAM_SCALING_FUNCTION, "log", Checked, "Logarithmic"},
      {"stream status", &VYX_DIALOG_DATASTREAM, &VYX_DIALOG_PARAM_STATUS_DATA_STREAM,
       QVariant::fromValue(CONNECTION_RECEIVING), [](VyxDialog* d) { return d->findChild<QLabel*>("status")->text(); },
       "receiving"},
      {"stream name", &VYX_DIALOG_DATASTREAM, &VYX_DIALOG_PARAM_NAME_DATA_STREAM, "rux.rr://127.0.0.1:1 s",
       [](VyxDialog* d) { return NthChild<QLineEdit>(d, 0)->text(); }, "rux.rr://127.0.0.1:1 s"},
      {"header lines", &VYX_DIALOG_FITSHEADER, &VYX_DIALOG_PARAM_FITS_HEADER_DATA,
       QStringList{"SIMPLE  =                    T", "NAXIS   =                    2"},
       [](VyxDialog* d) { return NthChild<QPlainTextEdit>(d, 0)->toPlainText(); },
       "SIMPLE  =                    T\nNAXIS   =                    2"},
      {"statistic values", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_PARAM_STATISTIC_VALUES,
       QVariantMap{{"min", -1.5}, {"max", 7.0}, {"mean", 2.25}, {"rms", 3.0}, {"npix", 4}},
       [](VyxDialog* d) {
         QStringList texts;
         // Each label's object name equals its key in the map, and the order of the names here
         // fixes the order of the expected text.
         for (const char* name : {"min", "max", "mean", "rms", "npix"}) texts.append(d->findChild<QLabel*>(name)->text());
         return texts.join(' ');
       },
       "-1.5 7 2.25 3 4"},
      {"statistic corners", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_PARAM_STATISTIC_COORDS, QVariantList{4, 5, 6, 7},
       [](VyxDialog* d) { return Boxes(d, 4); }, "4 5 6 7"},
      {"pvcm cuts", &VYX_DIALOG_PVCM, &VYX_DIALOG_PARAM_PVCM_CUT_VALUES, QVariantList{12.0, 34.0},
       [](VyxDialog* d) { return Boxes(d, 2); }, "12 34"},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedDialog recorded(*c.dialog);
    // The dialog is not shown first, since the readers look at the state of its widgets, which
    // does not depend on visibility.
    recorded.dialog->SetChangedParameter(*c.key, c.value);
    EXPECT_EQ(c.shown(recorded.dialog.get()).toStdString(), c.expected.toStdString());
    // An echo would hand the widget's own state back to it as if a person had chosen it.
    EXPECT_TRUE(recorded.Sent().empty());
  }
}

// Compares pictures of the whole dialog rather than single fields, so a change anywhere in what it
// draws is caught.
TEST(DialogProtocol, ForeignKeysChangeNothing) {
  const QString* names[] = {&VYX_DIALOG_CUTVALUES, &VYX_DIALOG_SCALEROTATECUT, &VYX_DIALOG_COLOURMAP,
                            &VYX_DIALOG_DATASTREAM, &VYX_DIALOG_FITSHEADER,      &VYX_DIALOG_STATISTIC,
                            &VYX_DIALOG_PVCM};
  for (const QString* name : names) {
    RecordedDialog recorded(*name);
    const QPixmap before = recorded.dialog->grab();
    for (const QString* key : {&VYX_DIALOG_PARAM_SLIT_VALUES, &VYX_DIALOG_PARAM_HDU_FILE, &VYX_DIALOG_PARAM_TAG}) {
      // Four numbers are a value that the rectangle key accepts, so a dialog that overlooked the
      // key would have something to put in its boxes.
      recorded.dialog->SetChangedParameter(*key, QVariantList{1.0, 2.0, 3.0, 4.0});
    }
    // QPixmap offers no comparison of contents, while QImage compares pixels, hence the
    // conversion.
    EXPECT_EQ(recorded.dialog->grab().toImage(), before.toImage()) << name->toStdString();
    EXPECT_TRUE(recorded.Sent().empty());
  }
}

}  // namespace
