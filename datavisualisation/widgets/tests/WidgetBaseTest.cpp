// The widget base registers the types that the widgets' queued signals carry.
#include <gtest/gtest.h>

#include <QMetaType>

#include "vyx/widgets/vyxWidget.hpp"

namespace {

TEST(WidgetBase, FirstWidgetRegistersTheQueuedTypes) {
  VyxWidget widget;
  for (const char* name : {"ConnectionStatus", "PickMode", "QImage*const", "QVector<QRgb>", "QList<QString>"}) {
    EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
  }
  EXPECT_EQ(QMetaType::type("ConnectionStatus"), qMetaTypeId<ConnectionStatus>());
}

}  // namespace
