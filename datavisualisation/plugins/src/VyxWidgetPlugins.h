#ifndef VYX_WIDGET_PLUGINS_H
#define VYX_WIDGET_PLUGINS_H

#include "VyxWidgetPlugin.h"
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

// The eleven Designer plug-ins, one per widget (moc needs each class written out).

class VyxImageWidgetPlugin : public VyxWidgetPlugin<VyxImageWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxFlipRotateWidgetPlugin : public VyxWidgetPlugin<VyxFlipRotateWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxDataStreamWidgetPlugin : public VyxWidgetPlugin<VyxDataStreamWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxPanningWidgetPlugin : public VyxWidgetPlugin<VyxPanningWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxScaleButtonsWidgetPlugin : public VyxWidgetPlugin<VyxScaleButtonsWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxImageScaleWidgetPlugin : public VyxWidgetPlugin<VyxImageScaleWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxCutValuesWidgetPlugin : public VyxWidgetPlugin<VyxCutValuesWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxCursorInfoWidgetPlugin : public VyxWidgetPlugin<VyxCursorInfoWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxColourmapWidgetPlugin : public VyxWidgetPlugin<VyxColourmapWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxMagnificationWidgetPlugin : public VyxWidgetPlugin<VyxMagnificationWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

class VyxCubeNavigationWidgetPlugin : public VyxWidgetPlugin<VyxCubeNavigationWidget> {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)
 public:
  using VyxWidgetPlugin::VyxWidgetPlugin;
};

#endif
