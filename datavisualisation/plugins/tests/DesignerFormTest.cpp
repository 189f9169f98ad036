// The real consumer path: QUiLoader, with only the project's plug-in folder on its path, builds
// forms that name the widget library's classes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>
#include <QtUiTools/QUiLoader>

#include <cstdlib>
#include <memory>

#include "WidgetPluginTable.h"

namespace {

using vyx::test::kPlugins;

class DesignerForm : public ::testing::Test {
 protected:
  DesignerForm() {
    // A new QUiLoader starts with Qt's default plug-in paths, so they are cleared first; otherwise
    // an installed copy of the library could answer in place of the one in the output folder.
    loader.clearPluginPaths();
    loader.addPluginPath(QDir(QString::fromLocal8Bit(std::getenv("VYX_OUTPUT_DIR"))).filePath("designer"));
  }

  QUiLoader loader;
};

TEST_F(DesignerForm, LoaderKnowsEveryWidgetByItsClass) {
  const QStringList available = loader.availableWidgets();
  for (const auto& plugin : kPlugins) {
    const char* widget_class = plugin.widget_class;
    EXPECT_TRUE(available.contains(widget_class)) << widget_class;
    // Owns the widget made below, which is thus deleted at the end of each pass, also when an
    // assertion leaves the test early.
    QWidget parent;
    QWidget* widget = loader.createWidget(widget_class, &parent, "made");
    ASSERT_NE(widget, nullptr) << widget_class;
    EXPECT_STREQ(widget->metaObject()->className(), widget_class);
  }
}

// Control case for the test above: the class names are absent without a plug-in path, so their
// presence there comes from the added folder.
TEST_F(DesignerForm, WithoutThePluginTheClassesAreUnknown) {
  QUiLoader bare;
  bare.clearPluginPaths();
  for (const auto& plugin : kPlugins) {
    const char* widget_class = plugin.widget_class;
    EXPECT_FALSE(bare.availableWidgets().contains(widget_class)) << widget_class;
  }
}

TEST_F(DesignerForm, StandardViewerFormLoadsWithEveryWidgetOfItsClass) {
  QFile form(VYX_VIEWER_FORM);
  ASSERT_TRUE(form.open(QFile::ReadOnly));
  // The loaded top-level widget has no parent, so the test owns it; the widgets found below are
  // its descendants and go with it.
  std::unique_ptr<QWidget> window(loader.load(&form));
  ASSERT_NE(window, nullptr) << loader.errorString().toStdString();
  EXPECT_EQ(window->objectName(), "VyxViewerForm");
  ASSERT_NE(window->findChild<QWidget*>("viewerWidget"), nullptr);
  for (const auto& plugin : kPlugins) {
    const char* widget_class = plugin.widget_class;
    const QString object_name = plugin.object_name;
    auto* widget = window->findChild<QWidget*>(object_name);
    ASSERT_NE(widget, nullptr) << object_name.toStdString();
    EXPECT_STREQ(widget->metaObject()->className(), widget_class);
  }
}

}  // namespace
