// The dialogs fed from a real image handling on generated files, as the image widget feeds them;
// and a screenshot of every dialog, kept in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dialogs/DialogParts.h"
#include "dialogs/DialogPayloads.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/ImageHandling.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// Checks dialogs against a real FITS file instead of hand-made values. The fixture writes a file
// of three HDUs to a temporary folder and loads the primary one; the tests then pass the path, or
// payloads built from the image handling, to a dialog, read its child widgets and inspect the
// signals it sends. Payloads describe the HDU loaded at that moment, so a test that needs another
// one must call LoadFile before building them.
class DialogsOnFiles : public ::testing::Test {
 protected:
  // Runs anew for each TEST_F, so an HDU loaded by one test does not carry over to the next.
  DialogsOnFiles() {
    // A star on a ramp in the primary HDU, a second image and a table in the extensions.
    FitsImage primary;
    primary.bitpix = -32;
    primary.axes = {48, 40};
    // Coordinates count from 1 as in FITS, with x running fastest: pixel (x, y) lands at index (y
    // - 1) * 48 + x - 1.
    for (int y = 1; y <= 40; ++y) {
      for (int x = 1; x <= 48; ++x) {
        const double r2 = (x - 30.0) * (x - 30.0) + (y - 22.0) * (y - 22.0);
        // The ramp rises by 1 per column and 2 per row. The star peaks at (30, 22), where the
        // value is 100 + 30 + 44 + 900 = 1074.
        primary.values.push_back(100.0 + x + 2.0 * y + 900.0 * std::exp(-r2 / 8.0));
      }
    }
    primary.keywords = {{"OBJECT", "test field"}, {"EXPTIME", 30.0}, {"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"},
                        {"CRPIX1", 24.0},         {"CRPIX2", 20.0},  {"CRVAL1", 83.6},       {"CRVAL2", 22.0},
                        {"CDELT1", -0.0005},      {"CDELT2", 0.0005}};
    FitsImage second;
    // 16 * 8 must equal the 128 values below. The size differs from the primary's so that a test
    // can tell from the width which HDU is loaded.
    second.axes = {16, 8};
    second.values = Ramp(128);
    second.extname = "SCI2";
    FitsTable table;
    table.rows = 4;
    table.extname = "CATALOG";
    // Numeric columns fill the fourth field and text columns the fifth; each holds four entries to
    // match rows.
    table.columns = {{"ID", "1J", "", {1, 2, 3, 4}, {}},
                     {"MAG", "1E", "mag", {12.5, 13.25, 9.5, 15}, {}},
                     {"NAME", "8A", "", {}, {"vega", "deneb", "altair", "mira"}}};
    path = dir.file("field.fits");
    // The order of the calls fixes the HDU numbers the tests use: 0 for primary, 1 for SCI2, 2 for
    // CATALOG.
    FitsTestWriter(path).addImage(primary).addImage(second).addTable(table).close();
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor. The test body still runs after a failure here.
    EXPECT_TRUE(facade.LoadFile(path, 0));
  }

  // Declared first so that it is destroyed last, after the image handling that loads files from
  // it.
  TempDir dir{"dialogs-on-files"};
  std::string path;
  ImageHandling facade;
};

TEST_F(DialogsOnFiles, HduDialogListsTheFileAndLoadsOneOrAll) {
  RecordedDialog hdu(VYX_DIALOG_HDU);
  hdu.dialog->SetInitialParameter(VYX_DIALOG_PARAM_HDU_FILE, QString::fromStdString(path));
  // Kept for the whole test, so the dialog has to refill this same widget on each new listing.
  auto* table = NthChild<QTableWidget>(hdu.dialog.get(), 0);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->item(0, 4)->text(), "48 x 40");
  EXPECT_EQ(table->item(1, 2)->text(), "SCI2");
  EXPECT_EQ(table->item(2, 1)->text(), "BINTABLE");
  EXPECT_EQ(table->item(2, 2)->text(), "CATALOG");

  // Row 1 is HDU 1, the number that "Load selected" is expected to send.
  table->selectRow(1);
  Click(hdu.dialog.get(), "Load selected");
  Click(hdu.dialog.get(), "Load all as one");
  // A copy of everything sent so far; later clicks do not change it. Two clicks give two entries,
  // so setting the file sent nothing itself.
  const auto sent = hdu.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE);
  EXPECT_EQ(sent[0].second.toInt(), 1);
  EXPECT_EQ(sent[1].first, VYX_DIALOG_PARAM_HDU_ALL_AS_ONE);
  EXPECT_EQ(sent[1].second.toString().toStdString(), path);

  // What the dialog asks for loads: one HDU, or all image HDUs side by side.
  ASSERT_TRUE(facade.LoadFile(path, sent[0].second.toInt()));
  EXPECT_EQ(facade.get_ImageWidth(), 16);
  ASSERT_TRUE(facade.LoadImageExtensionsAsOne(sent[1].second.toString().toStdString()));
  // Each image gets a tile as wide as the widest: 2 * 48 = 96, not 48 + 16 = 64. The table takes
  // no tile.
  EXPECT_EQ(facade.get_ImageWidth(), 2 * 48);
  EXPECT_EQ(facade.get_ImageHeight(), 40);

  // A bare listing made elsewhere does not replace the dialog's own.
  hdu.dialog->SetChangedParameter(VYX_DIALOG_PARAM_HDU_TABLE_SIZE, 1);
  // Had this one-entry listing been taken, the table would show 1 row instead of 3.
  hdu.dialog->SetChangedParameter(VYX_DIALOG_PARAM_HDU_TABLE_DATA, QStringList{"HDU 0"});
  EXPECT_EQ(table->rowCount(), 3);

  // A file that is not FITS lists nothing and says so.
  hdu.dialog->SetChangedParameter(VYX_DIALOG_PARAM_HDU_FILE, QString::fromStdString(dir.file("missing.fits")));
  EXPECT_EQ(table->rowCount(), 0);
  Click(hdu.dialog.get(), "Load all as one");
  // Still the two earlier emissions: with nothing listed, the button sends nothing, and neither
  // did setting the file from code.
  EXPECT_EQ(hdu.Sent().size(), 2u);

  // A file a person lists is told to the widget, which loads from it.
  NthChild<QLineEdit>(hdu.dialog.get(), 0)->setText(QString::fromStdString(path));
  Click(hdu.dialog.get(), "List");
  ASSERT_EQ(hdu.Sent().size(), 3u);
  EXPECT_EQ(hdu.Sent()[2].first, VYX_DIALOG_PARAM_HDU_FILE);
  EXPECT_EQ(hdu.Sent()[2].second.toString().toStdString(), path);
  EXPECT_EQ(table->rowCount(), 3);
}

TEST_F(DialogsOnFiles, TableHeaderAndStatisticsShowTheFile) {
  // HDU 2 is the table, and it must be the loaded one when the payload below is built.
  ASSERT_TRUE(facade.LoadFile(path, 2));
  RecordedDialog table(VYX_DIALOG_FITSTABLE);
  table.dialog->SetChangedParameter(VYX_DIALOG_PARAM_FITS_TABLE_DATA,
                                    vyx_dialogs::TablePayload(facade.get_BinaryTable(), 1000));
  auto* view = NthChild<QTableWidget>(table.dialog.get(), 0);
  ASSERT_EQ(view->rowCount(), 4);
  EXPECT_EQ(view->horizontalHeaderItem(1)->text(), "MAG");
  // 13.25 is exact in single precision, so the text carries no rounding digits.
  EXPECT_EQ(view->item(1, 1)->text(), "13.25");
  EXPECT_EQ(view->item(3, 2)->text(), "mira");

  ASSERT_TRUE(facade.LoadFile(path, 0));
  RecordedDialog header(VYX_DIALOG_FITSHEADER);
  header.dialog->SetInitialParameter(VYX_DIALOG_PARAM_FITS_HEADER_DATA, vyx_dialogs::HeaderPayload(facade));
  header.dialog->SetInitialParameter(VYX_DIALOG_PARAM_FITS_HEADER_FILE, QString::fromStdString(path));
  // Setting the text is enough to filter, with no button pressed, and lower case finds the
  // upper-case keyword.
  NthChild<QLineEdit>(header.dialog.get(), 0)->setText("exptime");
  const QString shown = NthChild<QPlainTextEdit>(header.dialog.get(), 0)->toPlainText();
  EXPECT_TRUE(shown.startsWith("EXPTIME")) << shown.toStdString();
  // No line break means that a single card is left.
  EXPECT_FALSE(shown.contains('\n')) << shown.toStdString();

  RecordedDialog statistic(VYX_DIALOG_STATISTIC);
  // Both corners are included, so (1, 1) to (2, 2) covers 2 * 2 = 4 pixels.
  const QVariantMap values = vyx_dialogs::StatisticsPayload(facade, 1, 1, 2, 2);
  statistic.dialog->SetChangedParameter(VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES, values);
  EXPECT_EQ(statistic.dialog->findChild<QLabel*>("npix")->text(), "4");
  Click(statistic.dialog.get(), "Confirm");
  const auto sent = statistic.Sent();
  ASSERT_EQ(sent.size(), 1u);
  const QVariantMap returned = sent[0].second.toMap();
  // Pixels (1,1) (2,1) (1,2) (2,2) of 100 + x + 2y: 103, 104, 105, 106 (the star adds nothing there).
  EXPECT_NEAR(returned.value("mean").toDouble(), 104.5, 1e-3);
  // Even at (2, 2), the nearest of the four, the star adds 900 * exp(-1184 / 8), far below the
  // tolerance.
  EXPECT_NEAR(returned.value("min").toDouble(), 103.0, 1e-3);
  EXPECT_EQ(returned.value("urx").toInt(), 2);
}

// The state a person sees in each dialog when it opens on this file.
void FillForScreenshot(VyxDialog* dialog, ImageHandling& facade, const std::string& path) {
  // The facade must hold the primary image; the regions and lines below lie on or around its star
  // at (30, 22). Magnification, FITS table and graphical elements have no branch and open with
  // their defaults.
  const QString name = dialog->GetDialogName();
  auto set = [dialog](const QString& key, const QVariant& value) { dialog->SetInitialParameter(key, value); };
  if (name == VYX_DIALOG_COLOURMAP) {
    set(VYX_DIALOG_PARAM_COLOURMAP_LIST, QStringList{"real", "cool"});
    set(VYX_DIALOG_PARAM_COLOURMAP_NAME, "real");
  } else if (name == VYX_DIALOG_PICKOBJECT) {
    set(VYX_DIALOG_PARAM_PICK_RETURN_VALUES, vyx_dialogs::PickPayload(facade, 30, 22, 15));
    // Drawn by hand: a yellow line on blue. The fill comes first because a new QImage holds
    // uninitialised pixels.
    QImage crop(20, 20, QImage::Format_RGB32);
    crop.fill(Qt::darkBlue);
    for (int i = 0; i < 20; ++i) crop.setPixel(i, 10, qRgb(255, 200, 0));
    set(VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE, crop);
  } else if (name == VYX_DIALOG_BIAS) {
    set(VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES, QStringList{"dark 30s", "", "bias"});
    set(VYX_DIALOG_PARAM_BIAS_CURRENT_SELECTED_SLOT, 0);
  } else if (name == VYX_DIALOG_TABULARREGION) {
    set(VYX_DIALOG_PARAM_TABULAR_REGION_DATA, vyx_dialogs::TabularPayload(facade, 30, 22, 5));
  } else if (name == VYX_DIALOG_STATISTIC) {
    set(VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES, vyx_dialogs::StatisticsPayload(facade, 25, 17, 35, 27));
  } else if (name == VYX_DIALOG_HDU) {
    set(VYX_DIALOG_PARAM_HDU_FILE, QString::fromStdString(path));
  } else if (name == VYX_DIALOG_FITSHEADER) {
    set(VYX_DIALOG_PARAM_FITS_HEADER_DATA, vyx_dialogs::HeaderPayload(facade));
    set(VYX_DIALOG_PARAM_FITS_HEADER_FILE, QString::fromStdString(path));
  } else if (name == VYX_DIALOG_REFERENCELINE) {
    set(VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES, QVariantList{5, 22, 45, 22});
    set(VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES, vyx_dialogs::ProfilePayload(facade, 5, 22, 45, 22));
  } else if (name == VYX_DIALOG_DISTANCE) {
    set(VYX_DIALOG_PARAM_DISTANCE_INITIAL_VALUES, vyx_dialogs::DistancePayload(facade, 10, 10, 40, 30));
  } else if (name == VYX_DIALOG_PVCM) {
    // Kept in a variable so that the median set below belongs to the same histogram.
    const QVariantMap histogram = vyx_dialogs::HistogramPayload(facade);
    set(VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, histogram);
    set(VYX_DIALOG_PARAM_PVCM_MEDIAN, histogram.value("median"));
    set(VYX_DIALOG_PARAM_PVCM_CUT_VALUES, vyx_dialogs::PercentageCutsPayload(facade, 95));
  } else if (name == VYX_DIALOG_GRAPHICSCONTROL) {
    set(VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST, QStringList{"line: 1", "rectangle: 2", "text: 3"});
  } else if (name == VYX_DIALOG_SLIT) {
    set(VYX_DIALOG_PARAM_SLIT_INITIAL_VALUES,
        QVariantMap{{"x", 30.0}, {"y", 22.0}, {"width", 2.0}, {"height", 20.0}, {"angle", 15.0}});
  } else if (name == VYX_DIALOG_CUTVALUES) {
    set(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{facade.get_CutLevelMin(), facade.get_CutLevelMax()});
    set(VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, 0);
  } else if (name == VYX_DIALOG_SCALEROTATECUT) {
    set(VYX_DIALOG_PARAM_SCALE_LIST, QStringList{"1/4", "1/2", "1", "2", "4"});
    set(VYX_DIALOG_PARAM_NEW_SCALE, "2");
    set(VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, 90);
    set(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{facade.get_CutLevelMin(), facade.get_CutLevelMax()});
  } else if (name == VYX_DIALOG_DATASTREAM) {
    set(VYX_DIALOG_PARAM_NAME_DATA_STREAM, "rux.rr://127.0.0.1:5000 camera1");
    set(VYX_DIALOG_PARAM_STATUS_DATA_STREAM, 2);
  }
}

TEST_F(DialogsOnFiles, ScreenshotOfEachDialog) {
  const char* output = std::getenv("VYX_OUTPUT_DIR");
  // Without this stop, an unset variable would give an empty prefix and a folder directly under
  // the file system root.
  ASSERT_NE(output, nullptr);
  // One folder per Qt platform, so runs on different platforms do not overwrite each other's
  // pictures.
  const QString folder = QString::fromLocal8Bit(output) + "/dialog-screenshots/" + QGuiApplication::platformName();
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& name : AllDialogNames()) {
    // Made afresh in each pass and destroyed at its end, so one dialog's window and emissions
    // never mix with the next one's.
    RecordedDialog recorded(name);
    FillForScreenshot(recorded.dialog.get(), facade, path);
    recorded.dialog->show();
    // Waits until the window is on screen before the grab. A failed ASSERT ends the whole test,
    // leaving the remaining dialogs without a picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recorded.dialog.get())) << name.toStdString();
    const QImage shot = recorded.dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    // These floors catch a dialog that opens collapsed, which the null check would let through.
    EXPECT_GT(shot.width(), 100) << name.toStdString();
    EXPECT_GT(shot.height(), 50) << name.toStdString();
    EXPECT_TRUE(shot.save(folder + "/" + name + ".png")) << name.toStdString();
    // Filling and showing a dialog must not send anything; otherwise merely opening it would
    // change the widget's state.
    EXPECT_TRUE(recorded.Sent().empty()) << name.toStdString();
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
