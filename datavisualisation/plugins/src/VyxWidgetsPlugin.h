#ifndef VYX_WIDGETS_PLUGIN_H
#define VYX_WIDGETS_PLUGIN_H

#include <QList>
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

// The plug-in collection Qt Designer loads: one plug-in per widget of the widget library, children
// of the collection.
class VyxWidgetsPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "qorn.wexo.vyx.widgetlibrary.VYXWidgets")
  Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

 public:
  explicit VyxWidgetsPlugin(QObject* parent = nullptr);
  ~VyxWidgetsPlugin() override;

  QList<QDesignerCustomWidgetInterface*> customWidgets() const override;

 private:
  QList<QDesignerCustomWidgetInterface*> m_widgets;
};

#endif
