/*
 * Builds two windows of image and control widgets, and lists the signal and slot connections
 * between them as data. A panel's constructor creates the widgets as children of its FakeViewer
 * member and lays them out. Connections then describes the links using those widget pointers, and
 * ConnectAll hands the list to Qt and counts the refusals. Nothing is connected until ConnectAll
 * runs, and the list holds raw pointers, so the panel must still exist at that point. Keeping the
 * list apart from the connecting lets a test check its length first.
 */
#include "ViewerWiring.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <string>

namespace vyx {
namespace test {

namespace {

// Creates a widget as a child of parent, which then owns and deletes it, so the returned pointer
// must not be deleted by the caller. The object name is what findChild later searches for.
template <typename Widget>
Widget* make(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  return widget;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text) {
  auto* button = make<QPushButton>(parent, name);
  button->setText(text);
  return button;
}

}  // namespace

// Connects by text at run time, so a misspelt signature shows up here as a refusal and not as a
// compile error.
int ConnectAll(const std::vector<TextConnection>& connections) {
  int refused = 0;
  for (const TextConnection& c : connections) {
    // Qt's SIGNAL and SLOT macros put the digits 2 and 1 before the signature, and the text form
    // of connect expects them. "Swap()" thus becomes "2Swap()" as a signal. The strings are named
    // variables so that their c_str pointers stay valid during the call.
    const std::string signal = "2" + std::string(c.signal);
    const std::string slot = "1" + std::string(c.slot);
    // A refused connection converts to false. The loop goes on after it, so the result counts all
    // refusals in the list and 0 means that all were made.
    if (!QObject::connect(c.sender, signal.c_str(), c.receiver, slot.c_str(), c.type)) ++refused;
  }
  return refused;
}

// The widget pointers stay valid as long as the panel lives, because its viewer member owns the
// widgets and deletes them when it is destroyed.
StandardViewerPanel::StandardViewerPanel() {
  viewer.setObjectName("VyxViewerForm");
  viewer.resize(794, 748);
  image = make<VyxImageWidget>(&viewer, "vyxImageWidget");
  cut_values = make<VyxCutValuesWidget>(&viewer, "vyxCutValuesWidget");
  cut_values->setFixedSize(300, 100);
  // setProperty goes by name. For a name that the class doesn't declare, Qt would silently add a
  // dynamic property, so a misspelling here gives no error.
  cut_values->setProperty("default_low", 10.0);
  cut_values->setProperty("default_high", 240.0);
  magnification = make<VyxMagnificationWidget>(&viewer, "vyxMagnificationWidget");
  magnification->setFixedSize(150, 170);
  cursor_info = make<VyxCursorInfoWidget>(&viewer, "vyxCursorInfoWidget");
  cursor_info->setFixedSize(150, 150);
  panning = make<VyxPanningWidget>(&viewer, "vyxPanningWidget");
  panning->setFixedSize(150, 150);
  data_stream = make<VyxDataStreamWidget>(&viewer, "vyxDataStreamWidget");
  scale_buttons = make<VyxScaleButtonsWidget>(&viewer, "vyxScaleButtonsWidget");
  flip_rotate = make<VyxFlipRotateWidget>(&viewer, "vyxFlipRotateWidget");
  flip_rotate->setProperty("RotateClockwise", true);
  image_scale = make<VyxImageScaleWidget>(&viewer, "vyxImageScaleWidget");
  cube_navigation = make<VyxCubeNavigationWidget>(&viewer, "vyxCubeNavigationWidget");
  colourmap = make<VyxColourmapWidget>(&viewer, "vyxColourmapWidget");

  // The grid is made without a parent. It passes to the viewer's layout when it is added to that
  // below, and the widgets in it are already children of the viewer.
  auto* panel = new QGridLayout;
  panel->addWidget(magnification, 0, 0);
  panel->addWidget(cursor_info, 0, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(data_stream);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(scale_buttons);
  buttons->addWidget(flip_rotate);
  middle->addLayout(buttons);
  panel->addLayout(middle, 0, 2);
  // Column 3 holds nothing, so panning stands in column 4 after the middle group in column 2.
  panel->addWidget(panning, 0, 4);
  // Row 1, column 0, one row high and two columns wide: the cut values lie below both
  // magnification and cursor_info.
  panel->addWidget(cut_values, 1, 0, 1, 2);
  auto* scale = new QVBoxLayout;
  scale->addWidget(image_scale);
  scale->addWidget(cube_navigation);
  panel->addLayout(scale, 1, 2);
  // Passing the viewer to the constructor installs this as its top layout, which the nested
  // layouts need to take effect.
  auto* layout = new QVBoxLayout(&viewer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(panel);
  // The stretch factor of 1 against 0 for the others gives the image the extra height when the
  // window grows.
  layout->addWidget(image, 1);
  layout->addWidget(colourmap);
}

// Qt compares normalised signatures, so spaces and a const on a value argument don't matter:
// "SetImageScale(const QString)" matches a QString argument. The rest of a text must match the
// declaration letter for letter, odd spellings included. Signal and slot may have different names,
// but the slot's arguments must fit the signal's.
std::vector<TextConnection> StandardViewerPanel::Connections() {
  // An automatic connection calls directly when the receiver lives in the emitting thread and
  // queues otherwise. Three entries choose for themselves: Swap() is queued, so its slot runs
  // after control returns to the event loop, while UpdatedImage and CurrentCutValues are direct,
  // so their slots have finished when the emission returns. UpdatedImage passes a pointer to a
  // QImage, and a queued call would carry the pointer without keeping the image alive.
  const Qt::ConnectionType a = Qt::AutoConnection;
  return {
      {data_stream, "AttachDataStream(QString)", image, "AttachDataStream(QString)", a},
      {data_stream, "DetachDataStream(QString)", image, "DetachDataStream(QString)", a},
      {&viewer, "SetDataStream(QString)", data_stream, "SetDataStream(QString)", a},
      {image, "CurrentConnectStatus(QString, ConnectionStatus)", data_stream,
       "CurrentStatus(QString, ConnectionStatus)", a},
      {flip_rotate, "RotateImage(int)", image, "RotateImage(int)", a},
      {flip_rotate, "FlipImage(bool, bool)", image, "FlipImage(bool, bool)", a},
      {image, "UpdateFlipStatus(bool, bool)", flip_rotate, "UpdateFlipStatus(bool, bool)", a},
      {image, "Swap()", flip_rotate, "SwapFLipButtons()", Qt::QueuedConnection},
      {image, "UpdatedImage(const QImage* const, const QTransform&, const bool, const double)", panning,
       "SetImage(const QImage* const, const QTransform&, const bool, const double)", Qt::DirectConnection},
      {image, "ImageWidgetViewChanged(QRectF, int, int)", panning, "ImageWidgetViewChanged(QRectF, int, int)", a},
      {panning, "UpdatePosition(double, double)", image, "UpdatePosition(double, double)", a},
      {image, "MagnifiedImage(QImage)", magnification, "MagnifiedImage(QImage)", a},
      {magnification, "SetMagnificationFactor(QString)", image, "SetMagnificationFactor(QString)", a},
      {cube_navigation, "DecrementLayer(const int)", image, "DecrementLayer(const int)", a},
      {cube_navigation, "IncrementLayer(const int)", image, "IncrementLayer(const int)", a},
      {image, "CurrentLayer(const int, const int)", cube_navigation, "CurrentLayer(const int, const int)", a},
      {scale_buttons, "IncrementScale()", image, "IncrementScale()", a},
      {scale_buttons, "DecrementScale()", image, "DecrementScale()", a},
      {scale_buttons, "SetToDefaultScale()", image, "SetToDefaultScale()", a},
      {image, "ScaleFactorListChanged(QList<QString>)", image_scale, "NewScaleFactors(QList<QString>)", a},
      {image_scale, "SelectScale(QString)", image, "SelectNewScale(QString)", a},
      {image, "UpdateScaleFactor(QString)", image_scale, "UpdateScaleLabel(QString)", a},
      {image, "UpdateAutoScale(bool)", image_scale, "NewAutoScaleState(bool)", a},
      {image_scale, "SetAutoScale(bool)", image, "SetAutoScaleState(bool)", a},
      {image, "CursorInfo(double, double, double, QString, QString)", cursor_info,
       "CursorInfo(double, double, double, QString, QString)", a},
      {image, "CurrentCutValues(double, double)", cut_values, "CurrentCutValues(double, double)", Qt::DirectConnection},
      {cut_values, "SetCutValues(double, double)", image, "SetCutValues(double, double)", a},
      {cut_values, "SetAutoCuts()", image, "SetAutoCuts()", a},
      {cut_values, "SetMinMaxCuts()", image, "SetMinMaxCuts()", a},
      {image, "SetCurrentColourmap(QVector<QRgb>)", colourmap, "SetCurrentColourmap(QVector<QRgb>)", a},
      {image, "UpdateColourbarColours(QVector<QRgb>)", colourmap, "UpdateColourbarColours(QVector<QRgb>)", a},
      {image, "UpdateColourbarAxis(double, double, int)", colourmap, "UpdateColourbarAxis(double, double, int)", a},
      {&viewer, "AttachDataFile(QString)", image, "AttachDataFile(QString)", a},
      {&viewer, "AttachDataStream(QString)", image, "AttachDataStream(QString)", a},
      {&viewer, "DetachStream()", image, "DetachStream()", a},
      {&viewer, "SetImageScale(const QString)", image, "SetImageScale(const QString)", a},
      {&viewer, "SetNoWaitNewData(const bool)", image, "SetNoWaitNewData(const bool)", a},
  };
}

// Builds the left and right halves from the same widget classes, so the object names carry the
// side to keep findChild by name unambiguous.
TestViewerPanel::TestViewerPanel() {
  viewer.setObjectName("VyxTestViewerForm");
  viewer.resize(794, 748);
  left_panning = make<VyxPanningWidget>(&viewer, "vyxLeftPanningWidget");
  left_panning->setFixedSize(150, 150);
  left_scale_buttons = make<VyxScaleButtonsWidget>(&viewer, "vyxLeftScaleButtonsWidget");
  rendering_button = makeButton(&viewer, "pushButtonRendering", "Switch Rendering");
  dialog_test_button = makeButton(&viewer, "pushButtonDialogTest", "Test extended dialog");
  png_button = makeButton(&viewer, "pushButtonPNG", "Load transparent PNG");
  right_scale_buttons = make<VyxScaleButtonsWidget>(&viewer, "vyxRightScaleButtonsWidget");
  right_panning = make<VyxPanningWidget>(&viewer, "vyxRightPanningWidget");
  right_panning->setFixedSize(150, 150);
  left_image = make<VyxImageWidget>(&viewer, "vyxLeftImageWidget");
  right_image = make<VyxImageWidget>(&viewer, "vyxRightImageWidget");

  auto* controls = new QHBoxLayout;
  controls->addWidget(left_panning);
  auto* buttons = new QVBoxLayout;
  // The element type is written out because the list mixes two pointer types, which have to be
  // converted to their common base. The order is the order from top to bottom.
  for (QWidget* widget : std::vector<QWidget*>{left_scale_buttons, rendering_button, dialog_test_button, png_button}) {
    buttons->addWidget(widget);
  }
  controls->addLayout(buttons);
  controls->addWidget(right_scale_buttons);
  controls->addWidget(right_panning);
  auto* images = new QHBoxLayout;
  images->addWidget(left_image);
  images->addWidget(right_image);
  auto* layout = new QVBoxLayout(&viewer);
  layout->addLayout(controls);
  layout->addLayout(images, 1);
}

// The total is 25: three panning links and three scale links for both sides give 12, the viewer's
// five signals go to both images and give 10, and the buttons add 3.
std::vector<TextConnection> TestViewerPanel::Connections() {
  const Qt::ConnectionType a = Qt::AutoConnection;
  std::vector<TextConnection> connections;
  for (auto side : {std::make_pair(left_image, left_panning), std::make_pair(right_image, right_panning)}) {
    // Direct for the same reason as in the standard panel: the slot must use the image pointer
    // during the emission.
    connections.push_back({side.first, "UpdatedImage(const QImage* const, const QTransform&, const bool, const double)",
                           side.second, "SetImage(const QImage* const, const QTransform&, const bool, const double)",
                           Qt::DirectConnection});
    connections.push_back({side.first, "ImageWidgetViewChanged(QRectF, int, int)", side.second,
                           "ImageWidgetViewChanged(QRectF, int, int)", a});
    connections.push_back(
        {side.second, "UpdatePosition(double, double)", side.first, "UpdatePosition(double, double)", a});
  }
  // Signal and slot have the same text here, so one string serves for both ends.
  for (auto side : {std::make_pair(left_image, left_scale_buttons), std::make_pair(right_image, right_scale_buttons)}) {
    for (const char* text : {"IncrementScale()", "DecrementScale()", "SetToDefaultScale()"}) {
      connections.push_back({side.second, text, side.first, text, a});
    }
  }
  // Forwards the viewer's five signals to one image widget. It appends to the local list by
  // reference, so it may be called only inside this method.
  auto viewerSignals = [&](VyxImageWidget* image) {
    for (const char* text : {"AttachDataFile(QString)", "AttachDataStream(QString)", "DetachStream()",
                             "SetImageScale(const QString)", "SetNoWaitNewData(const bool)"}) {
      connections.push_back({&viewer, text, image, text, a});
    }
  };
  viewerSignals(left_image);
  // The button's clicked signal has a bool with a default value, so Qt also offers it as
  // "clicked()", which fits these slots without arguments.
  connections.push_back({png_button, "clicked()", &viewer, "LoadTransparentPNG()", a});
  connections.push_back({dialog_test_button, "clicked()", &viewer, "ShowModifiedDialog()", a});
  connections.push_back({rendering_button, "clicked()", &viewer, "SwitchRendering()", a});
  // Qt calls the slots of one signal in the order of connection, so the left image gets a viewer
  // signal before the right one.
  viewerSignals(right_image);
  return connections;
}

}  // namespace test
}  // namespace vyx
