#ifndef VYX_UI_VYX_VIEWER_FORM_H
#define VYX_UI_VYX_VIEWER_FORM_H

class QGridLayout;
class QHBoxLayout;
class QMainWindow;
class QSpacerItem;
class QVBoxLayout;
class QWidget;
class VyxColourmapWidget;
class VyxCubeNavigationWidget;
class VyxCursorInfoWidget;
class VyxCutValuesWidget;
class VyxDataStreamWidget;
class VyxFlipRotateWidget;
class VyxImageScaleWidget;
class VyxImageWidget;
class VyxMagnificationWidget;
class VyxPanningWidget;
class VyxScaleButtonsWidget;

// The standard viewer's form: a control panel of nine control widgets, the image widget and the
// colour bar, stacked. It owns nothing: the widgets are children of the central widget and the
// layouts belong to their parent layouts.
class Ui_VyxViewerForm {
 public:
  QWidget* viewerWidget = nullptr;
  QGridLayout* gridLayout = nullptr;
  QHBoxLayout* horizontalLayoutImage = nullptr;
  VyxImageWidget* vyxImageWidget = nullptr;
  QGridLayout* gridLayoutViewer = nullptr;
  VyxCutValuesWidget* vyxCutValuesWidget = nullptr;
  QSpacerItem* horizontalSpacerPanel = nullptr;
  QVBoxLayout* verticalLayoutMagnification = nullptr;
  VyxMagnificationWidget* vyxMagnificationWidget = nullptr;
  QVBoxLayout* verticalLayoutCursorInfo = nullptr;
  VyxCursorInfoWidget* vyxCursorInfoWidget = nullptr;
  QVBoxLayout* verticalLayoutPanning = nullptr;
  VyxPanningWidget* vyxPanningWidget = nullptr;
  QVBoxLayout* verticalLayoutWidgets = nullptr;
  VyxDataStreamWidget* vyxDataStreamWidget = nullptr;
  QHBoxLayout* horizontalLayoutButtons = nullptr;
  VyxScaleButtonsWidget* vyxScaleButtonsWidget = nullptr;
  VyxFlipRotateWidget* vyxFlipRotateWidget = nullptr;
  QVBoxLayout* verticalLayoutScaleWidget = nullptr;
  VyxImageScaleWidget* vyxImageScaleWidget = nullptr;
  VyxCubeNavigationWidget* vyxCubeNavigationWidget = nullptr;
  QSpacerItem* verticalSpacerScale = nullptr;
  QHBoxLayout* horizontalLayoutColourbar = nullptr;
  VyxColourmapWidget* vyxColourmapWidget = nullptr;

  void setupUi(QMainWindow* window);
  void retranslateUi(QMainWindow* window);
};

#endif
