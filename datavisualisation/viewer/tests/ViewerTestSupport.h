#ifndef VYX_VIEWER_TESTS_VIEWER_TEST_SUPPORT_H
#define VYX_VIEWER_TESTS_VIEWER_TEST_SUPPORT_H

// Helpers of the viewer tests: a command line to hand to Init, waiting while the GUI thread
// serves its events, the log of a viewer, and a program started as a user would start it.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSize>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

// argv for Init: the program name, then the arguments.
class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> arguments, const std::string& program = "vyxViewer")
      : texts(std::move(arguments)) {
    texts.insert(texts.begin(), program);
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts.size()); }
  char** argv() { return pointers.data(); }

 private:
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// Waits for done while the GUI thread serves its events.
inline bool ServeUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  return WaitUntil(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
      },
      timeout, std::chrono::milliseconds(1));
}

// Counts the paint events of a widget and keeps the size it had at the last one.
class PaintRecord : public QObject {
 public:
  explicit PaintRecord(QWidget* in_widget) : widget(in_widget) { widget->installEventFilter(this); }
  ~PaintRecord() override { widget->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget && event->type() == QEvent::Paint) {
      ++paints;
      last_size = widget->size();
    }
    return false;
  }
  int paints = 0;
  QSize last_size;

 private:
  QWidget* widget;
};

// Every line logged through the log4cplus logger of that name.
inline log4cplus::Logger ViewerLog4cplus(const std::string& name) { return log4cplus::Logger::getInstance(name); }

// The names of the signals a viewer emits, in order.
struct SignalRecord {
  std::vector<std::string> names;
  std::vector<QString> texts;
};

template <typename Viewer>
void RecordStartupSignals(Viewer* viewer, SignalRecord* record) {
  const auto with_text = [record](const char* name) {
    return [record, name](QString text) {
      record->names.push_back(name);
      record->texts.push_back(text);
    };
  };
  const auto without_text = [record](const char* name) {
    return [record, name] {
      record->names.push_back(name);
      record->texts.push_back(QString());
    };
  };
  QObject::connect(viewer, &Viewer::AttachDataFile, with_text("AttachDataFile"));
  QObject::connect(viewer, &Viewer::AttachDataStream, with_text("AttachDataStream"));
  QObject::connect(viewer, &Viewer::DetachStream, without_text("DetachStream"));
  QObject::connect(viewer, &Viewer::SetDataStream, with_text("SetDataStream"));
  QObject::connect(viewer, &Viewer::SetImageScale, with_text("SetImageScale"));
  QObject::connect(viewer, &Viewer::SetNoWaitNewData, without_text("SetNoWaitNewData"));
}

// A logging folder for viewer programs started by a test: every line at once on standard error.
class ProgramLogConfig {
 public:
  ProgramLogConfig() {
    for (const char* program : {"vyxviewer", "vyxtestviewer"}) {
      folder.write(std::string("log4cplus_") + program + ".properties",
                   "log4cplus.rootLogger=TRACE, STDERR\n"
                   "log4cplus.appender.STDERR=log4cplus::ConsoleAppender\n"
                   "log4cplus.appender.STDERR.logToStdErr=true\n"
                   "log4cplus.appender.STDERR.ImmediateFlush=true\n"
                   "log4cplus.appender.STDERR.layout=log4cplus::PatternLayout\n"
                   "log4cplus.appender.STDERR.layout.ConversionPattern=%p %m%n\n");
    }
  }
  // The environment of such a program, headless unless a display is given.
  std::vector<std::string> Env(const std::string& display = std::string()) const {
    std::vector<std::string> env{"VYX_LOGCONFIG_PATH=" + folder.path()};
    if (display.empty()) {
      env.push_back("QT_QPA_PLATFORM=offscreen");
    } else {
      env.push_back("QT_QPA_PLATFORM=xcb");
      env.push_back("DISPLAY=" + display);
    }
    return env;
  }

 private:
  TempDir folder{"viewer-log"};
};

// Waits until the viewer's remote-control server takes requests (its thread registers the
// service after Init returned; a request that comes before is refused by the middleware).
template <typename ViewerRemoteControl>
bool AwaitRemoteControl(const ViewerRemoteControl* remote_control) {
  return remote_control != nullptr &&
         ServeUntil([&] { return remote_control->server()->is_serving(); }, std::chrono::seconds(30));
}

// vyxRemoteClient of the build, sending one command; its reply line is "Response received: ...".
// options go before the command (e.g. {"-t", "120"}).
inline std::unique_ptr<ChildProcess> StartRemoteClient(const std::string& uri, const std::string& widget,
                                                       const std::string& command,
                                                       const std::vector<std::string>& arguments = {},
                                                       const std::vector<std::string>& options = {}) {
  std::vector<std::string> args{"-s", uri, "-i", widget};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-c", command});
  if (!arguments.empty()) {
    args.push_back("-a");
    args.insert(args.end(), arguments.begin(), arguments.end());
  }
  return std::make_unique<ChildProcess>(ChildProcess::OutputDir() + "/vyxRemoteClient", args);
}

// What vyxRemoteClient prints for a reply of an image widget: a refusal "ERROR: <reason>" as
// "Command refused: <reason>".
inline std::string PrintedReply(const std::string& reply) {
  const std::string mark = "ERROR: ";
  return reply.compare(0, mark.size(), mark) == 0 ? "Command refused: " + reply.substr(mark.size()) : reply;
}

// The reply the client printed, served by this thread's viewer meanwhile; "" when none came.
inline std::string ServeRemoteClient(ChildProcess& client) {
  const std::string prefix = "Response received: ";
  ServeUntil([&] { return !client.running(); });
  const std::string output = client.output();
  const auto start = output.find(prefix);
  if (start == std::string::npos) return std::string();
  const auto end = output.find('\n', start);
  return output.substr(start + prefix.size(), end - start - prefix.size());
}

}  // namespace test
}  // namespace vyx

#endif
