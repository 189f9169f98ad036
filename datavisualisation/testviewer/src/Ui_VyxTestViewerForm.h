#ifndef VYX_UI_VYX_TEST_VIEWER_FORM_H
#define VYX_UI_VYX_TEST_VIEWER_FORM_H

class QGridLayout;
class QHBoxLayout;
class QMainWindow;
class QPushButton;
class QVBoxLayout;
class QWidget;
class VyxImageWidget;
class VyxPanningWidget;
class VyxScaleButtonsWidget;

// The test viewer's form: a row of panning widgets, scale buttons and the three test buttons
// above two image widgets side by side. It owns nothing.
class Ui_VyxTestViewerForm {
 public:
  QWidget* viewerWidget = nullptr;
  QGridLayout* gridLayout = nullptr;
  QGridLayout* gridLayoutViewer = nullptr;
  QHBoxLayout* horizontalLayoutControlWidgets = nullptr;
  VyxPanningWidget* vyxLeftPanningWidget = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  VyxScaleButtonsWidget* vyxLeftScaleButtonsWidget = nullptr;
  QPushButton* pushButtonRendering = nullptr;
  QPushButton* pushButtonDialogTest = nullptr;
  QPushButton* pushButtonPNG = nullptr;
  VyxScaleButtonsWidget* vyxRightScaleButtonsWidget = nullptr;
  VyxPanningWidget* vyxRightPanningWidget = nullptr;
  QHBoxLayout* horizontalLayoutImageWidgets = nullptr;
  VyxImageWidget* vyxLeftImageWidget = nullptr;
  VyxImageWidget* vyxRightImageWidget = nullptr;

  void setupUi(QMainWindow* window);
  void retranslateUi(QMainWindow* window);
};

#endif
