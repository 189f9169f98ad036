#ifndef VYX_GUI_COMMAND_LINE_H
#define VYX_GUI_COMMAND_LINE_H

#include <memory>
#include <string>
#include <vector>

namespace vyx {

// Exit status of a Qt program that has no window system to start.
constexpr int EXIT_NO_DISPLAY = 1;

// The command line of a Qt program, read before its application object exists, so that help, a
// bad option and a missing display end the program without a GUI. Qt's own options (those that
// Qt 5 takes out of argv: -platform, -display, -style, -geometry, ..., with one or two dashes and
// their values) are left to Qt; the rest goes to the program's parser.
class GuiCommandLine {
 public:
  GuiCommandLine(int argc, char** argv);

  // argv[0] and the program's own arguments, for its parser.
  int own_argc() const { return static_cast<int>(own.size()) - 1; }
  char** own_argv() { return own.data(); }

  // Empty when Qt has a window system to start: a platform named (-platform or QT_QPA_PLATFORM) or
  // an X display (-display or DISPLAY); else what is missing and how to give it.
  std::string MissingDisplay() const;

 private:
  std::vector<char*> own;  // null-terminated
  bool platform_named = false;
  bool display_named = false;
};

// While it lives, a fatal Qt message (Qt found no platform it could start: an X display that does
// not answer, a platform plugin that is missing) ends the process with "Error: ..." on standard
// error and EXIT_NO_DISPLAY, instead of Qt's abort. Other messages go on as before.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

// The program's application object (QApplication, QGuiApplication), made under a
// PlatformStartGuard. argc must outlive it, as Qt keeps a reference.
template <typename Application>
std::unique_ptr<Application> StartGuiApplication(int& argc, char** argv) {
  PlatformStartGuard guard;
  return std::make_unique<Application>(argc, argv);
}

}  // namespace vyx

#endif
