/*
 * Lists the texts expected of each widget plug-in, shared by the form test and the plug-in library
 * test. The library test matches entries to the collection by index, so a widget added there needs
 * its entry at the same position; the form test looks widgets up by name.
 */
#ifndef VYX_WIDGET_PLUGIN_TABLE_H
#define VYX_WIDGET_PLUGIN_TABLE_H

namespace vyx {
namespace test {

// The texts are written out, not derived, so they check the plug-in's own rule: VyxImageWidget
// gives vyxImageWidget as object name and header base name.
struct PluginCase {
  const char* widget_class;
  const char* include_file;
  const char* object_name;
};

// In collection order.
inline const PluginCase kPlugins[] = {
    {"VyxImageWidget", "vyx/widgets/vyxImageWidget.hpp", "vyxImageWidget"},
    {"VyxFlipRotateWidget", "vyx/widgets/vyxFlipRotateWidget.hpp", "vyxFlipRotateWidget"},
    {"VyxDataStreamWidget", "vyx/widgets/vyxDataStreamWidget.hpp", "vyxDataStreamWidget"},
    {"VyxPanningWidget", "vyx/widgets/vyxPanningWidget.hpp", "vyxPanningWidget"},
    {"VyxScaleButtonsWidget", "vyx/widgets/vyxScaleButtonsWidget.hpp", "vyxScaleButtonsWidget"},
    {"VyxImageScaleWidget", "vyx/widgets/vyxImageScaleWidget.hpp", "vyxImageScaleWidget"},
    {"VyxCutValuesWidget", "vyx/widgets/vyxCutValuesWidget.hpp", "vyxCutValuesWidget"},
    {"VyxCursorInfoWidget", "vyx/widgets/vyxCursorInfoWidget.hpp", "vyxCursorInfoWidget"},
    {"VyxColourmapWidget", "vyx/widgets/vyxColourmapWidget.hpp", "vyxColourmapWidget"},
    {"VyxMagnificationWidget", "vyx/widgets/vyxMagnificationWidget.hpp", "vyxMagnificationWidget"},
    {"VyxCubeNavigationWidget", "vyx/widgets/vyxCubeNavigationWidget.hpp", "vyxCubeNavigationWidget"},
};

}  // namespace test
}  // namespace vyx

#endif
