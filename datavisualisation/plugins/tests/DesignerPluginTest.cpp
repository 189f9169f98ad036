// The plug-in library as Qt Designer sees it: loaded by QPluginLoader from the output folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <cstdlib>
#include <memory>

#include "WidgetPluginTable.h"

namespace {

using vyx::test::kPlugins;
using vyx::test::PluginCase;

QString PluginPath() {
  return QDir(QString::fromLocal8Bit(std::getenv("VYX_OUTPUT_DIR"))).filePath("designer/libvyx-widgetsplugin.so");
}

class DesignerPlugin : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so the tests use collection and
  // collection_object without checking them again.
  void SetUp() override {
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    collection_object = loader.instance();
    ASSERT_NE(collection_object, nullptr);
    // The cast goes through qt_metacast with the interface id, so it succeeds just when the
    // collection class lists the interface in Q_INTERFACES.
    collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(collection_object);
    ASSERT_NE(collection, nullptr);
  }

  // Destroying a QPluginLoader does not unload the library. Tests run in one process can therefore
  // meet the same collection object, with whatever state an earlier test left in its plug-ins.
  QPluginLoader loader{PluginPath()};
  QObject* collection_object = nullptr;
  QDesignerCustomWidgetCollectionInterface* collection = nullptr;
};

TEST_F(DesignerPlugin, MetadataNamesTheCollection) {
  const QJsonObject metadata = loader.metaData();
  EXPECT_EQ(metadata.value("IID").toString(), "qorn.wexo.vyx.widgetlibrary.VYXWidgets");
  EXPECT_EQ(metadata.value("className").toString(), "VyxWidgetsPlugin");
  EXPECT_EQ(metadata.value("debug").toBool(), bool(VYX_PLUGIN_DEBUG)) << "follows the build type";
  // Empty because Q_PLUGIN_METADATA names an IID but no JSON file.
  EXPECT_TRUE(metadata.value("MetaData").toObject().isEmpty());
}

// Qt keeps the root object behind a guarded pointer: repeated instance() calls return the same
// object, and the first call after its deletion builds a new one.
TEST_F(DesignerPlugin, OneCollectionUntilItIsDeleted) {
  EXPECT_EQ(loader.instance(), collection_object);
  EXPECT_EQ(loader.instance(), collection_object);
  QPointer<QObject> first = collection_object;
  // From here on collection_object and collection dangle, so the rest of the test works with
  // second, which also stays behind as the instance for later tests.
  delete collection_object;
  EXPECT_TRUE(first.isNull()) << "the plug-ins went with it";
  QObject* second = loader.instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(qobject_cast<QDesignerCustomWidgetCollectionInterface*>(second), nullptr);
  EXPECT_EQ(loader.instance(), second);
}

TEST_F(DesignerPlugin, CollectionAnswersItsInterfaceNames) {
  EXPECT_EQ(collection_object->qt_metacast("VyxWidgetsPlugin"), collection_object);
  for (const char* name :
       {"QDesignerCustomWidgetCollectionInterface", "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface"}) {
    // qt_metacast returns a void pointer, so the address must already be that of the interface
    // base, which differs from the address of the QObject base.
    EXPECT_EQ(collection_object->qt_metacast(name), static_cast<void*>(collection)) << name;
  }
  EXPECT_EQ(collection_object->qt_metacast("QDesignerCustomWidgetInterface"), nullptr);
  EXPECT_EQ(collection_object->qt_metacast("QObject"), collection_object);
}

TEST_F(DesignerPlugin, ElevenPluginsInTheirOrder) {
  const QList<QDesignerCustomWidgetInterface*> plugins = collection->customWidgets();
  // Fatal, because the loop indexes kPlugins, which has eleven entries, with the same index.
  ASSERT_EQ(plugins.size(), 11);
  for (int index = 0; index < plugins.size(); ++index) {
    EXPECT_EQ(plugins[index]->name(), kPlugins[index].widget_class) << index;
  }
}

TEST_F(DesignerPlugin, EachPluginDescribesAndMakesItsWidget) {
  const QList<QDesignerCustomWidgetInterface*> plugins = collection->customWidgets();
  ASSERT_EQ(plugins.size(), 11);
  for (int index = 0; index < plugins.size(); ++index) {
    QDesignerCustomWidgetInterface* plugin = plugins[index];
    const PluginCase& expected = kPlugins[index];
    SCOPED_TRACE(expected.widget_class);
    EXPECT_EQ(plugin->includeFile(), expected.include_file);
    EXPECT_EQ(plugin->group(), "VYX Widgets");
    EXPECT_EQ(plugin->domXml(),
              QString("<ui language=\"c++\">\n <widget class=\"%1\" name=\"%2\">\n </widget>\n</ui>\n")
                  .arg(expected.widget_class, expected.object_name));
    EXPECT_TRUE(plugin->toolTip().isEmpty());
    EXPECT_TRUE(plugin->whatsThis().isEmpty());
    EXPECT_TRUE(plugin->icon().isNull());
    EXPECT_FALSE(plugin->isContainer());

    QWidget parent;
    QWidget* widget = plugin->createWidget(&parent);
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), expected.widget_class);
    EXPECT_EQ(widget->parent(), &parent);
    // The object name appears in the domXml text alone; createWidget passes on nothing but the
    // parent.
    EXPECT_TRUE(widget->objectName().isEmpty()) << "nothing else is set on it";

    // Holds just while nobody has initialized this plug-in object before, since the flag is never
    // reset.
    EXPECT_FALSE(plugin->isInitialized());
    plugin->initialize(nullptr);
    EXPECT_TRUE(plugin->isInitialized());
    plugin->initialize(nullptr);
    EXPECT_TRUE(plugin->isInitialized());

    // The interface does not derive from QObject, so this is a cross-cast between the two bases of
    // the plug-in object and needs the run-time type.
    auto* plugin_object = dynamic_cast<QObject*>(plugin);
    ASSERT_NE(plugin_object, nullptr);
    EXPECT_EQ(plugin_object->parent(), collection_object);
    const QByteArray plugin_class = QByteArray(expected.widget_class) + "Plugin";
    // Each plug-in class has its own Q_OBJECT, so the name is that of the derived class, for
    // example VyxImageWidgetPlugin, and not that of the shared template.
    EXPECT_STREQ(plugin_object->metaObject()->className(), plugin_class.constData());
    EXPECT_EQ(plugin_object->qt_metacast(plugin_class.constData()), plugin_object);
    // The two names take different routes: the interface id is answered by the moc code of the
    // plug-in class, the plain class name by the qt_metacast override in VyxWidgetPlugin. Both
    // must give the address of the interface base.
    for (const char* name : {"QDesignerCustomWidgetInterface", "org.qt-project.QDesignerCustomWidgetInterface"}) {
      EXPECT_EQ(plugin_object->qt_metacast(name), static_cast<void*>(plugin)) << name;
    }
    EXPECT_EQ(plugin_object->qt_metacast("QDesignerCustomWidgetCollectionInterface"), nullptr);
  }
}

}  // namespace
