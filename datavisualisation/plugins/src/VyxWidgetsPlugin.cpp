/*
 * Builds the list of widget plug-ins that the collection hands to Qt Designer. Each plug-in is
 * made as a QObject child of the collection, which owns it, while m_widgets merely points to it.
 */
#include "VyxWidgetsPlugin.h"

#include "VyxWidgetPlugins.h"

namespace {

template <class Plugin>
void AddPlugin(QObject* collection, QList<QDesignerCustomWidgetInterface*>& plugins) {
  plugins.append(new Plugin(collection));
}

}  // namespace

// The order of these calls becomes the order of customWidgets(), which the plug-in tests compare
// index by index with kPlugins.
VyxWidgetsPlugin::VyxWidgetsPlugin(QObject* parent) : QObject(parent) {
  AddPlugin<VyxImageWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxFlipRotateWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxDataStreamWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxPanningWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxScaleButtonsWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxImageScaleWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxCutValuesWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxCursorInfoWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxColourmapWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxMagnificationWidgetPlugin>(this, m_widgets);
  AddPlugin<VyxCubeNavigationWidgetPlugin>(this, m_widgets);
}

// The plug-ins go with the QObject children.
VyxWidgetsPlugin::~VyxWidgetsPlugin() = default;

QList<QDesignerCustomWidgetInterface*> VyxWidgetsPlugin::customWidgets() const { return m_widgets; }
