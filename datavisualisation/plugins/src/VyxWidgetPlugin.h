#ifndef VYX_WIDGET_PLUGIN_H
#define VYX_WIDGET_PLUGIN_H

#include <QIcon>
#include <QObject>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <cstring>

// What Qt Designer needs to place one widget of the widget library in a form. Every text follows
// from the widget's class name W: the form's object name and the header's base name are W with a
// lower-case first letter. The plug-in classes derive from this template, each with its own
// Q_OBJECT name.
template <class Widget>
class VyxWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
 public:
  explicit VyxWidgetPlugin(QObject* parent) : QObject(parent), initialized(false) {}

  QString name() const override { return QString::fromLatin1(Widget::staticMetaObject.className()); }
  QString group() const override { return QStringLiteral("VYX Widgets"); }
  QString toolTip() const override { return QString(); }
  QString whatsThis() const override { return QString(); }
  QIcon icon() const override { return QIcon(); }
  QString includeFile() const override { return QStringLiteral("vyx/widgets/") + formObjectName() + ".hpp"; }
  bool isContainer() const override { return false; }
  QString domXml() const override {
    return QStringLiteral("<ui language=\"c++\">\n <widget class=\"%1\" name=\"%2\">\n </widget>\n</ui>\n")
        .arg(name(), formObjectName());
  }
  // Owned by the caller.
  QWidget* createWidget(QWidget* parent) override { return new Widget(parent); }
  void initialize(QDesignerFormEditorInterface*) override { initialized = true; }
  bool isInitialized() const override { return initialized; }

  // moc of a plug-in class answers its own name and the interface id; the interface's class name
  // is answered here, where the interface is a direct base.
  void* qt_metacast(const char* class_name) override {
    if (class_name != nullptr && std::strcmp(class_name, "QDesignerCustomWidgetInterface") == 0) {
      return static_cast<QDesignerCustomWidgetInterface*>(this);
    }
    return QObject::qt_metacast(class_name);
  }

 private:
  QString formObjectName() const {
    QString object_name = name();
    object_name[0] = object_name[0].toLower();
    return object_name;
  }

  bool initialized;
};

#endif
