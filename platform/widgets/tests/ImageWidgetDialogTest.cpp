// The dialog protocol of the image widget: adopted dialogs, the state a dialog gets before it is
// shown, what the widget does on a dialog's keys and what it answers; the context menu; drawing
// overlay elements; the overlay picture; dialogs and elements go with the widget.
#include <QAction>
#include <QGraphicsScene>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "ImageWidgetFixture.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;

// Records what the widget tells it.
class RecordingDialog : public VyxDialog {
 public:
  explicit RecordingDialog(QString in_name) : name(std::move(in_name)) {}
  QString GetDialogName() override { return name; }
  void SetInitialParameter(QString key, QVariant value) override { initial.insert(key, value); }
  void SetChangedParameter(QString key, QVariant value) override { changed.insert(key, value); }
  // Plays the user's part: the signal carries the dialog's own name, and what the widget answers
  // lands in the changed map.
  void Send(const QString& key, const QVariant& value) { emit ParameterChanged(name, key, value); }

  QString name;
  // State handed over through SetInitialParameter, kept apart from later changes so that a test
  // can tell which way a value came. Both maps hold the last value per key.
  QMap<QString, QVariant> initial;
  QMap<QString, QVariant> changed;
};

// Gives the widget seven recording dialogs and a 4 x 3 image before each test. Tests send keys
// through a recorder, then look at the widget's signals, its scene or the recorder's maps.
class ImageWidgetDialogs : public ImageWidgetFixture {
 protected:
  ImageWidgetDialogs() {
    for (const QString& name : {VYX_DIALOG_CUTVALUES, VYX_DIALOG_COLOURMAP, VYX_DIALOG_BIAS, VYX_DIALOG_HDU,
                                VYX_DIALOG_GRAPHICALELEMENTS, VYX_DIALOG_SCALEROTATECUT, VYX_DIALOG_MAGNIFICATION}) {
      auto* dialog = new RecordingDialog(name);
      dialogs.insert(name, dialog);
      recorders.insert(name, dialog);
    }
    widget->InitializeDialogMap(dialogs);
    // The values run from 100 to 210 in steps of 10, row by row, so pixel (2, 2) is the sixth
    // value, 150.
    widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12, 100, 10))));
    widget->SelectNewScale("40");
  }

  // Gives null for a name that the constructor does not list, so a test of a further dialog has to
  // add it there first.
  RecordingDialog* Dialog(const QString& name) { return recorders.value(name); }

  // Picks the overlay elements out of the scene by their type, UserType + 1 to UserType + 10,
  // which leaves other items out. Hidden elements are not counted either, which is how the
  // visibility keys can be tested.
  QList<QGraphicsItem*> Elements() {
    QList<QGraphicsItem*> elements;
    for (QGraphicsItem* item : view->scene()->items()) {
      const int kind = item->type() - QGraphicsItem::UserType;
      if (kind >= 1 && kind <= 10 && item->isVisible()) elements.append(item);
    }
    return elements;
  }

  // Takes scene positions and converts them, because the mouse events go to the viewport in its
  // own coordinates.
  void Drag(QPointF from, QPointF to) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    QTest::mouseMove(view->viewport(), view->mapFromScene(to));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(to));
  }

  // The same objects as in recorders, under the base type that InitializeDialogMap takes. The
  // widget becomes their parent and deletes them, so the fixture must not.
  QMap<QString, VyxDialog*> dialogs;
  QMap<QString, RecordingDialog*> recorders;
};

// The QPointer turns null when its dialog is deleted, which shows at the end that the widget took
// the dialog along. Giving a QWidget a parent normally makes it an embedded child, hence the
// isWindow check.
TEST_F(ImageWidgetDialogs, AdoptedDialogsStayWindowsAndGoWithTheWidget) {
  QPointer<VyxDialog> dialog = dialogs.first();
  EXPECT_EQ(dialog->parent(), widget.get());
  EXPECT_TRUE(dialog->isWindow());
  widget->InitializeDialogMap(dialogs);  // the same map again wires nothing twice
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  Dialog(VYX_DIALOG_CUTVALUES)->Send(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{140.0, 160.0});
  // A second connection from the repeated map would apply the key twice and give 2 here.
  EXPECT_EQ(cuts.count(), 1);
  widget.reset();
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(ImageWidgetDialogs, KeysActOnTheWidget) {
  RecordingDialog* cut = Dialog(VYX_DIALOG_CUTVALUES);
  RecordingDialog* turn = Dialog(VYX_DIALOG_SCALEROTATECUT);
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  QSignalSpy flips(widget.get(), &VyxImageWidget::UpdateFlipStatus);
  QSignalSpy swaps(widget.get(), &VyxImageWidget::Swap);
  QSignalSpy scales(widget.get(), &VyxImageWidget::UpdateScaleFactor);
  QSignalSpy autos(widget.get(), &VyxImageWidget::UpdateAutoScale);

  cut->Send(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{140.0, 160.0});
  EXPECT_EQ(cuts.last(), (QList<QVariant>{140.0, 160.0}));
  EXPECT_EQ(ShownPixel(2, 2, 3), Expected(150, 140, 160));
  // One number instead of the low and high pair. The signal count stays at 1 because the widget
  // drops the payload whole.
  cut->Send(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{140.0});
  EXPECT_EQ(cuts.count(), 1) << "a malformed payload changes nothing";
  // The result is the lowest and highest value of the ramp, 100 and 210, replacing the 140 and 160
  // set above.
  cut->Send(VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, "MINMAX");
  EXPECT_EQ(cuts.last(), (QList<QVariant>{100.0, 210.0}));

  turn->Send(VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, 90);
  EXPECT_EQ(swaps.count(), 1);
  turn->Send(VYX_DIALOG_PARAM_FLIP_HORIZONTAL, true);
  EXPECT_EQ(flips.last(), (QList<QVariant>{true, false}));
  turn->Send(VYX_DIALOG_PARAM_NEW_SCALE, "2");
  EXPECT_EQ(scales.last().at(0).toString(), "2");
  turn->Send(VYX_DIALOG_PARAM_AUTO_SCALE, true);
  EXPECT_EQ(autos.last().at(0).toBool(), true);
}

// A key can be answered in two ways, and both are checked: the dialog gets the name back, and the
// widget emits the colour table. Entry 128 of that table is compared with the one the test reads
// itself from cool.lut under VYX_OUTPUT_DIR, which has to be set.
TEST_F(ImageWidgetDialogs, ColourMapAndBiasAreAnswered) {
  RecordingDialog* colours = Dialog(VYX_DIALOG_COLOURMAP);
  QSignalSpy maps(widget.get(), &VyxImageWidget::SetCurrentColourmap);
  colours->Send(VYX_DIALOG_PARAM_COLOURMAP_NAME, "cool");
  EXPECT_EQ(colours->changed.value(VYX_DIALOG_PARAM_COLOURMAP_NAME).toString(), "cool");
  ASSERT_EQ(maps.count(), 1);
  const auto cool = vyx::test::ReadColourMap(std::string(std::getenv("VYX_OUTPUT_DIR")) + "/colourmaps/cool.lut");
  EXPECT_EQ(maps.last().at(0).value<QVector<QRgb>>().at(128), cool.at(128));

  RecordingDialog* bias = Dialog(VYX_DIALOG_BIAS);
  bias->Send(VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE, "first");
  // The outcome is read as an int: the slot number after a store, which must then carry the name
  // "first", and -1 for the missing file below.
  const int slot = bias->changed.value(VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES).toInt();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(bias->changed.value(VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES).toStringList().value(slot), "first");
  bias->Send(VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC, QString::fromStdString(dir.file("missing.fits")));
  EXPECT_EQ(bias->changed.value(VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES).toInt(), -1);
}

TEST_F(ImageWidgetDialogs, HduListAndMagnifiedImageAreAnswered) {
  vyx::test::FitsImage first;
  first.axes = {4, 3};
  first.values = Ramp(12);
  vyx::test::FitsImage second = first;
  // Starts at 500 while the first image uses the default ramp, so the low cut level tells which of
  // the two HDUs is on show.
  second.values = Ramp(12, 500);
  const std::string two = dir.file("two.fits");
  vyx::test::FitsTestWriter(two).addImage(first).addImage(second).close();
  RecordingDialog* hdu = Dialog(VYX_DIALOG_HDU);
  hdu->Send(VYX_DIALOG_PARAM_HDU_FILE, QString::fromStdString(two));
  EXPECT_EQ(hdu->changed.value(VYX_DIALOG_PARAM_HDU_TABLE_SIZE).toInt(), 2);
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  // HDUs count from 0 here, so 1 is the second image.
  hdu->Send(VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE, 1);
  ASSERT_EQ(cuts.count(), 1);
  EXPECT_EQ(cuts.last().at(0).toDouble(), 500.0) << "the second HDU is shown";

  RecordingDialog* magnifier = Dialog(VYX_DIALOG_MAGNIFICATION);
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(1.5, 1.5)));
  EXPECT_FALSE(magnifier->changed.contains(VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE)) << "a hidden dialog gets none";
  magnifier->show();
  // Moves to another image pixel than before, now that the magnifier is visible; the same kind of
  // move gave it nothing while hidden.
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(2.5, 1.5)));
  EXPECT_EQ(magnifier->changed.value(VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE).value<QImage>().size(), QSize(128, 128));
}

TEST_F(ImageWidgetDialogs, ContextMenuShowsTheListedEntriesAndOpensDialogs) {
  widget->setProperty("ListContextMenu", "");
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  // Emitting the signal directly stands in for a right click, so the test needs no real mouse
  // event.
  emit widget->customContextMenuRequested(QPoint(10, 10));
  EXPECT_EQ(widget->findChild<QMenu*>("vyxContextMenu"), nullptr) << "an empty list gives no menu";

  widget->setProperty("ListContextMenu", "vyxFileSave,vyxSeparator,vyxCutValues,vyxSeparator,vyxMarkPositions");
  emit widget->customContextMenuRequested(QPoint(10, 10));
  auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  // Three entries and two separators. Index 2 is vyxCutValues, whose action carries the identifier
  // of the dialog it opens.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_TRUE(actions.at(1)->isSeparator());
  EXPECT_TRUE(actions.at(3)->isSeparator()) << "the separator may repeat";
  EXPECT_EQ(actions.at(2)->data().toString(), VYX_DIALOG_CUTVALUES);

  // Set just before the dialog opens, so 120 and 180 can reach it only if the widget collects its
  // state at that moment.
  widget->SetCutValues(120, 180);
  actions.at(2)->trigger();
  RecordingDialog* cut = Dialog(VYX_DIALOG_CUTVALUES);
  EXPECT_TRUE(cut->isVisible());
  EXPECT_EQ(cut->initial.value(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES).toList(), (QVariantList{120.0, 180.0}))
      << "the current state before showing";
  menu->close();
}

TEST_F(ImageWidgetDialogs, DrawnElementsSelectDeleteAndFollowTheVisibilityKeys) {
  RecordingDialog* elements = Dialog(VYX_DIALOG_GRAPHICALELEMENTS);
  elements->Send(VYX_DIALOG_PARAM_LINE_COLOR, QColor(Qt::green));
  elements->Send(VYX_DIALOG_PARAM_LINE_THICKNESS, 3);
  EXPECT_EQ(widget->get_overlay_properties().line_colour, QColor(Qt::green));
  EXPECT_EQ(widget->get_overlay_properties().line_width_px, 3);

  elements->Send(VYX_DIALOG_PARAM_DRAW_MODE, "rectangle");
  Drag({0.5, 0.5}, {2.5, 2.5});
  ASSERT_EQ(Elements().size(), 1);
  // Hides the rectangle without deleting it: the count falls to 0 and is back at 1 when the key is
  // sent again with true.
  elements->Send(VYX_DIALOG_PARAM_SHOW_RECTANGLES, false);
  EXPECT_EQ(Elements().size(), 0);
  elements->Send(VYX_DIALOG_PARAM_SHOW_RECTANGLES, true);
  ASSERT_EQ(Elements().size(), 1);

  // An empty mode ends drawing, so the next click selects. It hits (0.5, 1.5), halfway along the
  // left edge of the rectangle dragged from (0.5, 0.5) to (2.5, 2.5).
  elements->Send(VYX_DIALOG_PARAM_DRAW_MODE, "");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(0.5, 1.5)));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Elements().size(), 0) << "the selected element is deleted";
}

TEST_F(ImageWidgetDialogs, OverlayPictureCoversTheImage) {
  // Smaller than the 4 x 3 image on purpose: red at the opposite corners (0, 0) and (3, 2) shows
  // that the picture is stretched over the whole image.
  QImage red(2, 2, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0));
  const std::string png = dir.file("red.png");
  ASSERT_TRUE(red.save(QString::fromStdString(png)));
  widget->SetOverlayImageFile(QString::fromStdString(png));
  ASSERT_EQ(Elements().size(), 1);
  EXPECT_EQ(ShownAt(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(ShownAt(3, 2), qRgb(255, 0, 0));
}

}  // namespace
