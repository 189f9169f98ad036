// The dialog protocol of the image widget: adopted dialogs, the state a dialog gets before it is
// shown, what the widget does on a dialog's keys and what it answers; the context menu; drawing
// overlay elements; the overlay picture; dialogs and elements go with the widget. The analysis
// dialogs, opened from the context menu, show the values of the shown image.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "ImageWidgetFixture.h"
#include "dialogs/DialogParts.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxGraphicalElementSlit.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;

// Records what the widget tells it.
class RecordingDialog : public VyxDialog {
 public:
  explicit RecordingDialog(QString in_name) : name(std::move(in_name)) {}
  QString GetDialogName() override { return name; }
  // A repeated key overwrites its earlier value, so the map holds the last value for a key. What
  // arrives before the dialog is shown stays apart from later updates, which go into `changed`;
  // the tests can thus tell the two paths from each other.
  void SetInitialParameter(QString key, QVariant value) override { initial.insert(key, value); }
  void SetChangedParameter(QString key, QVariant value) override { changed.insert(key, value); }
  // Plays the user's part: the signal carries the dialog's own name, as a real dialog's would, so
  // the widget handles the key just as if a control had been used.
  void Send(const QString& key, const QVariant& value) { emit ParameterChanged(name, key, value); }

  QString name;
  QMap<QString, QVariant> initial;
  QMap<QString, QVariant> changed;
};

// Fixture with recording dialogs in place of the real ones, on a 4 x 3 image. A test sends a key
// through a recorder and then looks at the widget's signals, at the screen pixels or at what the
// recorder was told in return.
class ImageWidgetDialogs : public ImageWidgetFixture {
 protected:
  // Registers recorders for the listed names alone; a test that needs another dialog adds it
  // through InitializeDialogMap. The image then rises by 10 per pixel from 100 to 210, so pixel
  // (2, 2), the sixth value, is 100 + 5 * 10 = 150.
  ImageWidgetDialogs() {
    for (const QString& name : {VYX_DIALOG_CUTVALUES, VYX_DIALOG_COLOURMAP, VYX_DIALOG_BIAS, VYX_DIALOG_HDU,
                                VYX_DIALOG_GRAPHICALELEMENTS, VYX_DIALOG_SCALEROTATECUT, VYX_DIALOG_MAGNIFICATION}) {
      auto* dialog = new RecordingDialog(name);
      dialogs.insert(name, dialog);
      recorders.insert(name, dialog);
    }
    widget->InitializeDialogMap(dialogs);
    widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12, 100, 10))));
    // At scale 40 half an image pixel is 20 screen pixels, which leaves room to draw, hit and
    // measure outlines with the mouse.
    widget->SelectNewScale("40");
  }

  // Gives a null pointer for a name that has no recorder.
  RecordingDialog* Dialog(const QString& name) { return recorders.value(name); }

  // Collects the overlay elements of the scene, told from its other items by a type from UserType
  // + 1 to UserType + 10. Hidden elements are left out, so a count of 0 can mean hidden as well as
  // deleted; a test has to show them again to tell which.
  QList<QGraphicsItem*> Elements() {
    QList<QGraphicsItem*> elements;
    for (QGraphicsItem* item : view->scene()->items()) {
      const int kind = item->type() - QGraphicsItem::UserType;
      if (kind >= 1 && kind <= 10 && item->isVisible()) elements.append(item);
    }
    return elements;
  }

  // Draws with the left button between two scene points: press, one move straight to the end
  // point, release there. The points are in scene coordinates, with y downwards, not in image
  // pixels.
  void Drag(QPointF from, QPointF to) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    QTest::mouseMove(view->viewport(), view->mapFromScene(to));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(to));
  }

  // Both maps point to the same objects, which belong to the widget once InitializeDialogMap has
  // run. The pointers dangle after the widget is reset or a dialog is deleted; neither map notices
  // that by itself.
  QMap<QString, VyxDialog*> dialogs;
  QMap<QString, RecordingDialog*> recorders;
};

TEST_F(ImageWidgetDialogs, AdoptedDialogsStayWindowsAndGoWithTheWidget) {
  // The QPointer turns null when its object is destroyed, which lets the last check see the
  // deletion without touching the dead dialog.
  QPointer<VyxDialog> dialog = dialogs.first();
  EXPECT_EQ(dialog->parent(), widget.get());
  EXPECT_TRUE(dialog->isWindow());
  widget->InitializeDialogMap(dialogs);  // the same map again wires nothing twice
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  // Were the second InitializeDialogMap call to connect the dialog again, this one key would reach
  // the widget twice; the count of 1 below guards against that.
  Dialog(VYX_DIALOG_CUTVALUES)->Send(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{140.0, 160.0});
  EXPECT_EQ(cuts.count(), 1);
  widget.reset();
  EXPECT_TRUE(dialog.isNull());
}

// Sends keys from two dialogs and reads the effect from the widget's own signals. The steps build
// on each other: the count of 1 after the malformed payload, for example, still stems from the
// valid cut levels sent just before it.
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
  // Value 150 lies halfway between the new levels 140 and 160, so its colour differs from the one
  // it had under the image's full range 100 to 210.
  EXPECT_EQ(ShownPixel(2, 2, 3), Expected(150, 140, 160));
  // The key takes a list of two numbers; one number is too few, so no new cut levels are emitted.
  cut->Send(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{140.0});
  EXPECT_EQ(cuts.count(), 1) << "a malformed payload changes nothing";
  cut->Send(VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, "MINMAX");
  // The minimum and maximum of the ramp: 100 and 100 + 11 * 10 = 210.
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

// A dialog deleted while the widget holds it (Python's shiboken2.delete does that) is forgotten:
// the widget neither shows, hides nor feeds it any more.
TEST_F(ImageWidgetDialogs, ADialogDeletedElsewhereIsForgotten) {
  delete Dialog(VYX_DIALOG_MAGNIFICATION);
  // The recorder map would otherwise keep a dangling pointer. The entry in `dialogs` stays on
  // purpose of the count at the end, which is taken against the original number; its pointer must
  // not be used any more.
  recorders.remove(VYX_DIALOG_MAGNIFICATION);
  widget->setProperty("ListContextMenu", VYX_DIALOG_MAGNIFICATION);
  // Emitting the signal directly stands in for a right click, so no mouse event and no context
  // menu policy are needed to get the menu.
  emit widget->customContextMenuRequested(QPoint(10, 10));
  auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
  ASSERT_NE(menu, nullptr);
  // Triggering the entry asks for the deleted dialog. The widget must look it up, find none and
  // log that, instead of showing a dead object.
  menu->actions().value(0)->trigger();
  delete menu;
  EXPECT_TRUE(log.capture.contains("No dialog vyxMagnification"));
  // The next calls go through the other places where the widget might still reach the dialog: a
  // pointer move that magnifies, a key in its name, new cut levels and closing the dialogs. Not
  // crashing is the main result here.
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(1.5, 1.5)));
  widget->DialogParameterChanged(VYX_DIALOG_MAGNIFICATION, VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR, 2);
  widget->SetCutValues(100, 200);
  widget->CloseAllDialogs();
  // The fixture made seven dialogs and one was deleted, so six children must be left.
  EXPECT_EQ(widget->findChildren<VyxDialog*>().size(), dialogs.size() - 1);
}

TEST_F(ImageWidgetDialogs, ColourMapAndBiasAreAnswered) {
  RecordingDialog* colours = Dialog(VYX_DIALOG_COLOURMAP);
  QSignalSpy maps(widget.get(), &VyxImageWidget::SetCurrentColourmap);
  colours->Send(VYX_DIALOG_PARAM_COLOURMAP_NAME, "cool");
  EXPECT_EQ(colours->changed.value(VYX_DIALOG_PARAM_COLOURMAP_NAME).toString(), "cool");
  ASSERT_EQ(maps.count(), 1);
  // The expected colours are read from the colour map's own file, and one entry from the middle of
  // the table is compared with what the widget emits.
  const auto cool = vyx::test::ReadColourMap(std::string(std::getenv("VYX_OUTPUT_DIR")) + "/colourmaps/cool.lut");
  EXPECT_EQ(maps.last().at(0).value<QVector<QRgb>>().at(128), cool.at(128));

  RecordingDialog* bias = Dialog(VYX_DIALOG_BIAS);
  bias->Send(VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE, "first");
  // The answer to a store request is the slot used, 0 or higher, which also indexes the list of
  // slot names; -1 reports a failure, as the missing file below shows.
  const int slot = bias->changed.value(VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES).toInt();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(bias->changed.value(VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES).toStringList().value(slot), "first");
  bias->Send(VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC, QString::fromStdString(dir.file("missing.fits")));
  EXPECT_EQ(bias->changed.value(VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES).toInt(), -1);
}

// Covers two answers to dialogs: the HDU list with the loading of one HDU, and the magnified
// image, which goes to the large magnifier while it is visible.
TEST_F(ImageWidgetDialogs, HduListAndMagnifiedImageAreAnswered) {
  vyx::test::FitsImage first;
  first.axes = {4, 3};
  first.values = Ramp(12);
  vyx::test::FitsImage second = first;
  // The second image holds 500 to 511 and the first starts far below, so the lower cut level alone
  // tells which one is shown.
  second.values = Ramp(12, 500);
  const std::string two = dir.file("two.fits");
  vyx::test::FitsTestWriter(two).addImage(first).addImage(second).close();
  RecordingDialog* hdu = Dialog(VYX_DIALOG_HDU);
  hdu->Send(VYX_DIALOG_PARAM_HDU_FILE, QString::fromStdString(two));
  EXPECT_EQ(hdu->changed.value(VYX_DIALOG_PARAM_HDU_TABLE_SIZE).toInt(), 2);
  // The spy starts after the listing, so the single emission checked below belongs to the load.
  // HDUs count from 0 here: 1 is the second one.
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  hdu->Send(VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE, 1);
  ASSERT_EQ(cuts.count(), 1);
  EXPECT_EQ(cuts.last().at(0).toDouble(), 500.0) << "the second HDU is shown";

  RecordingDialog* magnifier = Dialog(VYX_DIALOG_MAGNIFICATION);
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(1.5, 1.5)));
  EXPECT_FALSE(magnifier->changed.contains(VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE)) << "a hidden dialog gets none";
  magnifier->show();
  // This goes to another pixel than the move before, so the view gets a real move now that the
  // dialog is visible.
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(2.5, 1.5)));
  EXPECT_EQ(magnifier->changed.value(VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE).value<QImage>().size(), QSize(320, 320))
      << "the size of the large magnifier's frame";
}

// The dialog is shown directly, not through the menu, and sends nothing itself. The levels of the
// new image, 300 to 300 + 11 = 311, must therefore reach it as a change pushed by the widget.
TEST_F(ImageWidgetDialogs, OpenDialogsFollowEveryNewImage) {
  RecordingDialog* cut = Dialog(VYX_DIALOG_CUTVALUES);
  cut->show();
  widget->AttachDataFile(QString::fromStdString(WriteImage("other.fits", 4, 3, Ramp(12, 300, 1))));
  EXPECT_EQ(cut->changed.value(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES).toList(), (QVariantList{300.0, 311.0}));
}

// Checks how the menu follows the ListContextMenu property: no menu for an empty list, otherwise
// one action per listed word in the same order, with separators counted as actions.
TEST_F(ImageWidgetDialogs, ContextMenuShowsTheListedEntriesAndOpensDialogs) {
  widget->setProperty("ListContextMenu", "");
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  emit widget->customContextMenuRequested(QPoint(10, 10));
  EXPECT_EQ(widget->findChild<QMenu*>("vyxContextMenu"), nullptr) << "an empty list gives no menu";

  // Five words give five actions, with the separators at positions 1 and 3 and the cut values
  // dialog at position 2.
  widget->setProperty("ListContextMenu", "vyxFileSave,vyxSeparator,vyxCutValues,vyxSeparator,vyxMarkPositions");
  emit widget->customContextMenuRequested(QPoint(10, 10));
  auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_TRUE(actions.at(1)->isSeparator());
  EXPECT_TRUE(actions.at(3)->isSeparator()) << "the separator may repeat";
  EXPECT_EQ(actions.at(2)->data().toString(), VYX_DIALOG_CUTVALUES);

  // Levels other than the image's own 100 and 210 show that the dialog receives the current state
  // and not the defaults.
  widget->SetCutValues(120, 180);
  actions.at(2)->trigger();
  RecordingDialog* cut = Dialog(VYX_DIALOG_CUTVALUES);
  EXPECT_TRUE(cut->isVisible());
  EXPECT_EQ(cut->initial.value(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES).toList(), (QVariantList{120.0, 180.0}))
      << "the current state before showing";
  menu->close();
}

// Each menu entry by its text: a dialog shows with the state it needs; the marking entries start
// and end the mark mode; an unknown entry is named by itself and shows nothing.
TEST_F(ImageWidgetDialogs, EachMenuEntryOpensItsDialogWithItsState) {
  // `name` points to the dialog's name constant, `text` is the label expected in the menu, and
  // `initial` lists the keys the dialog must have been given by the time it is visible, no more
  // and no fewer.
  const struct {
    const QString* name;
    const char* text;
    QStringList initial;
  } cases[] = {
      {&VYX_DIALOG_COLOURMAP,
       "Colour map",
       {VYX_DIALOG_PARAM_COLOURMAP_LIST, VYX_DIALOG_PARAM_COLOURMAP_NAME, VYX_DIALOG_PARAM_SCALING_FUNCTION}},
      {&VYX_DIALOG_PVCM,
       "Histogram and cuts",
       {VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, VYX_DIALOG_PARAM_CURRENT_CUT_TYPE,
        VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES}},
      {&VYX_DIALOG_SCALEROTATECUT,
       "Scale, rotate and cut",
       {VYX_DIALOG_PARAM_SCALE_LIST, VYX_DIALOG_PARAM_NEW_SCALE, VYX_DIALOG_PARAM_AUTO_SCALE,
        VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES}},
      {&VYX_DIALOG_DATASTREAM, "Data stream", {VYX_DIALOG_PARAM_NAME_DATA_STREAM, VYX_DIALOG_PARAM_STATUS_DATA_STREAM}},
      {&VYX_DIALOG_FITSHEADER, "FITS header", {VYX_DIALOG_PARAM_FITS_HEADER_FILE, VYX_DIALOG_PARAM_FITS_HEADER_DATA}},
      {&VYX_DIALOG_PICKOBJECT,
       "Pick object",
       {VYX_DIALOG_PARAM_PICK_RECTANGLESIZE, VYX_DIALOG_PARAM_PICK_ACTIVATED, VYX_DIALOG_PARAM_PICK_RETURN_VALUES}},
      {&VYX_DIALOG_TABULARREGION, "Tabular region", {VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE}},
      {&VYX_DIALOG_REFERENCELINE, "Reference line", {}},
  };
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  // Asks for a menu with one entry and returns its action, or null when there is no menu or it has
  // another number of actions. The menu is not deleted, since the returned action belongs to it
  // and is still to be triggered.
  auto menuAction = [this](const QString& entry) -> QAction* {
    widget->setProperty("ListContextMenu", entry);
    emit widget->customContextMenuRequested(QPoint(10, 10));
    auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
    if (menu == nullptr || menu->actions().size() != 1) return nullptr;
    menu->setObjectName(QString());  // the next entry's menu is found, not this one
    return menu->actions().front();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto* dialog = new RecordingDialog(*c.name);
    // Some of these names already have a recorder from the fixture. The new dialog has to take
    // that one's place, because the checks below look at the new one.
    widget->InitializeDialogMap({{*c.name, dialog}});
    QAction* action = menuAction(*c.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.text);
    action->trigger();
    EXPECT_TRUE(dialog->isVisible());
    QStringList expected = c.initial;
    // QMap returns its keys in ascending order, so the expected list is sorted before the two are
    // compared; the order in which the table lists the keys does not matter.
    expected.sort();
    EXPECT_EQ(dialog->initial.keys(), expected);
  }

  // The mark entries open no dialog. Their effect shows in the draw mode of the view, which is
  // "mark" in between and empty again after the end entry.
  QAction* mark = menuAction(VYX_DIALOG_MARK_POSITIONS);
  ASSERT_NE(mark, nullptr);
  mark->trigger();
  EXPECT_EQ(view->GetDraw()->get_DrawMode(), "mark");
  QAction* end = menuAction(VYX_DIALOG_END_MARK_POSITIONS);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(), "End marking positions");
  end->trigger();
  EXPECT_TRUE(view->GetDraw()->get_DrawMode().isEmpty());

  QAction* unknown = menuAction("vyxNoSuchDialog");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->text(), "vyxNoSuchDialog");
  unknown->trigger();
  EXPECT_TRUE(log.capture.contains("No dialog vyxNoSuchDialog"));
}

// Follows one rectangle through its life: line properties, drawing, hiding, showing, selecting and
// deleting. The show step between hiding and deleting proves that the element was kept while it
// was hidden.
TEST_F(ImageWidgetDialogs, DrawnElementsSelectDeleteAndFollowTheVisibilityKeys) {
  RecordingDialog* elements = Dialog(VYX_DIALOG_GRAPHICALELEMENTS);
  elements->Send(VYX_DIALOG_PARAM_LINE_COLOR, QColor(Qt::green));
  elements->Send(VYX_DIALOG_PARAM_LINE_THICKNESS, 3);
  EXPECT_EQ(widget->get_overlay_properties().line_colour, QColor(Qt::green));
  EXPECT_EQ(widget->get_overlay_properties().line_width_px, 3);

  elements->Send(VYX_DIALOG_PARAM_DRAW_MODE, "rectangle");
  elements->Send(VYX_DIALOG_PARAM_DRAW_MODE, "hexagon");
  EXPECT_EQ(view->GetDraw()->get_DrawMode(), "rectangle") << "an unknown draw mode changes nothing";
  EXPECT_TRUE(log.capture.contains("Unknown draw mode 'hexagon'"));
  Drag({0.5, 0.5}, {2.5, 2.5});
  ASSERT_EQ(Elements().size(), 1);
  elements->Send(VYX_DIALOG_PARAM_SHOW_RECTANGLES, false);
  EXPECT_EQ(Elements().size(), 0);
  elements->Send(VYX_DIALOG_PARAM_SHOW_RECTANGLES, true);
  ASSERT_EQ(Elements().size(), 1);

  // An empty draw mode ends drawing, so that the next click selects an element instead of starting
  // a new one.
  elements->Send(VYX_DIALOG_PARAM_DRAW_MODE, "");
  // The rectangle was dragged from (0.5, 0.5) to (2.5, 2.5), so (0.5, 1.5) is the middle of its
  // left edge.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(0.5, 1.5)));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Elements().size(), 0) << "the selected element is deleted";
}

// The dialog's rotation turns from +x towards +y of the image's axes as displayed: counterclockwise
// on the screen, as the slit's and the pick's angles do. The long axis of a drawn 3 x 1 rectangle's
// outline, in screen pixels with y up, lies at the rotation typed.
TEST_F(ImageWidgetDialogs, TheElementsRotationTurnsCounterclockwise) {
  RecordingDialog* elements = Dialog(VYX_DIALOG_GRAPHICALELEMENTS);
  // The first rectangle stays in the scene while the second is measured. A colour of its own for
  // each keeps their pixels apart in the search below.
  const std::pair<double, QColor> drawn[] = {{30.0, QColor(Qt::green)}, {-50.0, QColor(Qt::magenta)}};
  for (const auto& [typed, colour] : drawn) {
    SCOPED_TRACE(typed);
    // Colour and angle are sent before the drag, since they are to apply to the element drawn
    // next.
    elements->Send(VYX_DIALOG_PARAM_LINE_COLOR, colour);
    elements->Send(VYX_DIALOG_PARAM_ROTATION_ANGLE, typed);
    elements->Send(VYX_DIALOG_PARAM_DRAW_MODE, "rectangle");
    Drag({0.5, 1.0}, {3.5, 2.0});
    std::vector<QPointF> outline;  // y up
    // Screen y runs downwards; negating it makes a counterclockwise turn a positive angle, as the
    // typed value is.
    for (const QPoint& point : ShownIn(colour.rgb())) outline.emplace_back(point.x(), -point.y());
    // The 3 x 1 outline is about 2 * (120 + 40) = 320 screen pixels long at scale 40. The bound
    // makes sure that the axis is fitted to a real outline and not to a few stray pixels.
    ASSERT_GT(outline.size(), 100u);
    EXPECT_NEAR(vyx::test::SpreadOf(outline).axis_degrees, typed, 1.0);
  }
  // Shown again as typed.
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  widget->setProperty("ListContextMenu", VYX_DIALOG_GRAPHICALELEMENTS);
  emit widget->customContextMenuRequested(QPoint(10, 10));
  auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
  ASSERT_NE(menu, nullptr);
  menu->actions().front()->trigger();
  // The state given on opening is the last angle typed, with its sign, and not the angle of the
  // first rectangle.
  EXPECT_EQ(elements->initial.value(VYX_DIALOG_PARAM_ROTATION_ANGLE).toDouble(), -50.0);
}

// A 2 x 2 picture is laid over the 4 x 3 image. Red at both the first and the last pixel shows
// that it is stretched over the whole image rather than drawn at its own size; it counts as one
// overlay element.
TEST_F(ImageWidgetDialogs, OverlayPictureCoversTheImage) {
  QImage red(2, 2, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0));
  const std::string png = dir.file("red.png");
  ASSERT_TRUE(red.save(QString::fromStdString(png)));
  widget->SetOverlayImageFile(QString::fromStdString(png));
  ASSERT_EQ(Elements().size(), 1);
  EXPECT_EQ(ShownAt(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(ShownAt(3, 2), qRgb(255, 0, 0));
}

// ---- the real dialogs on the shown image ----

using vyx::test::Click;
using vyx::test::NthChild;
using vyx::test::ReplyNumbers;

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
struct Star {
  double x;
  double y;
};
// The centres lie between pixel centres, so a fitted position can be told from the pixel that was
// clicked.
const Star kStars[2] = {{12.3, 14.6}, {29.7, 18.2}};

// Two stars on a sloping background; pixel (x, y), 1-based, row 1 at the bottom.
double SkyValue(int x, int y) {
  // The slope is 1 per column and 2 per row: the background alone runs from 103 at (1, 1) to 200
  // at (40, 30), far below the peaks of the stars.
  double value = 100.0 + x + 2.0 * y;
  for (const Star& star : kStars) {
    const double r2 = (x - star.x) * (x - star.x) + (y - star.y) * (y - star.y);
    value += 3000.0 * std::exp(-r2 / (2.0 * 1.5 * 1.5));
  }
  // Whole numbers let the tests compare pixel values exactly and give the histogram one bin per
  // value.
  return std::round(value);
}

// Row 1 comes first and x runs fastest, so pixel (x, y) is at index (y - 1) * 40 + x - 1 of the
// 1200 values.
std::vector<double> SkyValues() {
  std::vector<double> values;
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) values.push_back(SkyValue(x, y));
  }
  return values;
}

// A gnomonic projection near the pole: 0.2 degrees per pixel, so that the sky distance of a long
// line differs from its length in pixels times the plate scale.
const double kCrpix[2] = {20.0, 15.0};
const double kCrval[2] = {30.0, 80.0};
const double kCd = 0.2;
std::vector<vyx::test::FitsKeyword> SkyKeywords() {
  return {{"CTYPE1", "RA---TAN"}, {"CTYPE2", "DEC--TAN"}, {"CRPIX1", kCrpix[0]}, {"CRPIX2", kCrpix[1]},
          {"CRVAL1", kCrval[0]},  {"CRVAL2", kCrval[1]},  {"CD1_1", -kCd},       {"CD1_2", 0.0},
          {"CD2_1", 0.0},         {"CD2_2", kCd}};
}

// Right ascension and declination (degrees) of an image position, by the inverse gnomonic projection.
void Sky(double x, double y, double* alpha, double* delta) {
  // The minus sign matches CD1_1 = -kCd: right ascension grows to the left. At the reference pixel
  // xi and eta are 0, and the formulas below give back kCrval, 30 and 80 degrees.
  const double xi = -kCd * (x - kCrpix[0]) * kDegree;
  const double eta = kCd * (y - kCrpix[1]) * kDegree;
  const double delta0 = kCrval[1] * kDegree;
  // Stays positive all over this image: in the top row eta is 15 * 0.2 = 3 degrees or 0.0524,
  // which leaves about 0.174 - 0.052 = 0.122. The image therefore does not reach the pole.
  const double denominator = std::cos(delta0) - eta * std::sin(delta0);
  *alpha = kCrval[0] + std::atan2(xi, denominator) / kDegree;
  *delta = std::atan2(std::sin(delta0) + eta * std::cos(delta0), std::hypot(xi, denominator)) / kDegree;
}

// Angle between two sky positions in degrees (Vincenty's formula).
double Separation(double alpha1, double delta1, double alpha2, double delta2) {
  // The difference is used through its sine and cosine alone, so right ascensions that differ by a
  // full turn give the same separation.
  const double d_alpha = (alpha2 - alpha1) * kDegree;
  const double d1 = delta1 * kDegree;
  const double d2 = delta2 * kDegree;
  const double a = std::cos(d2) * std::sin(d_alpha);
  const double b = std::cos(d1) * std::sin(d2) - std::sin(d1) * std::cos(d2) * std::cos(d_alpha);
  const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(d_alpha);
  // With atan2 the result is accurate for tiny and for large angles alike, where an arc cosine
  // would lose digits near 0. Equal positions give 0.
  return std::atan2(std::hypot(a, b), c) / kDegree;
}

// The shortest run of one colour along row y of a magnified picture: its magnification.
int ShortestRun(const QImage& image, int y) {
  // A run is counted when the colour changes, so the last run of the row, which the edge may cut
  // short, is left out: 4, 4 and 2 pixels of three colours give 4. A row of a single colour gives
  // the full width.
  int shortest = image.width();
  int run = 1;
  for (int x = 1; x < image.width(); ++x) {
    if (image.pixel(x, y) == image.pixel(x - 1, y)) {
      ++run;
      continue;
    }
    shortest = std::min(shortest, run);
    run = 1;
  }
  return shortest;
}

// Fixture with the dialogs from the factory on the sky image. Tests work the dialogs' controls and
// the mouse, then compare the labels, the parameters sent and the remote replies with values
// computed from SkyValue.
class DialogsOnTheShownImage : public ImageWidgetFixture {
 protected:
  // The spy is set up ahead of the constructor's body, so it also records what the widget sends
  // while the dialogs are adopted and the first image is loaded.
  DialogsOnTheShownImage() : sent(widget.get(), &VyxImageWidget::SetChangedDialogParameter) {
    QMap<QString, VyxDialog*> made;
    for (const QString& name : vyx::test::AllDialogNames()) made.insert(name, VyxDialogFactory::createDialog(name));
    widget->InitializeDialogMap(made);
    widget->remote_response_signal.connect([this](const std::string& text) { replies.push_back(text); });
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    Load(SkyKeywords());
    // At scale 4 a screen pixel is a quarter of an image pixel. Mouse positions are rounded to
    // that, which is why drawn positions are compared with a tolerance of 0.3.
    widget->SelectNewScale("4");
  }

  // Writes the same pixel values under the same file name on each call and shows them; just the
  // keywords differ. An empty list gives an image without world coordinates.
  void Load(const std::vector<vyx::test::FitsKeyword>& keywords) {
    widget->AttachDataFile(QString::fromStdString(WriteImage("sky.fits", kWidth, kHeight, SkyValues(), keywords)));
  }

  // Searches the widget's children, so it finds only dialogs that the widget has adopted, and
  // gives null when none has the name.
  VyxDialog* DialogNamed(const QString& name) {
    for (VyxDialog* dialog : widget->findChildren<VyxDialog*>()) {
      if (dialog->GetDialogName() == name) return dialog;
    }
    return nullptr;
  }

  // Opens the dialog as a person does: its entry of the widget's context menu.
  VyxDialog* Open(const QString& name) {
    widget->setProperty("ListContextMenu", name);
    emit widget->customContextMenuRequested(QPoint(10, 10));
    auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so a missing menu is reported here and then answered with null.
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return nullptr;
    menu->actions().value(0)->trigger();
    // Deleting the menu at once keeps the next call from finding this one under the same object
    // name.
    delete menu;
    VyxDialog* dialog = DialogNamed(name);
    EXPECT_TRUE(dialog != nullptr && dialog->isVisible()) << name.toStdString();
    return dialog;
  }

  // The last value the widget sent under key.
  QVariant LastSent(const QString& key) {
    // Goes backwards to find the newest entry. For a key that was never sent the result is an
    // invalid QVariant, which converts to an empty list or a null image and so fails the checks of
    // the caller.
    for (int i = sent.size() - 1; i >= 0; --i) {
      if (sent.at(i).at(0).toString() == key) return sent.at(i).at(1);
    }
    return QVariant();
  }

  static QString Shown(VyxDialog* dialog, const char* name) {
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label shows up by name in the failure message instead of crashing the test.
    return label != nullptr ? label->text() : QString("no label ") + name;
  }
  // Text that is no number, such as the "-" of an empty result, reads as 0; compare the text with
  // Shown where that difference matters.
  static double ShownNumber(VyxDialog* dialog, const char* name) { return Shown(dialog, name).toDouble(); }

  // The scene point of the centre of image pixel (x, y).
  static QPointF Centre(double x, double y) { return QPointF(x - 0.5, kHeight - y + 0.5); }
  QPoint At(double x, double y) { return view->mapFromScene(Centre(x, y)); }
  // Takes image pixels, 1-based with row 1 at the bottom, and goes from the centre of one to the
  // centre of the other.
  void Drag(double x1, double y1, double x2, double y2) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x1, y1));
    QTest::mouseMove(view->viewport(), At(x2, y2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x2, y2));
  }
  void ClickPixel(double x, double y) { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y)); }
  // Starts a remote command without arguments. Its reply arrives in `replies` once the dialog is
  // confirmed or cancelled, so tests look there after that click.
  void Run(const std::string& word) { widget->ProcessRemoteCommand(word, {}); }

  QSignalSpy sent;
  std::vector<std::string> replies;
};

// min, max, mean, rms and count of the raw values of a window of pixels, corners included.
struct WindowSummary {
  // The start values are beyond any pixel value, so the first pixel replaces both.
  double min = 1e300;
  double max = -1e300;
  double sum = 0.0;
  double squares = 0.0;
  int count = 0;
  // The corners are counted in: (8, 10) to (16, 19) gives 9 * 10 = 90 pixels. Nothing is clipped
  // here, so the caller passes the part of a rectangle that lies on the image. `squares` holds
  // plain squares, for an rms about zero and not about the mean.
  WindowSummary(int llx, int lly, int urx, int ury) {
    for (int y = lly; y <= ury; ++y) {
      for (int x = llx; x <= urx; ++x) {
        const double value = SkyValue(x, y);
        min = std::min(min, value);
        max = std::max(max, value);
        sum += value;
        squares += value * value;
        ++count;
      }
    }
  }
};

TEST_F(DialogsOnTheShownImage, StatisticsOfATypedRectangleAreOfTheRawPixelValues) {
  // Neither the scaling, the cut levels nor a flip of the display change the values.
  widget->DialogParameterChanged(VYX_DIALOG_COLOURMAP, VYX_DIALOG_PARAM_SCALING_FUNCTION, "LOGARITHMIC");
  widget->SetCutValues(150, 160);
  VyxDialog* dialog = Open(VYX_DIALOG_STATISTIC);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Shown(dialog, "npix"), "-") << "nothing measured yet";
  // `typed` goes into the corner boxes and `window` is the part expected to be measured. The
  // second case reaches past column 40 and row 30, so 35..50 by 25..40 shrinks to 35..40 by
  // 25..30, or 36 pixels.
  const struct {
    const char* what;
    int typed[4];
    int window[4];
    bool flipped;
  } cases[] = {
      {"inside, over the first star", {8, 10, 16, 19}, {8, 10, 16, 19}, false},
      {"over the upper right edge", {35, 25, 50, 40}, {35, 25, 40, 30}, false},
      {"one pixel", {29, 18, 29, 18}, {29, 18, 29, 18}, false},
      {"the display flipped", {8, 10, 16, 19}, {8, 10, 16, 19}, true},
  };
  const char* const corners[4] = {"llx", "lly", "urx", "ury"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    widget->FlipImage(c.flipped, false);
    for (int i = 0; i < 4; ++i) dialog->findChild<QDoubleSpinBox*>(corners[i])->setValue(c.typed[i]);
    Click(dialog, "Apply rectangle");
    const WindowSummary expected(c.window[0], c.window[1], c.window[2], c.window[3]);
    // The boxes are read back after applying: they must show the clipped window and not the
    // numbers that were typed.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog->findChild<QDoubleSpinBox*>(corners[i])->value(), c.window[i]);
    EXPECT_EQ(Shown(dialog, "npix").toInt(), expected.count);
    EXPECT_EQ(ShownNumber(dialog, "min"), expected.min);
    EXPECT_EQ(ShownNumber(dialog, "max"), expected.max);
    EXPECT_NEAR(ShownNumber(dialog, "mean"), expected.sum / expected.count, 1e-4);
    EXPECT_NEAR(ShownNumber(dialog, "rms"), std::sqrt(expected.squares / expected.count), 1e-3);
    const auto rectangles = SceneElements<VyxGraphicalElementStatRectangle>();
    ASSERT_EQ(rectangles.size(), 1) << "the typed rectangle replaces the last one";
    // Centre maps columns from left to right, so the outline is compared in the unflipped cases
    // alone. The drawn box must hold both corner pixels, but not the pixel left of the lower left
    // corner or the one above the upper right corner.
    if (!c.flipped) {
      const QRectF box = rectangles.first()->boundingRect().normalized();
      EXPECT_TRUE(box.contains(Centre(c.window[0], c.window[1])));
      EXPECT_TRUE(box.contains(Centre(c.window[2], c.window[3])));
      EXPECT_FALSE(box.contains(Centre(c.window[0] - 1, c.window[1])));
      EXPECT_FALSE(box.contains(Centre(c.window[2], c.window[3] + 1)));
    }
  }

  // A rectangle beside the image measures nothing.
  for (int i = 0; i < 4; ++i)
    dialog->findChild<QDoubleSpinBox*>(corners[i])->setValue(std::vector<int>{45, 5, 50, 9}[i]);
  Click(dialog, "Apply rectangle");
  EXPECT_EQ(Shown(dialog, "npix"), "-");
  EXPECT_EQ(Shown(dialog, "mean"), "-");

  // A remote command replies with the typed rectangle's statistics.
  Run("statistics");
  for (int i = 0; i < 4; ++i) dialog->findChild<QDoubleSpinBox*>(corners[i])->setValue(std::vector<int>{3, 4, 6, 9}[i]);
  Click(dialog, "Apply rectangle");
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  // The reply starts with the four corners; index 4 is the minimum, 6 the mean and 8 the pixel
  // count, here 4 * 6 = 24. It carries more digits than the labels, so the mean is held to a
  // tighter tolerance.
  const std::vector<double> numbers = ReplyNumbers(replies.back());
  const WindowSummary expected(3, 4, 6, 9);
  ASSERT_EQ(numbers.size(), 9u) << replies.back();
  EXPECT_EQ(numbers[0], 3);
  EXPECT_EQ(numbers[3], 9);
  EXPECT_EQ(numbers[4], expected.min);
  EXPECT_NEAR(numbers[6], expected.sum / expected.count, 1e-6);
  EXPECT_EQ(numbers[8], expected.count);
}

TEST_F(DialogsOnTheShownImage, DistanceInDegreesIsTheGreatCircleBetweenTheWorldCoordinates) {
  const struct {
    const char* what;
    bool sky;
  } cases[] = {{"world coordinates", true}, {"none", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The second pass replaces the image with one that has no world coordinates; the length in
    // pixels must still be shown then, and the length in degrees must be "-".
    Load(c.sky ? SkyKeywords() : std::vector<vyx::test::FitsKeyword>{});
    VyxDialog* dialog = Open(VYX_DIALOG_DISTANCE);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "Draw line");
    Drag(3, 2, 38, 29);
    const double x1 = ShownNumber(dialog, "x1");
    const double y1 = ShownNumber(dialog, "y1");
    const double x2 = ShownNumber(dialog, "x2");
    const double y2 = ShownNumber(dialog, "y2");
    // In these positions pixel 3 reaches from 3 to 4, so its centre, where the drag began, reads
    // 3.5.
    EXPECT_NEAR(x1, 3.5, 0.3);
    EXPECT_NEAR(y2, 29.5, 0.3);
    // The expected length is taken from the end points shown and not from the ones asked for, so
    // the rounding of the mouse position does not enter.
    EXPECT_NEAR(ShownNumber(dialog, "pixels"), std::hypot(x2 - x1, y2 - y1), 1e-5);
    if (c.sky) {
      double alpha1 = 0, delta1 = 0, alpha2 = 0, delta2 = 0;
      Sky(x1, y1, &alpha1, &delta1);
      Sky(x2, y2, &alpha2, &delta2);
      const double degrees = Separation(alpha1, delta1, alpha2, delta2);
      EXPECT_NEAR(ShownNumber(dialog, "degrees"), degrees, 1e-5);
      // Keeps the test meaningful: the line is long enough for the true distance and the length
      // times 0.2 degrees to differ clearly, so the simpler formula could not pass the check
      // above.
      EXPECT_GT(std::abs(degrees - kCd * std::hypot(x2 - x1, y2 - y1)), 0.01)
          << "the plate scale alone would give another distance";
      EXPECT_NEAR(ShownNumber(dialog, "dy_deg"), delta2 - delta1, 1e-5);
    } else {
      EXPECT_EQ(Shown(dialog, "degrees"), "-");
    }
    Click(dialog, "Confirm");
  }
}

TEST_F(DialogsOnTheShownImage, HistogramAndCutLevelsFollowEachOther) {
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  VyxDialog* dialog = Open(VYX_DIALOG_PVCM);
  ASSERT_NE(dialog, nullptr);
  std::vector<double> values = SkyValues();
  std::sort(values.begin(), values.end());
  std::vector<double> counts;
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    if (auto* plot = dynamic_cast<vyx_dialogs::CurvePlot*>(child)) counts = plot->Values();
  }
  // Bin i counts the pixels of value lowest + i. The lowest value is 103, at pixel (1, 1), so
  // value 150 is counted in bin 47.
  ASSERT_EQ(counts.size(), std::size_t(values.back() - values.front() + 1))
      << "one bin per value from the lowest to the highest";
  for (double value : {values.front(), values[600], values[1100], values.back()}) {
    const auto count = std::count(values.begin(), values.end(), value);
    EXPECT_EQ(counts.at(std::size_t(value - values.front())), count) << value;
  }
  // For an even number of values this takes the lower of the two middle ones: 1200 values give
  // index 1201 / 2 - 1 = 599.
  const double median = values[(values.size() + 1) / 2 - 1];
  bool median_shown = false;
  for (QLabel* label : dialog->findChildren<QLabel*>()) median_shown |= label->text() == QString::number(median);
  EXPECT_TRUE(median_shown) << "the median " << median;

  // A percentage in the dialog sets the cuts, and the dialog shows them.
  QDoubleSpinBox* low = NthChild<QDoubleSpinBox>(dialog, 0);
  QDoubleSpinBox* high = NthChild<QDoubleSpinBox>(dialog, 1);
  NthChild<QComboBox>(dialog, 0)->setCurrentText("90");
  Click(dialog, "Set");
  ASSERT_FALSE(cuts.isEmpty());
  const double cut_low = cuts.last().at(0).toDouble();
  const double cut_high = cuts.last().at(1).toDouble();
  const auto inside =
      std::count_if(values.begin(), values.end(), [&](double v) { return v >= cut_low && v <= cut_high; });
  // Pixels of equal value fall on the same side of a cut level, so the share inside need not be
  // exactly 90 percent; the bounds allow for that.
  EXPECT_GE(double(inside) / values.size(), 0.89);
  EXPECT_LE(double(inside) / values.size(), 0.95);
  EXPECT_EQ(low->value(), cut_low);
  EXPECT_EQ(high->value(), cut_high);

  // Cuts set on the widget show in the dialog; cuts typed in the dialog reach the widget.
  widget->SetCutValues(150, 400);
  EXPECT_EQ(low->value(), 150);
  EXPECT_EQ(high->value(), 400);
  low->setValue(200);
  high->setValue(300);
  Click(dialog, "Apply");
  EXPECT_EQ(cuts.last(), (QList<QVariant>{200.0, 300.0}));
}

// The histogram has a range of its own: narrowed to the cut levels, kept while the image and the cut
// levels change, and back to the whole range of the values on Reset, which leaves the cuts alone.
TEST_F(DialogsOnTheShownImage, HistogramZoomsToTheCutsAndResetShowsItsWholeRangeAgain) {
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  VyxDialog* dialog = Open(VYX_DIALOG_PVCM);
  ASSERT_NE(dialog, nullptr);
  auto* plot = dialog->findChild<vyx_dialogs::CurvePlot*>();
  ASSERT_NE(plot, nullptr);
  std::vector<double> values = SkyValues();
  std::sort(values.begin(), values.end());
  const auto count = [&values](double value) { return double(std::count(values.begin(), values.end(), value)); };
  const std::size_t whole = std::size_t(values.back() - values.front() + 1);
  ASSERT_EQ(plot->Values().size(), whole);

  widget->SetCutValues(150, 400);
  Click(dialog, "Zoom to cuts");
  // 400 - 150 + 1 = 251 bins with both ends included, so value 230 is now in bin 80.
  ASSERT_EQ(plot->Values().size(), 251u) << "one bin per value from 150 to 400";
  for (double value : {150.0, 151.0, 230.0, 400.0})
    EXPECT_EQ(plot->Values().at(std::size_t(value - 150)), count(value));
  widget->SetCutValues(160, 300);
  Load(SkyKeywords());
  EXPECT_EQ(plot->Values().size(), 251u) << "the range stays with new cuts and a new image";
  // The higher number comes first, so this is refused with a log message and the range of 150 to
  // 400 stays.
  widget->DialogParameterChanged(VYX_DIALOG_PVCM, VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, QVariantList{300.0, 200.0});
  EXPECT_TRUE(log.capture.contains("A histogram range is two numbers, the lower first"));
  EXPECT_EQ(plot->Values().size(), 251u) << "and a range that is none changes nothing";

  // Set again after the load, so that the levels are known when the boxes are checked after Reset.
  widget->SetCutValues(160, 300);
  const int emitted = cuts.size();
  Click(dialog, "Reset");
  ASSERT_EQ(plot->Values().size(), whole);
  EXPECT_EQ(plot->Values().front(), count(values.front()));
  EXPECT_EQ(plot->Values().back(), count(values.back()));
  EXPECT_EQ(cuts.size(), emitted) << "Reset leaves the cut levels alone";
  EXPECT_EQ(NthChild<QDoubleSpinBox>(dialog, 0)->value(), 160);
  EXPECT_EQ(NthChild<QDoubleSpinBox>(dialog, 1)->value(), 300);
}

TEST_F(DialogsOnTheShownImage, PickAveragesItsSamplesMagnifiesAndFollowsTheMode) {
  VyxDialog* dialog = Open(VYX_DIALOG_PICKOBJECT);
  ASSERT_NE(dialog, nullptr);
  QAbstractButton* pick = vyx::test::ButtonNamed(dialog, "Pick");
  ASSERT_NE(pick, nullptr);
  // With two samples the dialog shows the mean of the last picks: the first click gives the first
  // star alone, the second the mean of both.
  NthChild<QSpinBox>(dialog, 1)->setValue(2);  // samples
  QComboBox* factor = NthChild<QComboBox>(dialog, 0);
  factor->setCurrentIndex(factor->findText("8"));
  // QComboBox sends `activated` on a user's choice but not on setCurrentIndex, so the test emits
  // it to act as the user.
  emit factor->activated(factor->currentIndex());
  Click(dialog, "Pick");
  ClickPixel(12, 15);
  EXPECT_NEAR(ShownNumber(dialog, "x"), kStars[0].x, 0.05);
  EXPECT_NEAR(ShownNumber(dialog, "y"), kStars[0].y, 0.05);
  const QImage magnified = LastSent(VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE).value<QImage>();
  ASSERT_FALSE(magnified.isNull());
  EXPECT_EQ(ShortestRun(magnified, 40), 8) << "the pick dialog's own factor";
  ClickPixel(30, 18);
  // The means of the two centres are (12.3 + 29.7) / 2 = 21.0 and (14.6 + 18.2) / 2 = 16.4.
  EXPECT_NEAR(ShownNumber(dialog, "x"), (kStars[0].x + kStars[1].x) / 2, 0.05) << "the mean of two samples";
  EXPECT_NEAR(ShownNumber(dialog, "y"), (kStars[0].y + kStars[1].y) / 2, 0.05);

  // The cursor mode reads the pixel.
  for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
    if (button->text() == "Cursor") button->click();
  }
  ClickPixel(5, 6);
  // Both stars are too far away to add anything after rounding, so this is the plain background:
  // 100 + 5 + 2 * 6 = 117.
  EXPECT_EQ(ShownNumber(dialog, "value"), SkyValue(5, 6));
  EXPECT_EQ(ShownNumber(dialog, "x"), 5);

  // The dialog's Pick button follows a pick started elsewhere.
  Click(dialog, "Pick");
  // The button was still on from the first click, so the click above turned the pick off, and the
  // view's draw mode with it.
  EXPECT_FALSE(pick->isChecked());
  EXPECT_TRUE(view->GetDraw()->get_DrawMode().isEmpty());
  Run("pick");
  EXPECT_TRUE(pick->isChecked());
  Click(dialog, "Cancel");
  EXPECT_FALSE(pick->isChecked());
  // One reply in all: the picks made through the dialog before the command sent none, and
  // cancelling answers the command with an error.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies.back(), "ERROR: cancelled");
}

TEST_F(DialogsOnTheShownImage, ATypedSlitIsPlacedAndADrawnOneShown) {
  VyxDialog* dialog = Open(VYX_DIALOG_SLIT);
  ASSERT_NE(dialog, nullptr);
  auto box = [dialog](const char* name) { return dialog->findChild<QDoubleSpinBox*>(name); };
  // The command is started before the values are typed, so that Confirm below has a command to
  // answer.
  Run("slit");
  const std::pair<const char*, double> typed[] = {{"x", 20.5}, {"y", 10.5}, {"width", 6}, {"height", 2}, {"angle", 30}};
  for (const auto& entry : typed) box(entry.first)->setValue(entry.second);
  Click(dialog, "Apply");
  auto slits = SceneElements<VyxGraphicalElementSlit>();
  ASSERT_EQ(slits.size(), 1);
  // The element's rectangle holds the centre and the size.
  const QRectF placed = slits.first()->boundingRect();
  // Scene x is the image position less 1, and scene y is 31 less the position, as rows count
  // upwards: (20.5, 10.5) lies at (19.5, 20.5).
  EXPECT_NEAR(placed.x(), 19.5, 1e-9);
  EXPECT_NEAR(placed.y(), kHeight + 1 - 10.5, 1e-9);
  EXPECT_NEAR(placed.width(), 6, 1e-9);
  EXPECT_NEAR(placed.height(), 2, 1e-9);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  // The reply gives centre x, centre y, width, height and angle, in that order.
  EXPECT_EQ(replies.back(), "OK: 20.5 10.5 6 2 30");

  Click(dialog, "Draw slit");
  Drag(5, 5, 9, 15);
  // The drag goes from position (5.5, 5.5) to (9.5, 15.5), so the centre is (7.5, 10.5) and the
  // size 4 x 10. The drawn slit replaces the typed one, which keeps the count at 1.
  EXPECT_NEAR(box("x")->value(), 7.5, 0.3);
  EXPECT_NEAR(box("y")->value(), 10.5, 0.3);
  EXPECT_NEAR(box("width")->value(), 4, 0.3);
  EXPECT_NEAR(box("height")->value(), 10, 0.3);
  EXPECT_EQ(SceneElements<VyxGraphicalElementSlit>().size(), 1);
}

TEST_F(DialogsOnTheShownImage, ReferenceLineShowsItsRangeAndTheValuesAlongIt) {
  VyxDialog* dialog = Open(VYX_DIALOG_REFERENCELINE);
  ASSERT_NE(dialog, nullptr);
  Click(dialog, "Draw line");
  Drag(5, 14, 15, 14);
  const QVariantList range = LastSent(VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES).toList();
  ASSERT_EQ(range.size(), 4);
  const double ends[4] = {5.5, 14.5, 15.5, 14.5};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(range.at(i).toDouble(), ends[i], 0.3);
  const QVariantList profile = LastSent(VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES).toList();
  // The profile holds one value per pixel from column 5 to column 15 with both ends included,
  // hence 11 and not 10.
  ASSERT_EQ(profile.size(), 11);
  double low = 1e300;
  double high = -1e300;
  for (int x = 5; x <= 15; ++x) {
    EXPECT_EQ(profile.at(x - 5).toDouble(), SkyValue(x, 14)) << x;
    low = std::min(low, SkyValue(x, 14));
    high = std::max(high, SkyValue(x, 14));
  }
  // The start is 5.5 give or take the rounding of the mouse, so just the whole part is compared.
  EXPECT_TRUE(Shown(dialog, "start").startsWith("5.")) << Shown(dialog, "start").toStdString();
  EXPECT_EQ(Shown(dialog, "count"), "11");
  EXPECT_EQ(ShownNumber(dialog, "min"), low);
  EXPECT_EQ(ShownNumber(dialog, "max"), high);
}

TEST_F(DialogsOnTheShownImage, TheLargeMagnifierShowsTheCropAtItsFactor) {
  // Narrow cuts give each value step of the background its own colour.
  widget->SetCutValues(100, 200);
  VyxDialog* dialog = Open(VYX_DIALOG_MAGNIFICATION);
  ASSERT_NE(dialog, nullptr);
  QTest::mouseMove(view->viewport(), At(12, 15));
  QLabel* picture = nullptr;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    // The label is found by its content: among the dialog's labels it is the one that holds a
    // pixmap.
    if (!label->pixmap(Qt::ReturnByValue).isNull()) picture = label;
  }
  ASSERT_NE(picture, nullptr) << "the dialog shows the magnified picture";
  const QImage shown = picture->pixmap(Qt::ReturnByValue).toImage();
  EXPECT_EQ(shown.size(), picture->size()) << "the picture fills the dialog's frame";
  // The cursor's pixel just right of and below the frame's centre, beside the centre cross.
  const int centre = picture->width() / 2;
  // At factor 4 this row crosses the second image row below the cursor. Pixels of the star above
  // the upper cut level merge into longer runs there; the background still gives runs of one pixel
  // each.
  EXPECT_EQ(ShortestRun(shown, centre + 10), 4) << "the widget's factor";
  // The cursor's pixel covers the four screen pixels from the centre on, so + 2 is inside it and +
  // 6 is inside its right neighbour, column 13.
  EXPECT_EQ(shown.pixel(centre + 2, centre + 2) | 0xFF000000u, Expected(SkyValue(12, 15), 100, 200));
  EXPECT_EQ(shown.pixel(centre + 6, centre + 2) | 0xFF000000u, Expected(SkyValue(13, 15), 100, 200));
  QComboBox* factor = NthChild<QComboBox>(dialog, 0);
  factor->setCurrentIndex(factor->findText("2"));
  emit factor->activated(factor->currentIndex());
  // The pointer has not moved since the factor was chosen, so the dialog must have been sent a new
  // crop by the change itself.
  EXPECT_EQ(ShortestRun(picture->pixmap(Qt::ReturnByValue).toImage(), centre + 10), 2) << "a new factor shows at once";
}

TEST_F(DialogsOnTheShownImage, ATableHduShowsInTheTableDialog) {
  vyx::test::FitsImage image;
  image.axes = {kWidth, kHeight};
  image.values = SkyValues();
  vyx::test::FitsTable table;
  table.rows = 3;
  table.extname = "STARS";
  // A column is given by name, FITS format, unit, numbers and texts. Number columns fill the first
  // list and text columns the second, with one entry for each of the three rows.
  table.columns = {{"ID", "1J", "", {7, 8, 9}, {}},
                   {"FLUX", "1E", "adu", {1.5, 2.25, 1e4}, {}},
                   {"NAME", "8A", "", {}, {"first", "second", "third"}}};
  const std::string path = dir.file("stars.fits");
  // The image is written first, so it is row 0 of the HDU list and the table is row 1.
  vyx::test::FitsTestWriter(path).addImage(image).addTable(table).close();

  VyxDialog* hdu = Open(VYX_DIALOG_HDU);
  ASSERT_NE(hdu, nullptr);
  NthChild<QLineEdit>(hdu, 0)->setText(QString::fromStdString(path));
  Click(hdu, "List");
  auto* hdus = NthChild<QTableWidget>(hdu, 0);
  ASSERT_EQ(hdus->rowCount(), 2);
  hdus->selectRow(1);
  Click(hdu, "Load selected");
  VyxDialog* shown = DialogNamed(VYX_DIALOG_FITSTABLE);
  ASSERT_TRUE(shown->isVisible()) << "loading a table shows it";
  auto* cells = NthChild<QTableWidget>(shown, 0);
  ASSERT_EQ(cells->rowCount(), 3);
  ASSERT_EQ(cells->columnCount(), 3);
  EXPECT_EQ(cells->horizontalHeaderItem(1)->text(), "FLUX");
  EXPECT_EQ(cells->item(0, 0)->text(), "7");
  EXPECT_EQ(cells->item(1, 1)->text(), "2.25");
  EXPECT_EQ(cells->item(2, 2)->text(), "third");

  // Loading the image HDU afterwards must empty the table dialog, so that it does not go on
  // showing rows of an HDU that is no longer selected.
  hdus->selectRow(0);
  Click(hdu, "Load selected");
  EXPECT_EQ(cells->rowCount(), 0) << "an image HDU has no table";
}

}  // namespace
