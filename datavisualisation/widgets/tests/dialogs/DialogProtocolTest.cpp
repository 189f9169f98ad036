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
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>

#include "dialogs/DialogParts.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/widgets/vyxWidget.hpp"

namespace {

using vyx::test::Click;
using vyx::test::NthChild;
using vyx::test::RecordedDialog;

// One row of the sending table: act runs on a new, visible dialog, and afterwards the recorder
// must hold exactly one pair equal to key and value, or nothing at all, and the dialog must be
// open or closed as stays_visible says.
struct SendCase {
  // Printed with any failure of the row, so it has to be distinct enough to find the row again.
  const char* what;
  // Points to one of the dialog id constants. The loop dereferences it without a check, so it may
  // not be null.
  const QString* dialog;
  // May do several things, such as feeding the dialog some state before the click. Whatever the
  // dialog sends during any of these steps counts towards the single message that is expected.
  std::function<void(VyxDialog*)> act;
  const QString* key;  // null: nothing is sent
  // With a null key this is not looked at. With a real key, an empty QVariant means that the
  // message itself must carry an invalid value, as Cancel of the tabular dialog does.
  QVariant value;
  // Whether the dialog is still open after act; false for actions that end the dialog, true for
  // those that are refused or leave it open.
  bool stays_visible;
};

// Fills the first double spin boxes of the dialog, one for each value, in the order in which
// NthChild counts them. The rows below therefore depend on the order of the boxes in the dialog: a
// new box put before the others shifts every value by one.
void SetBoxes(VyxDialog* dialog, std::initializer_list<double> values) {
  int index = 0;
  for (double value : values) NthChild<QDoubleSpinBox>(dialog, index++)->setValue(value);
}

TEST(DialogProtocol, WhatEachControlSends) {
  // The one-line rows start from the state of a new dialog. "Fill" is expected to send true
  // because the click switches it on, while "Lines" of the graphics control sends false because it
  // starts switched on. A pick box size of 20 has to arrive as 21, in a single message, so the
  // even number may not be sent first.
  const SendCase cases[] = {
      // Cut values.
      {"cut type min/max", &VYX_DIALOG_CUTVALUES, [](VyxDialog* d) { Click(d, "Min/Max"); },
       &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, QStringLiteral("MINMAX"), true},
      {"cut type user", &VYX_DIALOG_CUTVALUES, [](VyxDialog* d) { Click(d, "User"); },
       &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, QStringLiteral("USERDEFINED"), true},
      {"cut apply", &VYX_DIALOG_CUTVALUES,
       [](VyxDialog* d) {
         // Filling the boxes may not send anything yet. Only the click on Apply does, with both
         // limits in one list, low before high; a message for each box would make the count three
         // instead of one.
         SetBoxes(d, {10.5, 300});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{10.5, 300.0}, true},
      {"cut apply refuses low above high", &VYX_DIALOG_CUTVALUES,
       [](VyxDialog* d) {
         // The low limit 300 is above the high limit 10, so Apply has to hold the pair back. It is
         // neither swapped nor sent in part, and the dialog stays open for a correction.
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
         // The combo box needs its entries before one can be picked, and handing over the list may
         // not count as a choice: a message at this point would be a second one.
         d->SetInitialParameter(VYX_DIALOG_PARAM_SCALE_LIST, QStringList{"1/2", "1", "2"});
         // activated is the signal Qt gives for a choice by the user, which setCurrentIndex does
         // not emit. Emitting it by hand does not move the current index, so the dialog has to go
         // by the index passed: entry 2 of "1/2", "1", "2" is "2".
         emit NthChild<QComboBox>(d, 0)->activated(2);
       },
       &VYX_DIALOG_PARAM_NEW_SCALE, QStringLiteral("2"), true},
      {"cuts of the scale dialog", &VYX_DIALOG_SCALEROTATECUT,
       [](VyxDialog* d) {
         // Limits below zero are allowed. They go out under the same key as those of the cut
         // values dialog, so the receiver needs no second case for them.
         SetBoxes(d, {-5, 5});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{-5.0, 5.0}, true},
      {"scale dialog confirm", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Confirm"); }, nullptr,
       QVariant(), false},
      {"scale dialog cancel", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Cancel"); }, nullptr, QVariant(),
       false},
      // Colour map.
      {"colour map", &VYX_DIALOG_COLOURMAP,
       [](VyxDialog* d) {
         // The list comes first so that row 1 exists. Filling it may not send a name by itself, or
         // the selection below would be the second message.
         d->SetInitialParameter(VYX_DIALOG_PARAM_COLOURMAP_LIST, QStringList{"real", "cool"});
         // Selecting a row is enough to send, with no Apply in between. Rows count from 0, so row
         // 1 of "real", "cool" is "cool".
         NthChild<QListWidget>(d, 0)->setCurrentRow(1);
       },
       &VYX_DIALOG_PARAM_COLOURMAP_NAME, QStringLiteral("cool"), true},
      {"scaling function", &VYX_DIALOG_COLOURMAP, [](VyxDialog* d) { Click(d, "Square root"); },
       &VYX_DIALOG_PARAM_SCALING_FUNCTION, QStringLiteral("SQUARE ROOT"), true},
      // Data stream.
      {"attach", &VYX_DIALOG_DATASTREAM,
       [](VyxDialog* d) {
         // The text has two blanks in front, two in the middle and one at the end. The value
         // expected has none at the ends and a single one between address and stream name, so the
         // dialog tidies the text before it sends it.
         NthChild<QLineEdit>(d, 0)->setText("  rux.rr://127.0.0.1:5000  stream1 ");
         Click(d, "Attach");
       },
       &VYX_DIALOG_PARAM_ATTACH_DATA_STREAM, QStringLiteral("rux.rr://127.0.0.1:5000 stream1"), true},
      {"detach", &VYX_DIALOG_DATASTREAM,
       [](VyxDialog* d) {
         // Detach takes its text from the same line edit as Attach and sends it in the same form;
         // only the key tells the two apart.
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
         // The boxes hold the lower left corner and then the upper right one: x runs from 2 to 10
         // and y from 3 to 12. The list sent keeps this order.
         SetBoxes(d, {2, 3, 10, 12});
         Click(d, "Apply rectangle");
       },
       &VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT, QVariantList{2.0, 3.0, 10.0, 12.0}, true},
      {"statistic rectangle turned over", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // The left edge 10 lies to the right of the right edge 2. The rectangle is refused as a
         // whole and its corners are not exchanged, although y from 3 to 12 would be fine.
         SetBoxes(d, {10, 3, 2, 12});
         Click(d, "Apply rectangle");
       },
       nullptr, QVariant(), true},
      {"statistic cuts", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // The button has no numbers of its own: it takes min 1 and max 9 from the last values
         // received and leaves mean, rms and npix out. Receiving them sends nothing, so the click
         // gives the only message.
         d->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES,
                                QVariantMap{{"min", 1.0}, {"max", 9.0}, {"mean", 5.0}, {"rms", 5.5}, {"npix", 9}});
         Click(d, "Use min/max as cuts");
       },
       &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{1.0, 9.0}, true},
      {"statistic confirm", &VYX_DIALOG_STATISTIC,
       [](VyxDialog* d) {
         // Corners and values arrive under two keys, and Confirm has to join them. The list 1, 2,
         // 3, 4 comes back in the result as llx, lly, urx and ury.
         d->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_COORDS, QVariantList{1, 2, 3, 4});
         d->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES,
                                QVariantMap{{"min", 1.0}, {"max", 9.0}, {"mean", 5.0}, {"rms", 5.5}, {"npix", 9}});
         // One click does two things: it sends the joined map of nine entries and closes the
         // dialog. Without a rectangle neither happens, as the row after this one checks.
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
         // The percentage is read from the text of the combo box and sent as a number, so the text
         // "98" becomes 98.0.
         NthChild<QComboBox>(d, 0)->setCurrentText("98");
         Click(d, "Set");
       },
       &VYX_DIALOG_PARAM_PVCM_AUTO_SET, 98.0, true},
      {"pvcm refuses a bad percentage", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         // 120 is more than a hundred per cent, so Set has to send nothing instead of limiting the
         // number to 100.
         NthChild<QComboBox>(d, 0)->setCurrentText("120");
         Click(d, "Set");
       },
       nullptr, QVariant(), true},
      {"pvcm apply", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         // This dialog has a key of its own for its cuts, other than the one the cut values and
         // scale dialogs use. Both boxes go out together with Apply.
         SetBoxes(d, {100, 2000});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_PVCM_CUT_VALUES, QVariantList{100.0, 2000.0}, true},
      {"pvcm histogram zoomed to the cuts", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         // The zoom reads the same two boxes as Apply but sends them as the range of the
         // histogram. The cuts themselves may not go out here, since that would be a second
         // message.
         SetBoxes(d, {100, 2000});
         Click(d, "Zoom to cuts");
       },
       &VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, QVariantList{100.0, 2000.0}, true},
      {"pvcm histogram reset", &VYX_DIALOG_PVCM, [](VyxDialog* d) { Click(d, "Reset"); }, &VYX_DIALOG_PARAM_PVCM_RESET,
       true, true},
      // Pick.
      {"pick mode cursor, not picking", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { Click(d, "Cursor"); },
       &VYX_DIALOG_PARAM_PICK_MODE, static_cast<int>(CURSOR_INACTIVE_PICK), true},
      {"pick on", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { Click(d, "Pick"); }, &VYX_DIALOG_PARAM_PICK_MODE,
       static_cast<int>(OBJECT_PICK), true},
      {"pick on in cursor mode", &VYX_DIALOG_PICKOBJECT,
       [](VyxDialog* d) {
         // Pick depends on the mode reported before. In a new dialog the click gives OBJECT_PICK,
         // as in the row above; after CURSOR_INACTIVE_PICK has arrived it has to give CURSOR_PICK.
         // The reported mode may not be sent back, or two messages would be counted.
         d->SetChangedParameter(VYX_DIALOG_PARAM_PICK_MODE, static_cast<int>(CURSOR_INACTIVE_PICK));
         Click(d, "Pick");
       },
       &VYX_DIALOG_PARAM_PICK_MODE, static_cast<int>(CURSOR_PICK), true},
      {"pick box size", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { NthChild<QSpinBox>(d, 0)->setValue(21); },
       &VYX_DIALOG_PARAM_PICK_RECTANGLESIZE, 21, true},
      {"pick box size stays odd", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { NthChild<QSpinBox>(d, 0)->setValue(20); },
       &VYX_DIALOG_PARAM_PICK_RECTANGLESIZE, 21, true},
      {"pick magnify factor", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { emit NthChild<QComboBox>(d, 0)->activated(2); },
       &VYX_DIALOG_PARAM_PICK_MAGNIFY_FACTOR, 8, true},
      {"pick samples", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { NthChild<QSpinBox>(d, 1)->setValue(5); },
       &VYX_DIALOG_PARAM_PICK_NUMBER_SAMPLES, 5, true},
      {"pick confirm", &VYX_DIALOG_PICKOBJECT,
       [](VyxDialog* d) {
         // Confirm needs a result to give back. The map goes out as it came in and under the same
         // key; without it the dialog sends nothing and stays open, as the next row checks.
         d->SetChangedParameter(VYX_DIALOG_PARAM_PICK_RETURN_VALUES, QVariantMap{{"x", 20.3}, {"y", 17.6}});
         Click(d, "Confirm");
       },
       &VYX_DIALOG_PARAM_PICK_RETURN_VALUES, QVariantMap{{"x", 20.3}, {"y", 17.6}}, false},
      {"pick confirm without a result stays open", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { Click(d, "Confirm"); },
       nullptr, QVariant(), true},
      {"pick cancel", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { Click(d, "Cancel"); },
       &VYX_DIALOG_PARAM_PICK_CANCELLED, true, false},
      {"pick closed by the widget", &VYX_DIALOG_PICKOBJECT,
       [](VyxDialog* d) { d->SetChangedParameter(VYX_DIALOG_PARAM_PICK_CLOSED, true); }, nullptr, QVariant(), false},
      // Magnification.
      {"magnify factor", &VYX_DIALOG_MAGNIFICATION, [](VyxDialog* d) { emit NthChild<QComboBox>(d, 0)->activated(2); },
       &VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR, 8, true},
      // Bias, slot 3 (index 2) selected.
      {"bias store", &VYX_DIALOG_BIAS,
       [](VyxDialog* d) {
         // Selecting a slot alone sends nothing. The message that follows holds the name only,
         // without the number of the selected slot.
         NthChild<QListWidget>(d, 0)->setCurrentRow(2);
         // Line edit 0 holds the name for storing; line edit 1, used by the load case below, holds
         // the path of the file.
         NthChild<QLineEdit>(d, 0)->setText("dark");
         Click(d, "Store current image");
       },
       &VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE, QStringLiteral("dark"), true},
      {"bias load", &VYX_DIALOG_BIAS,
       [](VyxDialog* d) {
         NthChild<QListWidget>(d, 0)->setCurrentRow(2);
         // The path goes into the second line edit. If it went into the first, the load would be
         // refused for want of a file, as the row after this one shows.
         NthChild<QLineEdit>(d, 1)->setText("/data/bias.fits");
         Click(d, "Load file");
       },
       &VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC, QStringLiteral("/data/bias.fits"), true},
      {"bias load without a file", &VYX_DIALOG_BIAS, [](VyxDialog* d) { Click(d, "Load file"); }, nullptr, QVariant(),
       true},
      {"bias apply", &VYX_DIALOG_BIAS,
       [](VyxDialog* d) {
         // Apply sends the row counted from 0, so the slot that the list shows as "3:" goes out as
         // 2.
         NthChild<QListWidget>(d, 0)->setCurrentRow(2);
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_BIAS_APPLY_BIAS, 2, true},
      {"bias display", &VYX_DIALOG_BIAS,
       [](VyxDialog* d) {
         // Row 4 is the last of the five slots, shown as "5:", and is sent as 4.
         NthChild<QListWidget>(d, 0)->setCurrentRow(4);
         Click(d, "Display");
       },
       &VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED, 4, true},
      {"bias enable", &VYX_DIALOG_BIAS, [](VyxDialog* d) { Click(d, "Subtract bias"); },
       &VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS, true, true},
      {"bias clear", &VYX_DIALOG_BIAS,
       [](VyxDialog* d) {
         // Clear names the selected slot by its row, here 1. Clear all needs no selection and
         // sends true under another key.
         NthChild<QListWidget>(d, 0)->setCurrentRow(1);
         Click(d, "Clear");
       },
       &VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED, 1, true},
      {"bias clear all", &VYX_DIALOG_BIAS, [](VyxDialog* d) { Click(d, "Clear all"); }, &VYX_DIALOG_PARAM_BIAS_CLEAR_ALL,
       true, true},
      // Tabular region.
      {"tabular resize", &VYX_DIALOG_TABULARREGION, [](VyxDialog* d) { emit NthChild<QComboBox>(d, 0)->activated(0); },
       &VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE, 3, true},
      {"tabular confirm", &VYX_DIALOG_TABULARREGION,
       [](VyxDialog* d) {
         // The region is one pixel, n 1 with the single value 7, at x 4 and y 5. The entry npix
         // comes in with it but is absent from the map expected back, so Confirm returns position,
         // size and values without the statistics.
         d->SetChangedParameter(VYX_DIALOG_PARAM_TABULAR_REGION_DATA,
                                QVariantMap{{"x", 4}, {"y", 5}, {"n", 1}, {"values", QVariantList{7.0}}, {"npix", 1}});
         Click(d, "Confirm");
       },
       &VYX_DIALOG_PARAM_TABULAR_REGION_DATA, QVariantMap{{"x", 4}, {"y", 5}, {"n", 1}, {"values", QVariantList{7.0}}},
       false},
      {"tabular confirm without a region stays open", &VYX_DIALOG_TABULARREGION,
       [](VyxDialog* d) { Click(d, "Confirm"); }, nullptr, QVariant(), true},
      {"tabular cancel", &VYX_DIALOG_TABULARREGION, [](VyxDialog* d) { Click(d, "Cancel"); },
       &VYX_DIALOG_PARAM_TABULAR_REGION_DATA, QVariant(), false},
      // Reference line and distance.
      {"refline draw", &VYX_DIALOG_REFERENCELINE, [](VyxDialog* d) { Click(d, "Draw line"); },
       &VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE, true, true},
      {"distance draw", &VYX_DIALOG_DISTANCE, [](VyxDialog* d) { Click(d, "Draw line"); },
       &VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE, true, true},
      {"distance confirm", &VYX_DIALOG_DISTANCE,
       [](VyxDialog* d) {
         // The result arrives under one key and leaves under another, with the same entries.
         // Entries that were not given, such as dy, are not added.
         d->SetChangedParameter(VYX_DIALOG_PARAM_DISTANCE_VALUES, QVariantMap{{"pixels", 5.0}, {"dx", 3.0}});
         Click(d, "Confirm");
       },
       &VYX_DIALOG_PARAM_DISTANCE_RETURN_VALUES, QVariantMap{{"pixels", 5.0}, {"dx", 3.0}}, false},
      {"distance confirm without a line stays open", &VYX_DIALOG_DISTANCE, [](VyxDialog* d) { Click(d, "Confirm"); },
       nullptr, QVariant(), true},
      {"distance cancel", &VYX_DIALOG_DISTANCE, [](VyxDialog* d) { Click(d, "Cancel"); },
       &VYX_DIALOG_PARAM_DISTANCE_CLOSED, true, false},
      // Slit.
      {"slit draw", &VYX_DIALOG_SLIT, [](VyxDialog* d) { Click(d, "Draw slit"); }, &VYX_DIALOG_PARAM_SLIT_DRAW_MODE, true,
       true},
      // The slit always draws its centre lines: no control claims to switch them.
      {"slit has no centre line box", &VYX_DIALOG_SLIT,
       [](VyxDialog* d) { EXPECT_EQ(vyx::test::ButtonNamed(d, "Centre line"), nullptr); }, nullptr, QVariant(), true},
      {"slit typed", &VYX_DIALOG_SLIT,
       [](VyxDialog* d) {
         // The boxes are x, y, width, height and angle in this order, so 45 is the angle. Apply
         // turns them into a map with these names.
         SetBoxes(d, {10, 20, 4, 30, 45});
         Click(d, "Apply");
       },
       &VYX_DIALOG_PARAM_SLIT_VALUES,
       QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 4.0}, {"height", 30.0}, {"angle", 45.0}}, true},
      {"slit refuses a flat slit", &VYX_DIALOG_SLIT,
       [](VyxDialog* d) {
         // Width 0 makes the slit flat. Position, height and angle are valid here, so the refusal
         // can come only from the width.
         SetBoxes(d, {10, 20, 0, 30, 45});
         Click(d, "Apply");
       },
       nullptr, QVariant(), true},
      {"slit confirm", &VYX_DIALOG_SLIT,
       [](VyxDialog* d) {
         // The slit reported by the widget is what Confirm returns, without any typing by the
         // user. The angle of -30 has to come back with its sign, not as 330, and the key changes
         // from the current values to the return values.
         d->SetChangedParameter(VYX_DIALOG_PARAM_SLIT_VALUES,
                                QVariantMap{{"x", 1.5}, {"y", 2.5}, {"width", 3.0}, {"height", 9.0}, {"angle", -30.0}});
         Click(d, "Confirm");
       },
       &VYX_DIALOG_PARAM_SLIT_RETURN_VALUES,
       QVariantMap{{"x", 1.5}, {"y", 2.5}, {"width", 3.0}, {"height", 9.0}, {"angle", -30.0}}, false},
      {"slit confirm without a slit stays open", &VYX_DIALOG_SLIT, [](VyxDialog* d) { Click(d, "Confirm"); }, nullptr,
       QVariant(), true},
      {"slit cancel", &VYX_DIALOG_SLIT, [](VyxDialog* d) { Click(d, "Cancel"); }, &VYX_DIALOG_PARAM_SLIT_CLOSED, true,
       false},
      // Graphical elements.
      {"draw mode rectangle", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { Click(d, "Rectangle"); },
       &VYX_DIALOG_PARAM_DRAW_MODE, QStringLiteral("rectangle"), true},
      {"draw mode none", &VYX_DIALOG_GRAPHICALELEMENTS,
       [](VyxDialog* d) {
         // Puts the dialog into line mode first, so that the click on None is a real change of
         // mode. The mode received here may not be sent back.
         d->SetChangedParameter(VYX_DIALOG_PARAM_DRAW_MODE, "line");
         Click(d, "None");
       },
       &VYX_DIALOG_PARAM_DRAW_MODE, QStringLiteral(""), true},
      {"line width", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { NthChild<QSpinBox>(d, 0)->setValue(3); },
       &VYX_DIALOG_PARAM_LINE_THICKNESS, 3, true},
      {"line colour", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { emit NthChild<QComboBox>(d, 0)->activated(2); },
       &VYX_DIALOG_PARAM_LINE_COLOR, QColor("blue"), true},
      {"line style", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { emit NthChild<QComboBox>(d, 1)->activated(1); },
       &VYX_DIALOG_PARAM_LINE_STYLE, static_cast<int>(Qt::DashLine), true},
      {"fill", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { Click(d, "Fill"); }, &VYX_DIALOG_PARAM_FILL_ENABLED,
       true, true},
      {"fill colour", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { emit NthChild<QComboBox>(d, 2)->activated(0); },
       &VYX_DIALOG_PARAM_FILL_COLOR, QColor("red"), true},
      {"tag", &VYX_DIALOG_GRAPHICALELEMENTS,
       [](VyxDialog* d) {
         // The line edit is found by its object name, so renaming it in the dialog makes findChild
         // return null and this line crash. The blanks around the text are expected to be gone in
         // the message.
         d->findChild<QLineEdit*>("tag")->setText(" stars ");
         // setText does not emit editingFinished; in use, Return or the loss of focus does. It is
         // emitted by hand because the tag is sent when editing ends and not while the user types.
         emit d->findChild<QLineEdit*>("tag")->editingFinished();
       },
       &VYX_DIALOG_PARAM_TAG, QStringLiteral("stars"), true},
      {"rotation", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { NthChild<QDoubleSpinBox>(d, 0)->setValue(30); },
       &VYX_DIALOG_PARAM_ROTATION_ANGLE, 30.0, true},
      {"scale threshold", &VYX_DIALOG_GRAPHICALELEMENTS,
       [](VyxDialog* d) {
         // Sent before the choice so that the combo box has scales to offer besides its fixed
         // first entry.
         d->SetInitialParameter(VYX_DIALOG_PARAM_SCALE_THRESHOLD_LIST, QStringList{"1/4", "1/2", "[2]"});
         // Entry 0 stands for any scale and is sent as 0.0, so the list starts at entry 1. Entry 1
         // is "1/4" and entry 2 is "1/2", which has to be sent as the number 0.5 and not as text.
         emit NthChild<QComboBox>(d, 4)->activated(2);
       },
       &VYX_DIALOG_PARAM_SCALE_THRESHOLD, 0.5, true},
      {"scale threshold any", &VYX_DIALOG_GRAPHICALELEMENTS,
       [](VyxDialog* d) { emit NthChild<QComboBox>(d, 4)->activated(0); }, &VYX_DIALOG_PARAM_SCALE_THRESHOLD, 0.0, true},
      {"delete selected", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { Click(d, "Delete selected"); },
       &VYX_DIALOG_PARAM_DELETE_ELEMENT, QStringLiteral("selected_item"), true},
      // Graphics control.
      {"hide lines", &VYX_DIALOG_GRAPHICSCONTROL, [](VyxDialog* d) { Click(d, "Lines"); }, &VYX_DIALOG_PARAM_SHOW_LINES,
       false, true},
      {"hide rectangles", &VYX_DIALOG_GRAPHICSCONTROL, [](VyxDialog* d) { Click(d, "Rectangles"); },
       &VYX_DIALOG_PARAM_SHOW_RECTANGLES, false, true},
      {"hide crosses", &VYX_DIALOG_GRAPHICSCONTROL, [](VyxDialog* d) { Click(d, "Crosses"); },
       &VYX_DIALOG_PARAM_SHOW_CROSSES, false, true},
      {"hide texts", &VYX_DIALOG_GRAPHICSCONTROL, [](VyxDialog* d) { Click(d, "Texts"); }, &VYX_DIALOG_PARAM_SHOW_TEXT,
       false, true},
      {"hide ellipses", &VYX_DIALOG_GRAPHICSCONTROL, [](VyxDialog* d) { Click(d, "Ellipses"); },
       &VYX_DIALOG_PARAM_SHOW_ELLIPSES, false, true},
      {"hide all", &VYX_DIALOG_GRAPHICSCONTROL, [](VyxDialog* d) { Click(d, "All elements"); },
       &VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS, false, true},
      {"show one tag", &VYX_DIALOG_GRAPHICSCONTROL,
       [](VyxDialog* d) {
         // The tag is trimmed here in the same way as in the dialog for graphical elements, so
         // both send the same text for the same tag.
         NthChild<QLineEdit>(d, 0)->setText(" stars ");
         Click(d, "Show only tag");
       },
       &VYX_DIALOG_PARAM_SHOW_TAG, QStringLiteral("stars"), true},
      {"show checked ids", &VYX_DIALOG_GRAPHICSCONTROL,
       [](VyxDialog* d) {
         // The ids arrive as a list and are all checked at first; otherwise "line: 1" and "text:
         // 3", which nobody checks here, would be missing from the result.
         d->SetChangedParameter(VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST, QStringList{"line: 1", "cross: 2", "text: 3"});
         // Taking off a check mark sends nothing yet. The change goes out with the button below.
         NthChild<QListWidget>(d, 0)->item(1)->setCheckState(Qt::Unchecked);
         // The ids still checked are joined with a comma and no blank into one string, although
         // they came in as a list under this same key.
         Click(d, "Show only checked");
       },
       &VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST, QStringLiteral("line: 1,text: 3"), true},
      // HDUs.
      {"hdu needs a selection", &VYX_DIALOG_HDU, [](VyxDialog* d) { Click(d, "Load selected"); }, nullptr, QVariant(),
       true},
      {"hdu all needs a listing", &VYX_DIALOG_HDU, [](VyxDialog* d) { Click(d, "Load all as one"); }, nullptr,
       QVariant(), true},
  };
  for (const SendCase& c : cases) {
    // Adds the name of the row to each failure inside this pass of the loop. All rows share the
    // same checks, so the line of the check alone would not tell which row failed.
    SCOPED_TRACE(c.what);
    // A new dialog for each row, so that no selection, mode or result is left over from the row
    // before.
    RecordedDialog recorded(*c.dialog);
    // A failed ASSERT leaves the whole test and the later rows do not run. That is wanted here, as
    // the next line uses the pointer.
    ASSERT_NE(recorded.dialog, nullptr);
    // isVisible is false for a dialog that was never shown, so without this the rows that expect
    // it to stay open would fail.
    recorded.dialog->show();
    c.act(recorded.dialog.get());
    const auto sent = recorded.Sent();
    if (c.key == nullptr) {
      // The text after << is evaluated only if the check fails, and then the list has at least one
      // entry. front() is therefore not called on an empty list.
      EXPECT_TRUE(sent.empty()) << sent.front().first.toStdString();
    } else {
      // This has to be an ASSERT because entry 0 is read next. Asking for exactly one message also
      // finds controls that send twice or send back what they were given.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].first, *c.key);
      // toString gives no text for a map or a list, so for those rows the failure message may show
      // little more than the name of the row.
      EXPECT_EQ(sent[0].second, c.value) << sent[0].second.toString().toStdString();
      // States on its own that an invalid value is expected as such. Cancel of the tabular dialog
      // uses the same key as its Confirm, and only the invalid value tells the receiver that there
      // is no result.
      EXPECT_EQ(sent[0].second.isValid(), c.value.isValid());
    }
    // Checked for both kinds of row: a refused action must leave the dialog open, and an action
    // that sends nothing may still close it, as Confirm of the scale dialog does.
    EXPECT_EQ(recorded.dialog->isVisible(), c.stays_visible);
  }
}

// Confirm ends a dialog as accepted, Cancel and Esc as rejected: the image widget completes or
// cancels a pending interactive command on these as well as on the dialog's own keys.
TEST(DialogProtocol, ConfirmAcceptsCancelAndEscReject) {
  // Each dialog comes with a result to feed it, because Confirm without one is refused and would
  // not end the dialog. The scale dialog needs none and has an empty map.
  const std::pair<const QString*, QVariantMap> dialogs[] = {
      {&VYX_DIALOG_STATISTIC, {{"llx", 1}, {"lly", 1}, {"urx", 2}, {"ury", 2}, {"npix", 4}}},
      {&VYX_DIALOG_PICKOBJECT, {{"x", 1.0}}},
      {&VYX_DIALOG_TABULARREGION, {{"x", 1}, {"y", 1}, {"n", 1}, {"values", QVariantList{1.0}}}},
      {&VYX_DIALOG_DISTANCE, {{"pixels", 1.0}}},
      {&VYX_DIALOG_SLIT, {{"x", 1.0}, {"y", 1.0}, {"width", 1.0}, {"height", 1.0}, {"angle", 0.0}}},
      {&VYX_DIALOG_SCALEROTATECUT, {}}};
  // The keys for the results above, matched by position only: both arrays must keep the same order
  // and length. The statistics take corners and values here in one map under the key for initial
  // values, not under two keys as in the sending table.
  const QString results[] = {VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES,
                             VYX_DIALOG_PARAM_PICK_RETURN_VALUES,
                             VYX_DIALOG_PARAM_TABULAR_REGION_DATA,
                             VYX_DIALOG_PARAM_DISTANCE_VALUES,
                             VYX_DIALOG_PARAM_SLIT_VALUES,
                             QString()};
  int index = 0;
  for (const auto& entry : dialogs) {
    // The index moves once for each dialog, outside the loop over the actions, so Confirm, Cancel
    // and Esc of one dialog use the same key.
    const QString result_key = results[index++];
    // Each action ends the dialog, so each one gets a new dialog: six dialogs with three actions
    // make 18 runs.
    for (const char* action : {"Confirm", "Cancel", "Esc"}) {
      SCOPED_TRACE(entry.first->toStdString() + " " + action);
      RecordedDialog recorded(*entry.first);
      // The empty key marks the dialog that has no result to receive, and nothing is fed to it.
      if (!result_key.isEmpty()) recorded.dialog->SetChangedParameter(result_key, entry.second);
      recorded.dialog->show();
      // The spies have to be connected before the action, as they count only what is emitted after
      // their creation.
      QSignalSpy accepted(recorded.dialog.get(), &QDialog::accepted);
      QSignalSpy rejected(recorded.dialog.get(), &QDialog::rejected);
      if (QString(action) == "Esc") {
        // QDialog itself turns Escape into reject(). The key is sent to the dialog, not to one of
        // its controls, and it has to end the same way as the Cancel button.
        QTest::keyClick(recorded.dialog.get(), Qt::Key_Escape);
      } else {
        Click(recorded.dialog.get(), action);
      }
      // Both signals are counted for every action: Confirm gives 1 accepted and 0 rejected, the
      // other two 0 and 1. A dialog that emits both, or one of them twice, fails.
      EXPECT_EQ(accepted.count(), QString(action) == "Confirm" ? 1 : 0);
      EXPECT_EQ(rejected.count(), QString(action) == "Confirm" ? 0 : 1);
      EXPECT_FALSE(recorded.dialog->isVisible());
    }
  }
}

// Receiving: the state the widget reports shows in the dialog and sends nothing back.
struct ShowCase {
  // Names the row in a failure, as in SendCase.
  const char* what;
  const QString* dialog;
  // The one key that the loop sends to the dialog. It may not be null, since here each row has
  // something to receive.
  const QString* key;
  QVariant value;
  // Reads back as text what the controls hold. It may also send more keys before it reads, which
  // is how one row tests a sequence of messages.
  std::function<QString(VyxDialog*)> shown;
  QString expected;
};

QString Boxes(VyxDialog* d, int count) {
  QStringList values;
  for (int i = 0; i < count; ++i) values.append(QString::number(NthChild<QDoubleSpinBox>(d, i)->value()));
  return values.join(' ');
}

// Lists the texts of all buttons that are switched on, whether radio buttons, check boxes or
// checkable push buttons, in the order findChildren gives them. A row thus also fails if a button
// is on that it does not name, and a new button that starts switched on changes the expected
// texts.
QString Checked(VyxDialog* d) {
  QStringList checked;
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
    if (b->isCheckable() && b->isChecked()) checked.append(b->text());
  }
  return checked.join(',');
}

TEST(DialogProtocol, ReceivedStateIsShownAndNotEchoed) {
  // Several rows fix how a value is read. The cut type may come as the number 1 or as a name, the
  // flip states are vertical and then horizontal, so false, true checks only "Flip horizontal",
  // and a turn by -90 shows as 270°, an angle from 0 up to 360.
  const ShowCase cases[] = {
      {"cut values", &VYX_DIALOG_CUTVALUES, &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{3.5, 99.0},
       [](VyxDialog* d) { return Boxes(d, 2); }, "3.5 99"},
      {"cut type by number", &VYX_DIALOG_CUTVALUES, &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, 1, Checked, "Min/Max"},
      {"cut type by name", &VYX_DIALOG_CUTVALUES, &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, "USERDEFINED", Checked, "User"},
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
         // The labels are found by object names equal to the entries of the map, so these names
         // are part of what the test relies on.
         QStringList texts;
         for (const char* name : {"min", "max", "mean", "rms", "npix"})
           texts.append(d->findChild<QLabel*>(name)->text());
         return texts.join(' ');
       },
       "-1.5 7 2.25 3 4"},
      {"statistic corners", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_PARAM_STATISTIC_COORDS, QVariantList{4, 5, 6, 7},
       [](VyxDialog* d) { return Boxes(d, 4); }, "4 5 6 7"},
      {"pvcm cuts", &VYX_DIALOG_PVCM, &VYX_DIALOG_PARAM_PVCM_CUT_VALUES, QVariantList{12.0, 34.0},
       [](VyxDialog* d) { return Boxes(d, 2); }, "12 34"},
      {"pick result", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_PARAM_PICK_RETURN_VALUES,
       QVariantMap{{"x", 20.25}, {"fwhm_x", 4.5}},
       [](VyxDialog* d) { return d->findChild<QLabel*>("x")->text() + " " + d->findChild<QLabel*>("fwhm_x")->text(); },
       "20.25 4.5"},
      {"pick mode", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_PARAM_PICK_MODE, QVariant::fromValue(CURSOR_INACTIVE_PICK),
       Checked, "Cursor"},
      {"pick activated", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_PARAM_PICK_ACTIVATED, true, Checked, "Object,Pick"},
      {"pick mode on", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_PARAM_PICK_MODE, static_cast<int>(CURSOR_PICK), Checked,
       "Cursor,Pick"},
      {"pick result as a list", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_PARAM_PICK_RETURN_VALUES,
       QVariantList{20.5, 17.25, 4.5, 4.75, 100.0, 900.0},
       [](VyxDialog* d) {
         // The list has six numbers and no names, so position decides: x, y, the two widths,
         // background and peak. Nothing is given for the angle, and its label shows "-" instead of
         // a number.
         QStringList texts;
         for (const char* name : {"x", "y", "fwhm_x", "fwhm_y", "background", "peak", "angle"}) {
           texts.append(d->findChild<QLabel*>(name)->text());
         }
         return texts.join(' ');
       },
       "20.5 17.25 4.5 4.75 100 900 -"},
      {"statistic values as a list", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_PARAM_STATISTIC_VALUES,
       QVariantList{2, 3, 4, 5, -1.5, 7.0, 2.25, 3.0, 4},
       [](VyxDialog* d) {
         // Nine numbers in one list: the first four, 2 3 4 5, are the corners and go to the boxes,
         // the other five go to the labels from min to npix.
         QStringList texts;
         for (const char* name : {"min", "max", "mean", "rms", "npix"}) texts.append(d->findChild<QLabel*>(name)->text());
         return Boxes(d, 4) + " " + texts.join(' ');
       },
       "2 3 4 5 -1.5 7 2.25 3 4"},
      {"distance as a list without degrees", &VYX_DIALOG_DISTANCE, &VYX_DIALOG_PARAM_DISTANCE_VALUES,
       QVariantList{3.0, 4.0, 5.0, -1.0},
       [](VyxDialog* d) {
         // The fourth number is the distance in degrees, and -1 says that there is none. The label
         // then shows "-", while dx 3, dy 4 and their length of 5 pixels appear as given. The next
         // row has a real value, 0.0025.
         QStringList texts;
         for (const char* name : {"dx", "dy", "pixels", "degrees"}) texts.append(d->findChild<QLabel*>(name)->text());
         return texts.join(' ');
       },
       "3 4 5 -"},
      {"distance as a list with degrees", &VYX_DIALOG_DISTANCE, &VYX_DIALOG_PARAM_DISTANCE_VALUES,
       QVariantList{3.0, 4.0, 5.0, 0.0025},
       [](VyxDialog* d) { return d->findChild<QLabel*>("degrees")->text(); }, "0.0025"},
      {"slit as a list", &VYX_DIALOG_SLIT, &VYX_DIALOG_PARAM_SLIT_VALUES, QVariantList{5.0, 6.0, 2.0, 8.0, 12.5},
       [](VyxDialog* d) { return Boxes(d, 5); }, "5 6 2 8 12.5"},
      {"bias stored", &VYX_DIALOG_BIAS, &VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES, 3,
       [](VyxDialog* d) { return QString::number(NthChild<QListWidget>(d, 0)->currentRow()); }, "3"},
      {"histogram counts between the cuts", &VYX_DIALOG_PVCM, &VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES,
       QVariantList{1, 5, 2},
       [](VyxDialog* d) {
         // Three numbers under this key are counts for the plot, whereas the dialog sends two
         // numbers under it as a range. The counts 1, 5, 2 are put together without a separator as
         // "152", which is clear only for single digits.
         QString counts;
         for (double c : d->findChild<vyx_dialogs::CurvePlot*>()->Values()) counts += QString::number(c);
         return counts;
       },
       "152"},
      {"hdu rows as texts", &VYX_DIALOG_HDU, &VYX_DIALOG_PARAM_HDU_TABLE_DATA, QStringList{"HDU 0", "HDU 1"},
       [](VyxDialog* d) {
         // Plain texts instead of maps still give one row each. Row 1 shows its number in column 0
         // and the text received in column 2.
         auto* table = NthChild<QTableWidget>(d, 0);
         return QString::number(table->rowCount()) + " " + table->item(1, 0)->text() + " " + table->item(1, 2)->text();
       },
       "2 1 HDU 1"},
      {"bias slots", &VYX_DIALOG_BIAS, &VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES, QStringList{"dark", "", "flat"},
       [](VyxDialog* d) {
         // Reads all five slots although only three names were sent. The rows are numbered from 1,
         // and slots 4 and 5, for which no name came, show "(empty)".
         QStringList rows;
         for (int i = 0; i < 5; ++i) rows.append(NthChild<QListWidget>(d, 0)->item(i)->text());
         return rows.join('|');
       },
       "1: dark|2: (empty)|3: flat|4: (empty)|5: (empty)"},
      {"bias enabled", &VYX_DIALOG_BIAS, &VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS, true, Checked, "Subtract bias"},
      {"tabular region", &VYX_DIALOG_TABULARREGION, &VYX_DIALOG_PARAM_TABULAR_REGION_DATA,
       QVariantMap{{"x", 10}, {"y", 20}, {"n", 3}, {"values", QVariantList{1, 2, 3, 4, 5, 6, 7, 8, std::nan("")}}},
       [](VyxDialog* d) {
         // x 10 and y 20 are the centre of the 3 by 3 region and the top row has the highest y, so
         // the first headers are 20 + 1 = 21 and 10 - 1 = 9. The values run along the rows from
         // the top: row 1, column 2 is index 1 * 3 + 2 = 5, which holds 6. The last value is not a
         // number and its cell stays blank.
         auto* table = NthChild<QTableWidget>(d, 0);
         return table->verticalHeaderItem(0)->text() + " " + table->horizontalHeaderItem(0)->text() + " " +
                table->item(0, 0)->text() + " " + table->item(1, 2)->text() + " [" + table->item(2, 2)->text() + "]";
       },
       "21 9 1 6 []"},
      {"tabular values alone, then the position", &VYX_DIALOG_TABULARREGION, &VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA,
       QVariantList{10.0, 20.0, 3.0},
       [](VyxDialog* d) {
         // The loop has already sent the position; now the nine values come as a plain list
         // without one. The dialog has to bring together the two halves, which arrive under
         // different keys.
         d->SetChangedParameter(VYX_DIALOG_PARAM_TABULAR_REGION_DATA, QVariantList{1, 2, 3, 4, 5, 6, 7, 8, 9});
         // The position comes once more, after the values, and may not clear them. The headers
         // then read 21 for the first row and 11 for the last column, and row 2, column 0 holds
         // the value at index 6, which is 7. The mean was not sent: 45 / 9 gives the 5 shown.
         d->SetChangedParameter(VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA, QVariantList{10.0, 20.0, 3.0});
         auto* table = NthChild<QTableWidget>(d, 0);
         return table->verticalHeaderItem(0)->text() + " " + table->horizontalHeaderItem(2)->text() + " " +
                table->item(2, 0)->text() + " " + d->findChild<QLabel*>("mean")->text();
       },
       "21 11 7 5"},
      {"tabular statistics", &VYX_DIALOG_TABULARREGION, &VYX_DIALOG_PARAM_TABULAR_REGION_STATISTICDATA,
       QVariantMap{{"mean", 4.5}, {"npix", 8}},
       [](VyxDialog* d) { return d->findChild<QLabel*>("mean")->text() + " " + d->findChild<QLabel*>("npix")->text(); },
       "4.5 8"},
      {"distance without degrees", &VYX_DIALOG_DISTANCE, &VYX_DIALOG_PARAM_DISTANCE_VALUES,
       QVariantMap{{"pixels", 5.0}},
       [](VyxDialog* d) {
         // In a map the missing entry says that there are no degrees, where the list form uses -1.
         // Both show "-".
         return d->findChild<QLabel*>("pixels")->text() + " " + d->findChild<QLabel*>("degrees")->text();
       },
       "5 -"},
      {"refline profile", &VYX_DIALOG_REFERENCELINE, &VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES,
       QVariantList{4.0, std::nan(""), 1.0, 7.0},
       [](VyxDialog* d) {
         // The value that is not a number counts as a sample, so count is 4, but it is left out of
         // the rest: min 1, max 7 and mean (4 + 1 + 7) / 3 = 4.
         QStringList texts;
         for (const char* name : {"count", "min", "max", "mean"}) texts.append(d->findChild<QLabel*>(name)->text());
         return texts.join(' ');
       },
       "4 1 7 4"},
      {"refline ends", &VYX_DIALOG_REFERENCELINE, &VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES, QVariantList{1, 2, 30, 40},
       [](VyxDialog* d) {
         // The four numbers are the start and the end of the line, each as x and y.
         return d->findChild<QLabel*>("start")->text() + " / " + d->findChild<QLabel*>("end")->text();
       },
       "1, 2 / 30, 40"},
      {"slit", &VYX_DIALOG_SLIT, &VYX_DIALOG_PARAM_SLIT_INITIAL_VALUES,
       QVariantMap{{"x", 5.0}, {"y", 6.0}, {"width", 2.0}, {"height", 8.0}, {"angle", 12.5}},
       [](VyxDialog* d) { return Boxes(d, 5); }, "5 6 2 8 12.5"},
      {"element colour not listed", &VYX_DIALOG_GRAPHICALELEMENTS, &VYX_DIALOG_PARAM_LINE_COLOR, QColor(1, 2, 3),
       [](VyxDialog* d) { return NthChild<QComboBox>(d, 0)->currentText(); }, "#010203"},
      {"element mode", &VYX_DIALOG_GRAPHICALELEMENTS, &VYX_DIALOG_PARAM_DRAW_MODE, "ellipse", Checked, "Ellipse"},
      {"graphics ids", &VYX_DIALOG_GRAPHICSCONTROL, &VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST,
       QStringList{"line: 1", "cross: 2"},
       [](VyxDialog* d) { return QString::number(NthChild<QListWidget>(d, 0)->count()); }, "2"},
      {"graphics kind state", &VYX_DIALOG_GRAPHICSCONTROL, &VYX_DIALOG_PARAM_SHOW_CROSSES, false, Checked,
       "All elements,Lines,Rectangles,Texts,Ellipses"},
      {"fits table", &VYX_DIALOG_FITSTABLE, &VYX_DIALOG_PARAM_FITS_TABLE_DATA,
       QVariantMap{{"rows", 1000},
                   {"columns", 2},
                   {"names", QStringList{"ID", "NAME"}},
                   {"data", QVariantList{QStringList{"1", "alpha"}, QStringList{"2", "beta"}}}},
       [](VyxDialog* d) {
         // The summary has to keep two numbers apart: the table has 1000 rows in all, while only
         // the two rows in data were sent and can be shown.
         auto* table = NthChild<QTableWidget>(d, 0);
         return d->findChild<QLabel*>("summary")->text() + " " + table->horizontalHeaderItem(1)->text() + " " +
                table->item(1, 1)->text();
       },
       "1000 rows, 2 columns (first 2 rows shown) NAME beta"},
      {"fits table prepared", &VYX_DIALOG_FITSTABLE, &VYX_DIALOG_PARAM_FITS_TABLE_CLEAR_AND_PREPARE, QVariantList{3, 4},
       [](VyxDialog* d) { return d->findChild<QLabel*>("summary")->text(); }, "3 rows, 4 columns"},
      {"hdu rows", &VYX_DIALOG_HDU, &VYX_DIALOG_PARAM_HDU_TABLE_DATA,
       QVariantList{QVariantMap{{"hdu", 0}, {"type", "IMAGE"}, {"naxis", 2}, {"width", 4}, {"height", 3}}},
       [](VyxDialog* d) { return NthChild<QTableWidget>(d, 0)->item(0, 4)->text(); }, "4 x 3"},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedDialog recorded(*c.dialog);
    // The dialog is not shown in this test. Its controls take the state and can be read without
    // being on the screen.
    recorded.dialog->SetChangedParameter(*c.key, c.value);
    // Compared as std::string so that a failure prints both texts in readable form.
    EXPECT_EQ(c.shown(recorded.dialog.get()).toStdString(), c.expected.toStdString());
    // Comes after shown, so it also covers the keys that some rows send from there. A dialog that
    // answered a report with a message would make the widget take its own state for a request by
    // the user.
    EXPECT_TRUE(recorded.Sent().empty());
  }
}

// The keys a dialog reads among those the foreign-key test sends.
QStringList ownKeys(const QString& name) {
  // The keys returned are skipped by the test below, because these dialogs are meant to change on
  // them. A dialog that begins to read one of the four keys needs an entry here.
  if (name == VYX_DIALOG_SLIT) return {VYX_DIALOG_PARAM_SLIT_VALUES};
  // Two dialogs have boxes for the same cuts. The percentage dialog is not among them, as its cuts
  // have a key of their own.
  if (name == VYX_DIALOG_CUTVALUES || name == VYX_DIALOG_SCALEROTATECUT) return {VYX_DIALOG_PARAM_CURRENT_CUT_VALUES};
  if (name == VYX_DIALOG_GRAPHICALELEMENTS) return {VYX_DIALOG_PARAM_TAG};
  if (name == VYX_DIALOG_STATISTIC) return {VYX_DIALOG_PARAM_STATISTIC_VALUES};
  // A dialog without an entry has to ignore all four keys.
  return {};
}

TEST(DialogProtocol, ForeignKeysChangeNothing) {
  // Runs over the list of names shared by the tests, so a dialog added there is checked here
  // without further work.
  for (const QString& name : vyx::test::AllDialogNames()) {
    RecordedDialog recorded(name);
    // grab() draws the dialog into a pixmap even while it is not shown. The picture taken before
    // any key stands for everything visible, so the test needs no knowledge of the controls of
    // each dialog.
    const QPixmap before = recorded.dialog->grab();
    // Each key belongs to another dialog than the ones before and after it.
    for (const QString* key : {&VYX_DIALOG_PARAM_SLIT_VALUES, &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES,
                               &VYX_DIALOG_PARAM_TAG, &VYX_DIALOG_PARAM_STATISTIC_VALUES}) {
      if (ownKeys(name).contains(*key)) continue;
      // One list of four numbers serves for all the keys. It has enough entries to pass for a pair
      // of cuts, so a dialog that read a foreign key by mistake would have something to display.
      recorded.dialog->SetChangedParameter(*key, QVariantList{1.0, 2.0, 3.0, 4.0});
    }
    // Compared pixel by pixel, once for each dialog after all its foreign keys. A failure names
    // the dialog but not the key that changed it. A change that is not visible is not found here.
    EXPECT_EQ(recorded.dialog->grab().toImage(), before.toImage()) << name.toStdString();
    EXPECT_TRUE(recorded.Sent().empty());
  }
}

}  // namespace
