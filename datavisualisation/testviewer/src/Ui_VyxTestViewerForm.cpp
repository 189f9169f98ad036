#include "Ui_VyxTestViewerForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

namespace {

VyxPanningWidget* newPanningWidget(QWidget* parent, const char* name) {
  auto* widget = new VyxPanningWidget(parent);
  widget->setObjectName(QString::fromUtf8(name));
  QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
  widget->setSizePolicy(policy);
  widget->setMinimumSize(QSize(150, 150));
  widget->setMaximumSize(QSize(150, 150));
  return widget;
}

template <typename Widget>
Widget* newWidget(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

}  // namespace

void Ui_VyxTestViewerForm::setupUi(QMainWindow* window) {
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromUtf8("VyxTestViewerForm"));
  window->resize(794, 748);
  viewerWidget = newWidget<QWidget>(window, "viewerWidget");
  gridLayout = new QGridLayout(viewerWidget);
  gridLayout->setSpacing(0);
  gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayoutViewer = new QGridLayout();
  gridLayoutViewer->setSpacing(0);
  gridLayoutViewer->setObjectName(QString::fromUtf8("gridLayoutViewer"));
  horizontalLayoutControlWidgets = new QHBoxLayout();
  horizontalLayoutControlWidgets->setSpacing(0);
  horizontalLayoutControlWidgets->setObjectName(QString::fromUtf8("horizontalLayoutControlWidgets"));
  vyxLeftPanningWidget = newPanningWidget(viewerWidget, "vyxLeftPanningWidget");
  horizontalLayoutControlWidgets->addWidget(vyxLeftPanningWidget);
  verticalLayout = new QVBoxLayout();
  verticalLayout->setSpacing(0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  vyxLeftScaleButtonsWidget = newWidget<VyxScaleButtonsWidget>(viewerWidget, "vyxLeftScaleButtonsWidget");
  verticalLayout->addWidget(vyxLeftScaleButtonsWidget);
  pushButtonRendering = newWidget<QPushButton>(viewerWidget, "pushButtonRendering");
  verticalLayout->addWidget(pushButtonRendering);
  pushButtonDialogTest = newWidget<QPushButton>(viewerWidget, "pushButtonDialogTest");
  verticalLayout->addWidget(pushButtonDialogTest);
  pushButtonPNG = newWidget<QPushButton>(viewerWidget, "pushButtonPNG");
  verticalLayout->addWidget(pushButtonPNG);
  horizontalLayoutControlWidgets->addLayout(verticalLayout);
  vyxRightScaleButtonsWidget = newWidget<VyxScaleButtonsWidget>(viewerWidget, "vyxRightScaleButtonsWidget");
  horizontalLayoutControlWidgets->addWidget(vyxRightScaleButtonsWidget);
  vyxRightPanningWidget = newPanningWidget(viewerWidget, "vyxRightPanningWidget");
  horizontalLayoutControlWidgets->addWidget(vyxRightPanningWidget);
  gridLayoutViewer->addLayout(horizontalLayoutControlWidgets, 0, 0, 1, 1);
  horizontalLayoutImageWidgets = new QHBoxLayout();
  horizontalLayoutImageWidgets->setSpacing(0);
  horizontalLayoutImageWidgets->setObjectName(QString::fromUtf8("horizontalLayoutImageWidgets"));
  vyxLeftImageWidget = newWidget<VyxImageWidget>(viewerWidget, "vyxLeftImageWidget");
  horizontalLayoutImageWidgets->addWidget(vyxLeftImageWidget);
  vyxRightImageWidget = newWidget<VyxImageWidget>(viewerWidget, "vyxRightImageWidget");
  horizontalLayoutImageWidgets->addWidget(vyxRightImageWidget);
  gridLayoutViewer->addLayout(horizontalLayoutImageWidgets, 1, 0, 1, 1);
  gridLayout->addLayout(gridLayoutViewer, 0, 0, 1, 2);

  window->setCentralWidget(viewerWidget);
  QWidget::setTabOrder(pushButtonRendering, pushButtonDialogTest);
  QWidget::setTabOrder(pushButtonDialogTest, pushButtonPNG);
  retranslateUi(window);
  QMetaObject::connectSlotsByName(window);
}

void Ui_VyxTestViewerForm::retranslateUi(QMainWindow* window) {
  const char* context = "VyxTestViewerForm";
  window->setWindowTitle(QCoreApplication::translate(context, "VYX Test Viewer", nullptr));
  pushButtonRendering->setText(QCoreApplication::translate(context, "Switch Rendering", nullptr));
  pushButtonDialogTest->setText(QCoreApplication::translate(context, "Test extended dialog", nullptr));
  pushButtonPNG->setText(QCoreApplication::translate(context, "Load transparent PNG", nullptr));
  vyxLeftImageWidget->setProperty("DefaultColourmap", QVariant(QCoreApplication::translate(context, "real", nullptr)));
  vyxLeftImageWidget->setProperty(
      "ListContextMenu",
      QVariant(QCoreApplication::translate(
          context,
          "vyxFileOpen,vyxFileOpenExt,vyxFileSave,vyxSeparator,vyxDataStream,vyxPickObject,vyxMagnification,"
          "vyxColourmap,vyxHDU,vyxFITSHeader,vyxFITSTable,vyxTabularRegion,vyxGraphicalElements,"
          "vyxGraphicsControl,vyxCutValues,vyxBias,vyxStatistic,vyxSlit,vyxSeparator,vyxMarkPositions,"
          "vyxEndMarkPositions",
          nullptr)));
  vyxRightImageWidget->setProperty("DefaultColourmap", QVariant(QCoreApplication::translate(context, "real", nullptr)));
  vyxRightImageWidget->setProperty("ListContextMenu", QVariant(QCoreApplication::translate(context, "", nullptr)));
}
