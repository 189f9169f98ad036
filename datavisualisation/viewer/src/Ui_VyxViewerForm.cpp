/*
 * Builds the widget tree of the viewer window by hand and fills in its texts and text-valued
 * properties. An outer grid stacks three bands over six columns: the control panel in row 0, the
 * image in row 9 and the colour bar in row 10; the unused rows between them take no height. The
 * panel is a grid of its own whose cells mostly hold small box layouts that add margins around a
 * widget. setupUi must run before any of the pointers is used, and it calls retranslateUi itself
 * once the widgets exist.
 */
#include "Ui_VyxViewerForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "vyx/FormParts.h"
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

using vyx::DEFAULT_MARGIN;
using vyx::FixFormSize;
using vyx::NewFormLayout;
using vyx::NewFormWidget;

// Meant to run once per window. Each widget gets viewerWidget as its parent directly, because most
// layouts are filled before they are attached to a parent layout. Places in the grids come from
// the row and column numbers, not from the order of the calls, but the order of creation still
// sets the default tab order between the widgets.
void Ui_VyxViewerForm::setupUi(QMainWindow* window) {
  // A name that the caller has already given the window is kept.
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromUtf8("VyxViewerForm"));
  window->resize(794, 748);
  viewerWidget = NewFormWidget<QWidget>(window, "viewerWidget");

  gridLayout = NewFormLayout<QGridLayout>("gridLayout", viewerWidget);
  gridLayout->setContentsMargins(0, 0, 0, 0);

  horizontalLayoutImage = NewFormLayout<QHBoxLayout>("horizontalLayoutImage");
  horizontalLayoutImage->setContentsMargins(0, DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN);
  vyxImageWidget = NewFormWidget<VyxImageWidget>(viewerWidget, "vyxImageWidget");
  // With this policy a right click emits customContextMenuRequested instead of going to the
  // widget's context menu event.
  vyxImageWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  // Properties are set by name at run time. A name the class does not declare still compiles and
  // merely becomes a dynamic property, so renaming one in the widget class needs the same change
  // here.
  vyxImageWidget->setProperty("UseOpenGL", QVariant(false));
  vyxImageWidget->setProperty("UseAntialiasing", QVariant(false));
  vyxImageWidget->setProperty("AutoScale", QVariant(false));
  vyxImageWidget->setProperty("ShowScrollbars", QVariant(true));
  horizontalLayoutImage->addWidget(vyxImageWidget);
  // The arguments are row 9, column 0, one row high and six columns wide, the same width as the
  // panel and the colour bar.
  gridLayout->addLayout(horizontalLayoutImage, 9, 0, 1, 6);

  // Panel grid: row 2 holds magnification, cursor info, the stream and button column, and panning
  // in columns 0, 1, 2 and 4; row 4 holds the cut values in columns 0 and 1 and the scale widgets
  // in column 2. Column 3 stays empty.
  gridLayoutViewer = NewFormLayout<QGridLayout>("gridLayoutViewer");
  vyxCutValuesWidget = NewFormWidget<VyxCutValuesWidget>(viewerWidget, "vyxCutValuesWidget");
  // The width of 300 matches the two widgets of width 150 in row 2 whose columns this one spans.
  FixFormSize(vyxCutValuesWidget, QSize(300, 100), QSize(300, 100));
  vyxCutValuesWidget->setProperty("default_low", QVariant(10.0));
  vyxCutValuesWidget->setProperty("default_high", QVariant(240.0));
  gridLayoutViewer->addWidget(vyxCutValuesWidget, 4, 0, 1, 2);

  // Expanding with no width of its own, the spacer in column 5 takes up spare width over rows 2 to
  // 4, so the controls stay together on the left when the window grows.
  horizontalSpacerPanel = new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
  gridLayoutViewer->addItem(horizontalSpacerPanel, 2, 5, 3, 1);

  verticalLayoutMagnification = NewFormLayout<QVBoxLayout>("verticalLayoutMagnification");
  // Margins run left, top, right, bottom. The bottom one is 0 here and in the neighbouring cells
  // of this row that set margins.
  verticalLayoutMagnification->setContentsMargins(DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxMagnificationWidget = NewFormWidget<VyxMagnificationWidget>(viewerWidget, "vyxMagnificationWidget");
  FixFormSize(vyxMagnificationWidget, QSize(150, 170), QSize(150, 170));
  verticalLayoutMagnification->addWidget(vyxMagnificationWidget);
  gridLayoutViewer->addLayout(verticalLayoutMagnification, 2, 0, 1, 1);

  verticalLayoutCursorInfo = NewFormLayout<QVBoxLayout>("verticalLayoutCursorInfo");
  verticalLayoutCursorInfo->setContentsMargins(DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxCursorInfoWidget = NewFormWidget<VyxCursorInfoWidget>(viewerWidget, "vyxCursorInfoWidget");
  FixFormSize(vyxCursorInfoWidget, QSize(150, 150), QSize(150, 170));
  vyxCursorInfoWidget->setProperty("show_RADEC", QVariant(true));
  vyxCursorInfoWidget->setProperty("show_XY", QVariant(true));
  verticalLayoutCursorInfo->addWidget(vyxCursorInfoWidget);
  gridLayoutViewer->addLayout(verticalLayoutCursorInfo, 2, 1, 1, 1);

  verticalLayoutPanning = NewFormLayout<QVBoxLayout>("verticalLayoutPanning");
  verticalLayoutPanning->setContentsMargins(0, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxPanningWidget = NewFormWidget<VyxPanningWidget>(viewerWidget, "vyxPanningWidget");
  FixFormSize(vyxPanningWidget, QSize(150, 150), QSize(150, 170));
  vyxPanningWidget->setBaseSize(QSize(120, 120));
  verticalLayoutPanning->addWidget(vyxPanningWidget);
  gridLayoutViewer->addLayout(verticalLayoutPanning, 2, 4, 1, 1);

  // One cell with two levels: the data stream widget on top, and below it a row with the scale
  // buttons and the flip and rotate buttons side by side.
  verticalLayoutWidgets = NewFormLayout<QVBoxLayout>("verticalLayoutWidgets");
  vyxDataStreamWidget = NewFormWidget<VyxDataStreamWidget>(viewerWidget, "vyxDataStreamWidget");
  vyxDataStreamWidget->setAutoFillBackground(false);
  verticalLayoutWidgets->addWidget(vyxDataStreamWidget);

  horizontalLayoutButtons = NewFormLayout<QHBoxLayout>("horizontalLayoutButtons");
  vyxScaleButtonsWidget = NewFormWidget<VyxScaleButtonsWidget>(viewerWidget, "vyxScaleButtonsWidget");
  horizontalLayoutButtons->addWidget(vyxScaleButtonsWidget);
  vyxFlipRotateWidget = NewFormWidget<VyxFlipRotateWidget>(viewerWidget, "vyxFlipRotateWidget");
  vyxFlipRotateWidget->setProperty("RotateClockwise", QVariant(true));
  horizontalLayoutButtons->addWidget(vyxFlipRotateWidget);
  verticalLayoutWidgets->addLayout(horizontalLayoutButtons);
  gridLayoutViewer->addLayout(verticalLayoutWidgets, 2, 2, 1, 1);

  verticalLayoutScaleWidget = NewFormLayout<QVBoxLayout>("verticalLayoutScaleWidget");
  verticalLayoutScaleWidget->setContentsMargins(DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxImageScaleWidget = NewFormWidget<VyxImageScaleWidget>(viewerWidget, "vyxImageScaleWidget");
  vyx::SetFormPolicy(vyxImageScaleWidget, QSizePolicy::Preferred);
  verticalLayoutScaleWidget->addWidget(vyxImageScaleWidget);
  vyxCubeNavigationWidget = NewFormWidget<VyxCubeNavigationWidget>(viewerWidget, "vyxCubeNavigationWidget");
  verticalLayoutScaleWidget->addWidget(vyxCubeNavigationWidget);
  verticalSpacerScale = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Fixed);
  verticalLayoutScaleWidget->addItem(verticalSpacerScale);
  gridLayoutViewer->addLayout(verticalLayoutScaleWidget, 4, 2, 1, 1);

  // Attaching the finished panel gives it and its nested layouts an owner; row 0 puts it above the
  // image.
  gridLayout->addLayout(gridLayoutViewer, 0, 0, 1, 6);

  horizontalLayoutColourbar = NewFormLayout<QHBoxLayout>("horizontalLayoutColourbar");
  horizontalLayoutColourbar->setSizeConstraint(QLayout::SetNoConstraint);
  horizontalLayoutColourbar->setContentsMargins(0, 0, 0, DEFAULT_MARGIN);
  vyxColourmapWidget = NewFormWidget<VyxColourmapWidget>(viewerWidget, "vyxColourmapWidget");
  vyx::SetFormPolicy(vyxColourmapWidget, QSizePolicy::Preferred);
  horizontalLayoutColourbar->addWidget(vyxColourmapWidget);
  gridLayout->addLayout(horizontalLayoutColourbar, 10, 0, 1, 6);

  // The window takes ownership of the central widget, and with it of the whole tree built above.
  window->setCentralWidget(viewerWidget);
  // Has to follow the creation of vyxImageWidget, which it uses without a null check.
  retranslateUi(window);
  // Looks for slots of the window named on_<object>_<signal> and matches them with child object
  // names, so the names must be set by now.
  QMetaObject::connectSlotsByName(window);
}

// Can be called again after a language change; it then simply sets the same properties anew.
// Without a matching translation, translate returns the source text, so the lists below reach the
// widget as written.
void Ui_VyxViewerForm::retranslateUi(QMainWindow* window) {
  const char* context = "VyxViewerForm";
  window->setWindowTitle(QCoreApplication::translate(context, "VYX Standard Viewer", nullptr));
  vyxImageWidget->setProperty("DefaultScale", QVariant(QCoreApplication::translate(context, "1/2", nullptr)));
  // Comma-separated, in rising order: six fractions from 1/16 to 1/2, then eight whole factors
  // from 1 to 20. The default scale set above is one of the entries.
  vyxImageWidget->setProperty(
      "ScaleFactorList",
      QVariant(QCoreApplication::translate(context, "1/16,1/12,1/8,1/6,1/4,1/2,1,2,4,6,8,12,16,20", nullptr)));
  vyxImageWidget->setProperty("DefaultColourmap", QVariant(QCoreApplication::translate(context, "real", nullptr)));
  // The literals are joined into one string, so each line but the last must end with its comma;
  // without it the names on both sides would fuse into one. vyxSeparator may occur more than once.
  vyxImageWidget->setProperty(
      "ListContextMenu",
      QVariant(QCoreApplication::translate(
          context,
          "vyxFileOpen,vyxFileOpenExt,vyxFileSave,vyxSeparator,vyxDataStream,vyxPickObject,vyxMagnification,"
          "vyxColourmap,vyxHDU,vyxFITSHeader,vyxFITSTable,vyxTabularRegion,vyxGraphicalElements,"
          "vyxGraphicsControl,vyxCutValues,vyxBias,vyxStatistic,vyxSlit,vyxPVCM,vyxReferenceLine,vyxDistance,"
          "vyxScaleRotateCut,vyxSeparator,vyxMarkPositions,vyxEndMarkPositions",
          nullptr)));
  vyxImageWidget->setProperty(
      "DefautBiasImage", QVariant(QCoreApplication::translate(context, VyxImageWidget::STANDARD_BIAS_IMAGE, nullptr)));
}
