/*
 * Builds the test viewer's window content and fills in its texts. setupUi creates the widgets and
 * layouts, nests them and hands viewerWidget to the window as its central widget, which makes the
 * window its owner. It then calls retranslateUi, which uses the pointers setupUi has stored in the
 * form, so it must not run before setupUi.
 */
#include "Ui_VyxTestViewerForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "vyx/FormParts.h"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

using vyx::NewFormLayout;
using vyx::NewFormWidget;

namespace {

// Both panning widgets come from here, so left and right get the same 150 x 150 sizes.
VyxPanningWidget* newPanningWidget(QWidget* parent, const char* name) {
  auto* widget = NewFormWidget<VyxPanningWidget>(parent, name);
  vyx::FixFormSize(widget, QSize(150, 150), QSize(150, 150));
  return widget;
}

}  // namespace

void Ui_VyxTestViewerForm::setupUi(QMainWindow* window) {
  // A name the caller has already given the window is kept.
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromUtf8("VyxTestViewerForm"));
  window->resize(794, 748);
  viewerWidget = NewFormWidget<QWidget>(window, "viewerWidget");
  gridLayout = NewFormLayout<QGridLayout>("gridLayout", viewerWidget);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  // Created without a parent widget; it gets its place when addLayout puts it into gridLayout
  // further down.
  gridLayoutViewer = NewFormLayout<QGridLayout>("gridLayoutViewer");
  horizontalLayoutControlWidgets = NewFormLayout<QHBoxLayout>("horizontalLayoutControlWidgets");
  vyxLeftPanningWidget = newPanningWidget(viewerWidget, "vyxLeftPanningWidget");
  // The order of the add calls is the order on screen: panning, a column with scale buttons above
  // the three push buttons, scale buttons, panning.
  horizontalLayoutControlWidgets->addWidget(vyxLeftPanningWidget);
  verticalLayout = NewFormLayout<QVBoxLayout>("verticalLayout");
  vyxLeftScaleButtonsWidget = NewFormWidget<VyxScaleButtonsWidget>(viewerWidget, "vyxLeftScaleButtonsWidget");
  verticalLayout->addWidget(vyxLeftScaleButtonsWidget);
  pushButtonRendering = NewFormWidget<QPushButton>(viewerWidget, "pushButtonRendering");
  verticalLayout->addWidget(pushButtonRendering);
  pushButtonDialogTest = NewFormWidget<QPushButton>(viewerWidget, "pushButtonDialogTest");
  verticalLayout->addWidget(pushButtonDialogTest);
  pushButtonPNG = NewFormWidget<QPushButton>(viewerWidget, "pushButtonPNG");
  verticalLayout->addWidget(pushButtonPNG);
  horizontalLayoutControlWidgets->addLayout(verticalLayout);
  vyxRightScaleButtonsWidget = NewFormWidget<VyxScaleButtonsWidget>(viewerWidget, "vyxRightScaleButtonsWidget");
  horizontalLayoutControlWidgets->addWidget(vyxRightScaleButtonsWidget);
  vyxRightPanningWidget = newPanningWidget(viewerWidget, "vyxRightPanningWidget");
  horizontalLayoutControlWidgets->addWidget(vyxRightPanningWidget);
  gridLayoutViewer->addLayout(horizontalLayoutControlWidgets, 0, 0, 1, 1);
  horizontalLayoutImageWidgets = NewFormLayout<QHBoxLayout>("horizontalLayoutImageWidgets");
  vyxLeftImageWidget = NewFormWidget<VyxImageWidget>(viewerWidget, "vyxLeftImageWidget");
  horizontalLayoutImageWidgets->addWidget(vyxLeftImageWidget);
  vyxRightImageWidget = NewFormWidget<VyxImageWidget>(viewerWidget, "vyxRightImageWidget");
  horizontalLayoutImageWidgets->addWidget(vyxRightImageWidget);
  gridLayoutViewer->addLayout(horizontalLayoutImageWidgets, 1, 0, 1, 1);
  gridLayout->addLayout(gridLayoutViewer, 0, 0, 1, 2);

  window->setCentralWidget(viewerWidget);
  // Chained calls: the second starts at the button where the first ended, giving the order
  // rendering, dialog, PNG.
  QWidget::setTabOrder(pushButtonRendering, pushButtonDialogTest);
  QWidget::setTabOrder(pushButtonDialogTest, pushButtonPNG);
  retranslateUi(window);
  // Connects a window slot named like on_pushButtonPNG_clicked to the child with that object name,
  // so the names set above must match such slots and the widgets must exist by now.
  QMetaObject::connectSlotsByName(window);
}

// Can be called again after a change of language, as it only sets texts and properties on widgets
// that exist.
void Ui_VyxTestViewerForm::retranslateUi(QMainWindow* window) {
  const char* context = "VyxTestViewerForm";
  window->setWindowTitle(QCoreApplication::translate(context, "VYX Test Viewer", nullptr));
  pushButtonRendering->setText(QCoreApplication::translate(context, "Switch Rendering", nullptr));
  pushButtonDialogTest->setText(QCoreApplication::translate(context, "Test extended dialog", nullptr));
  pushButtonPNG->setText(QCoreApplication::translate(context, "Load transparent PNG", nullptr));
  // Set by name at run time: a misspelt property name still compiles, and Qt then stores a dynamic
  // property the widget does not know.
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
