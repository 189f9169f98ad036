/*
 * Records Qt warnings and critical messages while a QtWarnings object lives, and still passes
 * messages on for output. Qt's handler is a plain function without an object argument, so the
 * global current tells Record where to store them.
 */
#include "vyx/testsupport/QtWarnings.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace vyx {
namespace test {

namespace {

QtWarnings* current = nullptr;

bool OfTheTestPlatform(const QString& message) {
  // The plugin message is ignored only on the offscreen platform, the XDG one on every platform.
  // Both are still passed on.
  return (QGuiApplication::platformName() == QLatin1String("offscreen") &&
          message.startsWith(QLatin1String("This plugin does not support "))) ||
         message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

}  // namespace

QtWarnings::QtWarnings() : outer(current) {
  // Set before the handler is installed, so that Record finds its object from the first message
  // on.
  current = this;
  previous = qInstallMessageHandler(Record);
}

QtWarnings::~QtWarnings() {
  qInstallMessageHandler(previous);
  current = outer;
}

void QtWarnings::Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (current == nullptr) return;
  if ((type == QtWarningMsg || type == QtCriticalMsg) && !OfTheTestPlatform(message)) {
    current->recorded.push_back(message.toStdString());
  }
  if (current->previous != nullptr) {
    current->previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

std::string QtWarnings::dump() const {
  std::string text;
  for (const std::string& message : recorded) text += message + "\n";
  return text;
}

}  // namespace test
}  // namespace vyx
