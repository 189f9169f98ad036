// Runs GoogleTest inside one QApplication on the offscreen platform (unless another platform is
// set). A "QObject::connect" warning fails the running case: a broken connection is a fault.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <cstdlib>

namespace {

QtMessageHandler previous_handler = nullptr;

void failOnConnectWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(QLatin1String("QObject::connect"))) {
    ADD_FAILURE() << "Qt connect warning: " << message.toStdString();
  }
  if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  previous_handler = qInstallMessageHandler(failOnConnectWarning);
  return RUN_ALL_TESTS();
}
