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

// The eleven Designer plug-ins, one class per widget named after it (moc expands the macro).
// clang-format off
#define VYX_WIDGET_PLUGIN(Widget)                            \
  class Widget##Plugin : public VyxWidgetPlugin<Widget> {   \
    Q_OBJECT                                                 \
    Q_INTERFACES(QDesignerCustomWidgetInterface)             \
   public:                                                   \
    using VyxWidgetPlugin::VyxWidgetPlugin;                  \
  };
// clang-format on

VYX_WIDGET_PLUGIN(VyxImageWidget)
VYX_WIDGET_PLUGIN(VyxFlipRotateWidget)
VYX_WIDGET_PLUGIN(VyxDataStreamWidget)
VYX_WIDGET_PLUGIN(VyxPanningWidget)
VYX_WIDGET_PLUGIN(VyxScaleButtonsWidget)
VYX_WIDGET_PLUGIN(VyxImageScaleWidget)
VYX_WIDGET_PLUGIN(VyxCutValuesWidget)
VYX_WIDGET_PLUGIN(VyxCursorInfoWidget)
VYX_WIDGET_PLUGIN(VyxColourmapWidget)
VYX_WIDGET_PLUGIN(VyxMagnificationWidget)
VYX_WIDGET_PLUGIN(VyxCubeNavigationWidget)

#endif
