#include "Ui_VyxViewerForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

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

namespace {

// Fixed policy in both directions between the two sizes; height-for-width stays as it was.
void fixSize(QWidget* widget, QSize minimum, QSize maximum) {
  QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
  widget->setSizePolicy(policy);
  widget->setMinimumSize(minimum);
  widget->setMaximumSize(maximum);
}

void preferSize(QWidget* widget) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
  widget->setSizePolicy(policy);
}

// A margin of -1 keeps the style's default.
const int DEFAULT_MARGIN = -1;

}  // namespace

void Ui_VyxViewerForm::setupUi(QMainWindow* window) {
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromUtf8("VyxViewerForm"));
  window->resize(794, 748);
  viewerWidget = new QWidget(window);
  viewerWidget->setObjectName(QString::fromUtf8("viewerWidget"));

  gridLayout = new QGridLayout(viewerWidget);
  gridLayout->setSpacing(0);
  gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
  gridLayout->setContentsMargins(0, 0, 0, 0);

  horizontalLayoutImage = new QHBoxLayout();
  horizontalLayoutImage->setSpacing(0);
  horizontalLayoutImage->setObjectName(QString::fromUtf8("horizontalLayoutImage"));
  horizontalLayoutImage->setContentsMargins(0, DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN);
  vyxImageWidget = new VyxImageWidget(viewerWidget);
  vyxImageWidget->setObjectName(QString::fromUtf8("vyxImageWidget"));
  vyxImageWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  vyxImageWidget->setProperty("UseOpenGL", QVariant(false));
  vyxImageWidget->setProperty("UseAntialiasing", QVariant(false));
  vyxImageWidget->setProperty("AutoScale", QVariant(false));
  vyxImageWidget->setProperty("ShowScrollbars", QVariant(true));
  horizontalLayoutImage->addWidget(vyxImageWidget);
  gridLayout->addLayout(horizontalLayoutImage, 9, 0, 1, 6);

  gridLayoutViewer = new QGridLayout();
  gridLayoutViewer->setSpacing(0);
  gridLayoutViewer->setObjectName(QString::fromUtf8("gridLayoutViewer"));
  vyxCutValuesWidget = new VyxCutValuesWidget(viewerWidget);
  vyxCutValuesWidget->setObjectName(QString::fromUtf8("vyxCutValuesWidget"));
  fixSize(vyxCutValuesWidget, QSize(300, 100), QSize(300, 100));
  vyxCutValuesWidget->setProperty("default_low", QVariant(10.0));
  vyxCutValuesWidget->setProperty("default_high", QVariant(240.0));
  gridLayoutViewer->addWidget(vyxCutValuesWidget, 4, 0, 1, 2);

  horizontalSpacerPanel = new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
  gridLayoutViewer->addItem(horizontalSpacerPanel, 2, 5, 3, 1);

  verticalLayoutMagnification = new QVBoxLayout();
  verticalLayoutMagnification->setSpacing(0);
  verticalLayoutMagnification->setObjectName(QString::fromUtf8("verticalLayoutMagnification"));
  verticalLayoutMagnification->setContentsMargins(DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxMagnificationWidget = new VyxMagnificationWidget(viewerWidget);
  vyxMagnificationWidget->setObjectName(QString::fromUtf8("vyxMagnificationWidget"));
  fixSize(vyxMagnificationWidget, QSize(150, 170), QSize(150, 170));
  verticalLayoutMagnification->addWidget(vyxMagnificationWidget);
  gridLayoutViewer->addLayout(verticalLayoutMagnification, 2, 0, 1, 1);

  verticalLayoutCursorInfo = new QVBoxLayout();
  verticalLayoutCursorInfo->setSpacing(0);
  verticalLayoutCursorInfo->setObjectName(QString::fromUtf8("verticalLayoutCursorInfo"));
  verticalLayoutCursorInfo->setContentsMargins(DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxCursorInfoWidget = new VyxCursorInfoWidget(viewerWidget);
  vyxCursorInfoWidget->setObjectName(QString::fromUtf8("vyxCursorInfoWidget"));
  fixSize(vyxCursorInfoWidget, QSize(150, 150), QSize(150, 170));
  vyxCursorInfoWidget->setProperty("show_RADEC", QVariant(true));
  vyxCursorInfoWidget->setProperty("show_XY", QVariant(true));
  verticalLayoutCursorInfo->addWidget(vyxCursorInfoWidget);
  gridLayoutViewer->addLayout(verticalLayoutCursorInfo, 2, 1, 1, 1);

  verticalLayoutPanning = new QVBoxLayout();
  verticalLayoutPanning->setSpacing(0);
  verticalLayoutPanning->setObjectName(QString::fromUtf8("verticalLayoutPanning"));
  verticalLayoutPanning->setContentsMargins(0, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxPanningWidget = new VyxPanningWidget(viewerWidget);
  vyxPanningWidget->setObjectName(QString::fromUtf8("vyxPanningWidget"));
  fixSize(vyxPanningWidget, QSize(150, 150), QSize(150, 170));
  vyxPanningWidget->setBaseSize(QSize(120, 120));
  verticalLayoutPanning->addWidget(vyxPanningWidget);
  gridLayoutViewer->addLayout(verticalLayoutPanning, 2, 4, 1, 1);

  verticalLayoutWidgets = new QVBoxLayout();
  verticalLayoutWidgets->setSpacing(0);
  verticalLayoutWidgets->setObjectName(QString::fromUtf8("verticalLayoutWidgets"));
  vyxDataStreamWidget = new VyxDataStreamWidget(viewerWidget);
  vyxDataStreamWidget->setObjectName(QString::fromUtf8("vyxDataStreamWidget"));
  vyxDataStreamWidget->setAutoFillBackground(false);
  verticalLayoutWidgets->addWidget(vyxDataStreamWidget);

  horizontalLayoutButtons = new QHBoxLayout();
  horizontalLayoutButtons->setSpacing(0);
  horizontalLayoutButtons->setObjectName(QString::fromUtf8("horizontalLayoutButtons"));
  vyxScaleButtonsWidget = new VyxScaleButtonsWidget(viewerWidget);
  vyxScaleButtonsWidget->setObjectName(QString::fromUtf8("vyxScaleButtonsWidget"));
  horizontalLayoutButtons->addWidget(vyxScaleButtonsWidget);
  vyxFlipRotateWidget = new VyxFlipRotateWidget(viewerWidget);
  vyxFlipRotateWidget->setObjectName(QString::fromUtf8("vyxFlipRotateWidget"));
  vyxFlipRotateWidget->setProperty("RotateClockwise", QVariant(true));
  horizontalLayoutButtons->addWidget(vyxFlipRotateWidget);
  verticalLayoutWidgets->addLayout(horizontalLayoutButtons);
  gridLayoutViewer->addLayout(verticalLayoutWidgets, 2, 2, 1, 1);

  verticalLayoutScaleWidget = new QVBoxLayout();
  verticalLayoutScaleWidget->setSpacing(0);
  verticalLayoutScaleWidget->setObjectName(QString::fromUtf8("verticalLayoutScaleWidget"));
  verticalLayoutScaleWidget->setContentsMargins(DEFAULT_MARGIN, DEFAULT_MARGIN, DEFAULT_MARGIN, 0);
  vyxImageScaleWidget = new VyxImageScaleWidget(viewerWidget);
  vyxImageScaleWidget->setObjectName(QString::fromUtf8("vyxImageScaleWidget"));
  preferSize(vyxImageScaleWidget);
  verticalLayoutScaleWidget->addWidget(vyxImageScaleWidget);
  vyxCubeNavigationWidget = new VyxCubeNavigationWidget(viewerWidget);
  vyxCubeNavigationWidget->setObjectName(QString::fromUtf8("vyxCubeNavigationWidget"));
  verticalLayoutScaleWidget->addWidget(vyxCubeNavigationWidget);
  verticalSpacerScale = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Fixed);
  verticalLayoutScaleWidget->addItem(verticalSpacerScale);
  gridLayoutViewer->addLayout(verticalLayoutScaleWidget, 4, 2, 1, 1);

  gridLayout->addLayout(gridLayoutViewer, 0, 0, 1, 6);

  horizontalLayoutColourbar = new QHBoxLayout();
  horizontalLayoutColourbar->setSpacing(0);
  horizontalLayoutColourbar->setObjectName(QString::fromUtf8("horizontalLayoutColourbar"));
  horizontalLayoutColourbar->setSizeConstraint(QLayout::SetNoConstraint);
  horizontalLayoutColourbar->setContentsMargins(0, 0, 0, DEFAULT_MARGIN);
  vyxColourmapWidget = new VyxColourmapWidget(viewerWidget);
  vyxColourmapWidget->setObjectName(QString::fromUtf8("vyxColourmapWidget"));
  preferSize(vyxColourmapWidget);
  horizontalLayoutColourbar->addWidget(vyxColourmapWidget);
  gridLayout->addLayout(horizontalLayoutColourbar, 10, 0, 1, 6);

  window->setCentralWidget(viewerWidget);
  retranslateUi(window);
  QMetaObject::connectSlotsByName(window);
}

void Ui_VyxViewerForm::retranslateUi(QMainWindow* window) {
  const char* context = "VyxViewerForm";
  window->setWindowTitle(QCoreApplication::translate(context, "VYX Standard Viewer", nullptr));
  vyxImageWidget->setProperty("DefaultScale", QVariant(QCoreApplication::translate(context, "1/2", nullptr)));
  vyxImageWidget->setProperty(
      "ScaleFactorList",
      QVariant(QCoreApplication::translate(context, "1/16,1/12,1/8,1/6,1/4,1/2,1,2,4,6,8,12,16,20", nullptr)));
  vyxImageWidget->setProperty("DefaultColourmap", QVariant(QCoreApplication::translate(context, "real", nullptr)));
  vyxImageWidget->setProperty(
      "ListContextMenu",
      QVariant(QCoreApplication::translate(
          context,
          "vyxFileOpen,vyxFileOpenExt,vyxFileSave,vyxSeparator,vyxDataStream,vyxPickObject,vyxMagnification,"
          "vyxColourmap,vyxHDU,vyxFITSHeader,vyxFITSTable,vyxTabularRegion,vyxGraphicalElements,"
          "vyxGraphicsControl,vyxCutValues,vyxBias,vyxStatistic,vyxSlit,vyxPVCM,vyxReferenceLine,vyxDistance,"
          "vyxScaleRotateCut,vyxSeparator,vyxMarkPositions,vyxEndMarkPositions",
          nullptr)));
  vyxImageWidget->setProperty("DefautBiasImage", QVariant(QCoreApplication::translate(
                                                     context, "/data/fitsimages/default_bias_image.fits", nullptr)));
}
