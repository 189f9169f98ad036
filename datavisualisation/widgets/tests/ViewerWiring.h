#ifndef VYX_WIDGETS_TESTS_VIEWER_WIRING_H
#define VYX_WIDGETS_TESTS_VIEWER_WIRING_H

// The two viewers' wirings built against the library: the widgets with the viewers' object names
// and the connections by signal and slot texts, as the viewers make them.

#include <QPushButton>
#include <QWidget>

#include <vector>

#include "vyx/widgets/vyxColourmapWidget.hpp"
#include "vyx/widgets/vyxCubeNavigationWidget.hpp"
#include "vyx/widgets/vyxCursorInfoWidget.hpp"
#include "vyx/widgets/vyxCutValuesWidget.hpp"
#include "vyx/widgets/vyxDataStreamWidget.hpp"
#include "vyx/widgets/vyxFlipRotateWidget.hpp"
#include "vyx/widgets/vyxImageScaleWidget.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxMagnificationWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

namespace vyx {
namespace test {

// The viewers' own signals and test slots.
class FakeViewer : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

 public slots:
  void LoadTransparentPNG() {}
  void ShowModifiedDialog() {}
  void SwitchRendering() {}

 signals:
  void AttachDataFile(QString file);
  void AttachDataStream(QString data_stream);
  void DetachStream();
  void SetDataStream(QString data_stream);
  void SetImageScale(const QString scale);
  void SetNoWaitNewData(const bool no_wait);
};

// One connection by texts; the texts are given without the SIGNAL/SLOT code prefix.
struct TextConnection {
  QObject* sender;
  const char* signal;
  QObject* receiver;
  const char* slot;
  Qt::ConnectionType type;
};

// Makes the connections; the number that Qt refused.
int ConnectAll(const std::vector<TextConnection>& connections);

// The standard viewer's window: the image widget and the ten control widgets in a panel.
struct StandardViewerPanel {
  StandardViewerPanel();
  // The 37 connections of the standard viewer, in its order.
  std::vector<TextConnection> Connections();

  FakeViewer viewer;
  VyxImageWidget* image;
  VyxCutValuesWidget* cut_values;
  VyxMagnificationWidget* magnification;
  VyxCursorInfoWidget* cursor_info;
  VyxPanningWidget* panning;
  VyxDataStreamWidget* data_stream;
  VyxScaleButtonsWidget* scale_buttons;
  VyxFlipRotateWidget* flip_rotate;
  VyxImageScaleWidget* image_scale;
  VyxCubeNavigationWidget* cube_navigation;
  VyxColourmapWidget* colourmap;
};

// The test viewer's window: two image widgets, each with a panning widget and scale buttons.
struct TestViewerPanel {
  TestViewerPanel();
  // The 25 connections of the test viewer, in its order.
  std::vector<TextConnection> Connections();

  FakeViewer viewer;
  VyxImageWidget* left_image;
  VyxImageWidget* right_image;
  VyxPanningWidget* left_panning;
  VyxPanningWidget* right_panning;
  VyxScaleButtonsWidget* left_scale_buttons;
  VyxScaleButtonsWidget* right_scale_buttons;
  QPushButton* rendering_button;
  QPushButton* dialog_test_button;
  QPushButton* png_button;
};

}  // namespace test
}  // namespace vyx

#endif
