/*
 * Splits the command line between Qt and the program, and turns a failed start of the window
 * system into a short error and an exit code. The constructor keeps in own what Qt would not take
 * and notes whether a platform or display was named; MissingDisplay combines those notes with the
 * environment. PlatformStartGuard installs EndOnFatalMessage while it lives. Both share
 * previous_handler, so only one guard may exist at a time.
 */
#include "vyx/GuiCommandLine.h"

#include <QString>
#include <QtGlobal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace vyx {

namespace {

// Qt's options, as Qt 5.15 takes them out of argv (the X11 ones only on the xcb platform).
const char* const QT_OPTIONS_WITH_VALUE[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle", "qwindowicon",
    "session",  "style",              "stylesheet",    "geometry", "title",         "icon",         "display",
    "name",     "visual"};
const char* const QT_SWITCHES[] = {"reverse", "widgetcount", "nograb", "dograb", "qdevel", "testability"};
// The value follows the equals sign in the same argument, so the next argument is not skipped.
const char* const QT_OPTIONS_WITH_EQUALS[] = {"style=", "stylesheet=", "qmljsdebugger="};

bool IsOneOf(const char* name, const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(name, names[i]) == 0) return true;
  }
  return false;
}

bool StartsWithOneOf(const char* name, const char* const* prefixes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strncmp(name, prefixes[i], std::strlen(prefixes[i])) == 0) return true;
  }
  return false;
}

// A variable that is set but empty counts as unset.
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

QtMessageHandler previous_handler = nullptr;

void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (previous_handler != nullptr) {
      previous_handler(type, context, message);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    return;
  }
  // Qt's first sentence says what failed (its next one suggests reinstalling).
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "Error: the window system could not be started (DISPLAY=%s): %s\n",
               display != nullptr ? display : "", qPrintable(message.section('\n', 0, 0).section(". ", 0, 0)));
  // _exit does not flush stdio buffers, so that is done first; it also keeps qFatal from going on
  // to abort.
  std::fflush(nullptr);
  ::_exit(EXIT_NO_DISPLAY);
}

}  // namespace

// For example, "prog -platform offscreen --title x data.txt" leaves prog and data.txt in own and
// sets platform_named.
GuiCommandLine::GuiCommandLine(int argc, char** argv) {
  if (argc > 0) own.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const char* name = argument;
    // One or two leading dashes are removed before the lookup; plain words, "-" and "--" stay with
    // the program.
    if (name[0] == '-') ++name;
    if (name != argument && name[0] == '-') ++name;
    if (name == argument || name[0] == '\0') {
      own.push_back(argv[i]);
      continue;
    }
    if (IsOneOf(name, QT_OPTIONS_WITH_VALUE, std::size(QT_OPTIONS_WITH_VALUE))) {
      // As the last argument such an option has no value: it is still dropped, but names no
      // platform or display.
      const bool valued = i + 1 < argc;
      if (valued && std::strcmp(name, "platform") == 0) platform_named = true;
      if (valued && std::strcmp(name, "display") == 0) display_named = true;
      if (valued) ++i;
      continue;
    }
    if (IsOneOf(name, QT_SWITCHES, std::size(QT_SWITCHES)) ||
        StartsWithOneOf(name, QT_OPTIONS_WITH_EQUALS, std::size(QT_OPTIONS_WITH_EQUALS))) {
      continue;
    }
    own.push_back(argv[i]);
  }
  // The list ends with a null pointer, as argv does, so it is one longer than the number of
  // arguments.
  own.push_back(nullptr);
}

std::string GuiCommandLine::MissingDisplay() const {
  if (platform_named || display_named || Set("QT_QPA_PLATFORM") || Set("DISPLAY")) return std::string();
  return "no display: DISPLAY is not set. Give an X display (DISPLAY or -display; xvfb-run gives a virtual "
         "one), or -platform offscreen (or QT_QPA_PLATFORM=offscreen) to run without windows";
}

PlatformStartGuard::PlatformStartGuard() { previous_handler = qInstallMessageHandler(EndOnFatalMessage); }

PlatformStartGuard::~PlatformStartGuard() { qInstallMessageHandler(previous_handler); }

}  // namespace vyx
