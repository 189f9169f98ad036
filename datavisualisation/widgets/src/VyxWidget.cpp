/*
 * Common base that registers the argument types of the widgets' signals with Qt, which queued
 * connections need to copy arguments by type name; the first widget constructed does it, once per
 * process.
 */
#include "vyx/widgets/vyxWidget.hpp"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>
#include <QVector>

#include <mutex>

namespace {

void registerSignalTypes() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    qRegisterMetaType<ConnectionStatus>("ConnectionStatus");
    qRegisterMetaType<PickMode>("PickMode");
    qRegisterMetaType<QImage*>("QImage*const");
    qRegisterMetaType<QVector<QRgb>>("QVector<QRgb>");
    qRegisterMetaType<QList<QString>>("QList<QString>");
  });
}

}  // namespace

VyxWidget::VyxWidget(QWidget* parent) : QWidget(parent) { registerSignalTypes(); }

VyxWidget::~VyxWidget() = default;
