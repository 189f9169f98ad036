// Both viewers' wirings are made against the library by signal and slot texts: every connection
// is accepted (a "QObject::connect" warning fails the case) and the object tree carries the names
// and classes that the viewers and remote commands look up.
#include <gtest/gtest.h>

#include <QMetaObject>

#include "ViewerWiring.h"

namespace {

using vyx::test::ConnectAll;
using vyx::test::StandardViewerPanel;
using vyx::test::TestViewerPanel;

TEST(ViewerWiring, StandardViewerMakesAll37Connections) {
  StandardViewerPanel panel;
  const auto connections = panel.Connections();
  // Checking the length first keeps a shortened list from passing merely because nothing in it was
  // refused.
  ASSERT_EQ(connections.size(), 37u);
  EXPECT_EQ(ConnectAll(connections), 0);
  EXPECT_EQ(panel.viewer.findChildren<VyxImageWidget*>().size(), 1);
  // findChildren searches the whole tree and also matches derived classes, so the image widget and
  // the ten control widgets give 11.
  EXPECT_EQ(panel.viewer.findChildren<VyxWidget*>().size(), 11);
  const std::pair<const char*, const char*> objects[] = {
      {"vyxImageWidget", "VyxImageWidget"},
      {"vyxCutValuesWidget", "VyxCutValuesWidget"},
      {"vyxMagnificationWidget", "VyxMagnificationWidget"},
      {"vyxCursorInfoWidget", "VyxCursorInfoWidget"},
      {"vyxPanningWidget", "VyxPanningWidget"},
      {"vyxDataStreamWidget", "VyxDataStreamWidget"},
      {"vyxScaleButtonsWidget", "VyxScaleButtonsWidget"},
      {"vyxFlipRotateWidget", "VyxFlipRotateWidget"},
      {"vyxImageScaleWidget", "VyxImageScaleWidget"},
      {"vyxCubeNavigationWidget", "VyxCubeNavigationWidget"},
      {"vyxColourmapWidget", "VyxColourmapWidget"},
  };
  for (const auto& object : objects) {
    // The lookup goes by object name with the base type VyxWidget. The class name is then read
    // from the meta object, which reports a class of its own only if that class has Q_OBJECT.
    auto* widget = panel.viewer.findChild<VyxWidget*>(object.first);
    ASSERT_NE(widget, nullptr) << object.first;
    EXPECT_STREQ(widget->metaObject()->className(), object.second);
  }
}

TEST(ViewerWiring, TestViewerMakesAll25Connections) {
  TestViewerPanel panel;
  const auto connections = panel.Connections();
  ASSERT_EQ(connections.size(), 25u);
  EXPECT_EQ(ConnectAll(connections), 0);
  // Both halves must hang below the same viewer, or the search would find fewer than two.
  EXPECT_EQ(panel.viewer.findChildren<VyxImageWidget*>().size(), 2);
}

// The properties that the forms set by name exist with their types.
TEST(ViewerWiring, PropertiesSetByNameExist) {
  StandardViewerPanel panel;
  // The names are texts that must match the declared properties exactly, so "DefautBiasImage" is
  // spelt as the class declares it.
  const std::pair<QObject*, const char*> properties[] = {
      {panel.image, "UseOpenGL"},        {panel.image, "UseAntialiasing"},       {panel.image, "AutoScale"},
      {panel.image, "ShowScrollbars"},   {panel.image, "DefaultScale"},          {panel.image, "ScaleFactorList"},
      {panel.image, "DefaultColourmap"}, {panel.image, "ListContextMenu"},       {panel.image, "DefautBiasImage"},
      {panel.cut_values, "default_low"}, {panel.cut_values, "default_high"},     {panel.cursor_info, "show_RADEC"},
      {panel.cursor_info, "show_XY"},    {panel.flip_rotate, "RotateClockwise"},
  };
  for (const auto& property : properties) {
    // The index is looked up in the class's meta object and is -1 for an unknown name. Dynamic
    // properties are not listed there, so the setProperty calls in the panel's constructor can't
    // make this pass by themselves.
    const QMetaObject* meta = property.first->metaObject();
    EXPECT_GE(meta->indexOfProperty(property.second), 0) << property.second;
  }
  // 10 and 240 are what the panel's constructor set by name, so reading them back shows that the
  // values reached the widget.
  EXPECT_DOUBLE_EQ(panel.cut_values->property("default_low").toDouble(), 10.0);
  EXPECT_DOUBLE_EQ(panel.cut_values->property("default_high").toDouble(), 240.0);
}

}  // namespace
