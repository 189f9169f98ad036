// The standard viewer's form and wiring: the object tree (names, classes, sizes, policies,
// properties, layout positions), the window, all 36 connections and their kinds.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <optional>
#include <thread>

#include "ViewerTestSupport.h"
#include "ViewerWarnings.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/VyxViewer.h"
#include "vyx/widgets/vyxCutValuesWidget.hpp"
#include "vyx/widgets/vyxFlipRotateWidget.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"

namespace vyx {
namespace test {
namespace {

// Qt's own default for a maximum size, so a row with minimum 0 x 0 and maximum FREE x FREE stands
// for a widget without any size limit.
const int FREE = QWIDGETSIZE_MAX;

// Google Test builds a new fixture for each test, so a test may disconnect, resize or repaint its
// viewer without affecting the others. Init gets an empty argument list here, so no file or stream
// is asked for.
class ViewerForm : public ::testing::Test {
 protected:
  ViewerForm() {
    CommandLine line({});
    // A failed Init is only recorded, because the ASSERT macros return from the function and
    // cannot be used in a constructor. The test body still runs afterwards.
    EXPECT_TRUE(viewer.Init(line.argc(), line.argv()));
    // Found by type and object name together. The viewer's object tree owns the widget, so the
    // fixture never deletes this pointer.
    image = viewer.findChild<VyxImageWidget*>("vyxImageWidget");
  }

  // Turns a name from a test table into an object. findChild searches only descendants and would
  // never return the viewer itself, so the word "viewer" is handled first; it is a table key, not
  // the viewer's object name, which is VyxViewerForm. An unknown name gives null.
  QObject* object(const std::string& name) {
    if (name == "viewer") return &viewer;
    return viewer.findChild<QObject*>(QString::fromStdString(name));
  }

  // The cell of a widget or layout in a grid layout: row, column, row span, column span.
  static std::vector<int> cellOf(QGridLayout* grid, const QString& name) {
    for (int i = 0; i < grid->count(); ++i) {
      QLayoutItem* item = grid->itemAt(i);
      // A layout item holds a widget, a nested layout or a spacer. The cast gives both branches of
      // the conditional a common type, since QWidget and QLayout pointers have none of their own.
      // For a spacer both calls return null, and the item is skipped because it has no object name
      // to compare.
      const QObject* held = item->widget() != nullptr ? static_cast<QObject*>(item->widget()) : item->layout();
      if (held == nullptr || held->objectName() != name) continue;
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(i, &row, &column, &rows, &columns);
      return {row, column, rows, columns};
    }
    // An empty cell differs from each expected one of four numbers, so a missing name fails the
    // comparison in the caller instead of needing a check of its own.
    return {};
  }

  VyxViewer viewer;
  VyxImageWidget* image = nullptr;
};

// One expected widget. ObjectTree uses the rows twice: their order as the expected order of the
// children, and their fields as the expected values of each widget.
struct WidgetRow {
  const char* name;
  const char* class_name;
  QSize minimum;
  QSize maximum;
  // With nullopt the size policy is not compared at all; a value must hold both horizontally and
  // vertically.
  std::optional<QSizePolicy::Policy> policy;  // both directions
  // Looked up by string at run time, so each name must match the widget's own spelling letter for
  // letter, and the compiler does not notice a wrong one.
  std::vector<std::pair<const char*, QVariant>> properties;
};

TEST_F(ViewerForm, ObjectTree) {
  EXPECT_EQ(viewer.objectName(), "VyxViewerForm");
  EXPECT_EQ(viewer.windowTitle(), "VYX Standard Viewer");
  EXPECT_EQ(viewer.size(), QSize(794, 748));
  ASSERT_NE(viewer.centralWidget(), nullptr);
  EXPECT_EQ(viewer.centralWidget()->objectName(), "viewerWidget");
  EXPECT_STREQ(viewer.metaObject()->className(), "VyxViewer");

  // The order of the rows is part of the test: a widget added to the form needs its row at the
  // position where it becomes a child of the central widget, not just anywhere in the list.
  const std::vector<WidgetRow> rows{
      {"vyxImageWidget",
       "VyxImageWidget",
       {0, 0},
       {FREE, FREE},
       std::nullopt,
       {{"UseOpenGL", false},
        {"UseAntialiasing", false},
        {"AutoScale", false},
        {"ShowScrollbars", true},
        {"DefaultScale", "1/2"},
        {"ScaleFactorList", "1/16,1/12,1/8,1/6,1/4,1/2,1,2,4,6,8,12,16,20"},
        {"DefaultColourmap", "real"},
        {"ListContextMenu",
         "vyxFileOpen,vyxFileOpenExt,vyxFileSave,vyxSeparator,vyxDataStream,vyxPickObject,vyxMagnification,"
         "vyxColourmap,vyxHDU,vyxFITSHeader,vyxFITSTable,vyxTabularRegion,vyxGraphicalElements,"
         "vyxGraphicsControl,vyxCutValues,vyxBias,vyxStatistic,vyxSlit,vyxPVCM,vyxReferenceLine,vyxDistance,"
         "vyxScaleRotateCut,vyxSeparator,vyxMarkPositions,vyxEndMarkPositions"},
        {"DefautBiasImage", "/data/fitsimages/default_bias_image.fits"}}},
      {"vyxCutValuesWidget",
       "VyxCutValuesWidget",
       {300, 100},
       {300, 100},
       QSizePolicy::Fixed,
       {{"default_low", 10.0}, {"default_high", 240.0}}},
      {"vyxMagnificationWidget", "VyxMagnificationWidget", {150, 170}, {150, 170}, QSizePolicy::Fixed, {}},
      {"vyxCursorInfoWidget",
       "VyxCursorInfoWidget",
       {150, 150},
       {150, 170},
       QSizePolicy::Fixed,
       {{"show_RADEC", true}, {"show_XY", true}}},
      {"vyxPanningWidget", "VyxPanningWidget", {150, 150}, {150, 170}, QSizePolicy::Fixed, {}},
      {"vyxDataStreamWidget", "VyxDataStreamWidget", {0, 0}, {FREE, FREE}, std::nullopt, {}},
      {"vyxScaleButtonsWidget", "VyxScaleButtonsWidget", {0, 0}, {FREE, FREE}, std::nullopt, {}},
      {"vyxFlipRotateWidget", "VyxFlipRotateWidget", {0, 0}, {FREE, FREE}, std::nullopt, {{"RotateClockwise", true}}},
      {"vyxImageScaleWidget", "VyxImageScaleWidget", {0, 0}, {FREE, FREE}, QSizePolicy::Preferred, {}},
      {"vyxCubeNavigationWidget", "VyxCubeNavigationWidget", {0, 0}, {FREE, FREE}, std::nullopt, {}},
      {"vyxColourmapWidget", "VyxColourmapWidget", {0, 0}, {FREE, FREE}, QSizePolicy::Preferred, {}},
  };
  QStringList children_in_order;
  for (QObject* child : viewer.centralWidget()->children()) {
    // children() also returns objects that are not widgets, such as the layout set on the central
    // widget; the cast leaves those out of the order.
    if (qobject_cast<QWidget*>(child) != nullptr) children_in_order << child->objectName();
  }
  QStringList expected_order;
  for (const WidgetRow& row : rows) expected_order << row.name;
  EXPECT_EQ(children_in_order, expected_order) << "every widget a child of the central widget, in form order";

  for (const WidgetRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto* widget = viewer.findChild<QWidget*>(row.name);
    ASSERT_NE(widget, nullptr);
    // The meta-object names the actual class of the object, so a plain QWidget under the right
    // object name fails here although findChild accepted it.
    EXPECT_STREQ(widget->metaObject()->className(), row.class_name);
    EXPECT_EQ(widget->minimumSize(), row.minimum);
    EXPECT_EQ(widget->maximumSize(), row.maximum);
    if (row.policy) {
      EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), *row.policy);
      EXPECT_EQ(widget->sizePolicy().verticalPolicy(), *row.policy);
    }
    for (const auto& property : row.properties) {
      EXPECT_EQ(widget->property(property.first), property.second) << property.first;
    }
  }
  EXPECT_EQ(image->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(viewer.findChild<QWidget*>("vyxPanningWidget")->baseSize(), QSize(120, 120));
  EXPECT_FALSE(viewer.findChild<QWidget*>("vyxDataStreamWidget")->autoFillBackground());
  EXPECT_EQ(viewer.findChildren<VyxImageWidget*>().size(), 1);
}

// Checks two nested grids and the boxes inside them. The grid gridLayoutViewer is itself an item
// of gridLayout, in row 0 across six columns, so the positions in the panel are counted separately
// from those in the top grid.
TEST_F(ViewerForm, LayoutCells) {
  auto* top = viewer.findChild<QGridLayout*>("gridLayout");
  auto* panel = viewer.findChild<QGridLayout*>("gridLayoutViewer");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(panel, nullptr);
  // Each cell is row, column, row span, column span. For example {4, 0, 1, 2} puts
  // vyxCutValuesWidget in row 4 over columns 0 and 1, below the magnification and cursor layouts,
  // which sit in row 2 of those same columns.
  const struct {
    QGridLayout* grid;
    const char* name;
    std::vector<int> cell;
  } cells[] = {
      {top, "gridLayoutViewer", {0, 0, 1, 6}},           {top, "horizontalLayoutImage", {9, 0, 1, 6}},
      {top, "horizontalLayoutColourbar", {10, 0, 1, 6}}, {panel, "verticalLayoutMagnification", {2, 0, 1, 1}},
      {panel, "verticalLayoutCursorInfo", {2, 1, 1, 1}}, {panel, "verticalLayoutWidgets", {2, 2, 1, 1}},
      {panel, "verticalLayoutPanning", {2, 4, 1, 1}},    {panel, "verticalLayoutScaleWidget", {4, 2, 1, 1}},
      {panel, "vyxCutValuesWidget", {4, 0, 1, 2}},
  };
  for (const auto& c : cells) EXPECT_EQ(cellOf(c.grid, c.name), c.cell) << c.name;
  EXPECT_EQ(top->contentsMargins(), QMargins(0, 0, 0, 0));
  // The spacer of the panel: row 2, column 5, three rows.
  bool spacer_found = false;
  // cellOf cannot find a spacer, since it has no object name, so the panel is searched by kind of
  // item. Each spacer found must be at the expected place, which means a second one elsewhere
  // fails too.
  for (int i = 0; i < panel->count(); ++i) {
    if (panel->itemAt(i)->spacerItem() == nullptr) continue;
    int row = 0, column = 0, rows = 0, columns = 0;
    panel->getItemPosition(i, &row, &column, &rows, &columns);
    EXPECT_EQ(std::vector<int>({row, column, rows, columns}), std::vector<int>({2, 5, 3, 1}));
    EXPECT_EQ(panel->itemAt(i)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    spacer_found = true;
  }
  // Without this flag a panel with no spacer would pass, because the loop would then compare
  // nothing.
  EXPECT_TRUE(spacer_found);

  // The contents of each box layout in their order. Nested layouts count as one entry under their
  // own name and are not opened here; horizontalLayoutButtons therefore appears both as an entry
  // and as a box.
  const struct {
    const char* layout;
    QStringList held;
  } boxes[] = {
      {"horizontalLayoutImage", {"vyxImageWidget"}},
      {"verticalLayoutMagnification", {"vyxMagnificationWidget"}},
      {"verticalLayoutCursorInfo", {"vyxCursorInfoWidget"}},
      {"verticalLayoutWidgets", {"vyxDataStreamWidget", "horizontalLayoutButtons"}},
      {"horizontalLayoutButtons", {"vyxScaleButtonsWidget", "vyxFlipRotateWidget"}},
      {"verticalLayoutPanning", {"vyxPanningWidget"}},
      {"verticalLayoutScaleWidget", {"vyxImageScaleWidget", "vyxCubeNavigationWidget", "spacer"}},
      {"horizontalLayoutColourbar", {"vyxColourmapWidget"}},
  };
  for (const auto& box : boxes) {
    auto* layout = viewer.findChild<QLayout*>(box.layout);
    ASSERT_NE(layout, nullptr) << box.layout;
    EXPECT_EQ(layout->spacing(), 0) << box.layout;
    QStringList held;
    // Exactly one of the three pointers is set for an item, so each item adds one entry. Spacers
    // have no name and are recorded by a fixed word, which keeps their position in the comparison.
    for (int i = 0; i < layout->count(); ++i) {
      QLayoutItem* item = layout->itemAt(i);
      if (item->widget() != nullptr) held << item->widget()->objectName();
      if (item->layout() != nullptr) held << item->layout()->objectName();
      if (item->spacerItem() != nullptr) held << "spacer";
    }
    EXPECT_EQ(held, box.held) << box.layout;
  }
  EXPECT_EQ(viewer.findChild<QLayout*>("horizontalLayoutColourbar")->sizeConstraint(), QLayout::SetNoConstraint);
}

// Proves a connection by removing it, which leaves this viewer without its wiring; the fixture's
// fresh viewer per test keeps that local. The test shows that a signal had some receiver, not
// which one or how many.
TEST_F(ViewerForm, EveryConnectedSignalHasAReceiver) {
  // Sender and signal of the 36 connections (a few signals feed one receiver each).
  const std::vector<std::pair<std::string, const char*>> connected{
      {"vyxDataStreamWidget", "AttachDataStream(QString)"},
      {"vyxDataStreamWidget", "DetachDataStream(QString)"},
      {"viewer", "SetDataStream(QString)"},
      {"vyxImageWidget", "CurrentConnectStatus(QString,ConnectionStatus)"},
      {"vyxFlipRotateWidget", "RotateImage(int)"},
      {"vyxFlipRotateWidget", "FlipImage(bool,bool)"},
      {"vyxImageWidget", "UpdateFlipStatus(bool,bool)"},
      {"vyxImageWidget", "Swap()"},
      {"vyxImageWidget", "UpdatedImage(const QImage*const,QTransform,bool,double)"},
      {"vyxImageWidget", "ImageWidgetViewChanged(QRectF,int,int)"},
      {"vyxPanningWidget", "UpdatePosition(double,double)"},
      {"vyxImageWidget", "MagnifiedImage(QImage)"},
      {"vyxMagnificationWidget", "SetMagnificationFactor(QString)"},
      {"vyxCubeNavigationWidget", "DecrementLayer(int)"},
      {"vyxCubeNavigationWidget", "IncrementLayer(int)"},
      {"vyxImageWidget", "CurrentLayer(int,int)"},
      {"vyxScaleButtonsWidget", "IncrementScale()"},
      {"vyxScaleButtonsWidget", "DecrementScale()"},
      {"vyxScaleButtonsWidget", "SetToDefaultScale()"},
      {"vyxImageWidget", "ScaleFactorListChanged(QList<QString>)"},
      {"vyxImageScaleWidget", "SelectScale(QString)"},
      {"vyxImageWidget", "UpdateScaleFactor(QString)"},
      {"vyxImageWidget", "UpdateAutoScale(bool)"},
      {"vyxImageScaleWidget", "SetAutoScale(bool)"},
      {"vyxImageWidget", "CursorInfo(double,double,double,QString,QString)"},
      {"vyxImageWidget", "CurrentCutValues(double,double)"},
      {"vyxCutValuesWidget", "SetCutValues(double,double)"},
      {"vyxCutValuesWidget", "SetAutoCuts()"},
      {"vyxCutValuesWidget", "SetMinMaxCuts()"},
      {"vyxImageWidget", "SetCurrentColourmap(QVector<QRgb>)"},
      {"vyxImageWidget", "UpdateColourbarColours(QVector<QRgb>)"},
      {"vyxImageWidget", "UpdateColourbarAxis(double,double,int)"},
      {"viewer", "AttachDataFile(QString)"},
      {"viewer", "AttachDataStream(QString)"},
      {"viewer", "DetachStream()"},
      {"viewer", "SetImageScale(QString)"},
      {"viewer", "SetNoWaitNewData(bool)"},
  };
  // A fixed count makes an entry lost from the table fail the test; adding or removing a
  // connection means changing this number as well.
  ASSERT_EQ(connected.size(), 37u);
  for (const auto& c : connected) {
    QObject* sender = object(c.first);
    ASSERT_NE(sender, nullptr) << c.first;
    // The meta-object compares signatures as exact text in Qt's normalized form, so the table's
    // spelling is brought into that form before the lookup.
    const QByteArray signature = QMetaObject::normalizedSignature(c.second);
    const int index = sender->metaObject()->indexOfSignal(signature.constData());
    // A negative index means the class has no such signal. This separates a renamed signal or a
    // changed parameter list from one that exists but is not connected.
    ASSERT_GE(index, 0) << c.first << " " << signature.constData();
    // Disconnecting tells whether a connection was there.
    const QByteArray signal_text = "2" + signature;
    // A null receiver and a null method match every receiver of the signal. The call returns true
    // only if it removed at least one connection.
    EXPECT_TRUE(QObject::disconnect(sender, signal_text.constData(), nullptr, nullptr)) << c.first << " " << c.second;
  }
}

// Pins the connection as queued. Sender and receiver live on the same thread, where Qt's default
// connection type would call the slot at once and change the labels before the first comparison.
TEST_F(ViewerForm, SwapReachesTheFlipButtonsOnlyFromTheEventLoop) {
  auto* flip_rotate = viewer.findChild<VyxFlipRotateWidget*>("vyxFlipRotateWidget");
  // Reads the button texts anew at each call, so the same lambda serves before the signal, after
  // it and after the events are processed.
  const auto labels = [&] {
    QStringList texts;
    for (QPushButton* button : flip_rotate->findChildren<QPushButton*>()) texts << button->text();
    return texts;
  };
  const QStringList before = labels();
  emit image->Swap();
  EXPECT_EQ(labels(), before) << "queued even on the GUI thread";
  QCoreApplication::processEvents();
  // Only a change is required here, not a particular text; together with the unchanged labels
  // above it shows that the event loop delivered the signal.
  EXPECT_NE(labels(), before);
}

// Pins these two connections as direct. From a foreign thread Qt's default type would queue the
// calls for the GUI thread, which processes no events before the checks, so neither the picture
// nor the values would have arrived.
TEST_F(ViewerForm, PictureAndCutValuesReachTheirWidgetsOnTheEmittingThread) {
  auto* panning = viewer.findChild<VyxPanningWidget*>("vyxPanningWidget");
  auto* cut_values = viewer.findChild<VyxCutValuesWidget*>("vyxCutValuesWidget");
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(qRgb(250, 0, 0));
  // Renders the widget into an image and looks for one pixel of the picture's colour. Red 250 is
  // 0xFA, so the match is 0xFA0000 once the mask has dropped the alpha byte; a pure red of 255
  // would not count.
  const auto red_shown = [&] {
    const QImage shown = panning->grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if ((shown.pixel(x, y) & 0xFFFFFFu) == 0xFA0000u) return true;
      }
    }
    return false;
  };
  // Without this check a widget that showed the colour from the start would make the later one
  // meaningless.
  ASSERT_FALSE(red_shown());
  // Emitted from another thread while the GUI thread serves no events: only a direct
  // connection delivers before the emission returns.
  std::thread([&] {
    emit image->UpdatedImage(&picture, QTransform(), false, 0.0);
    emit image->CurrentCutValues(12.5, 99.0);
  }).join();
  EXPECT_TRUE(red_shown());
  std::vector<double> values;
  for (QDoubleSpinBox* box : cut_values->findChildren<QDoubleSpinBox*>()) values.push_back(box->value());
  // The whole list is compared, so the panel must have exactly two such boxes, the low value
  // first.
  EXPECT_EQ(values, (std::vector<double>{12.5, 99.0}));
}

TEST(ViewerWarnings, NoneInNormalUse) {
  TempDir files("viewer-warnings");
  FitsImage image;
  // The axes must multiply to the number of values: 40 times 30 is the 1200 of the ramp.
  image.axes = {40, 30};
  image.values = Ramp(1200);
  WriteFitsImage(files.file("ramp.fits"), image);
  // Compared with an empty list rather than by its size, so that a failure prints the text of the
  // warnings.
  EXPECT_EQ(QtWarningsOfNormalUse<VyxViewer>("vyxViewer", files.file("ramp.fits")), std::vector<std::string>{});
}

}  // namespace
}  // namespace test
}  // namespace vyx
