// The standard viewer's termination signals: SIGINT and SIGTERM show the box and end with status
// 0 once it is answered, or by themselves when nobody answers; SIGSEGV and SIGABRT end with the
// crash visible in the exit status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <signal.h>
#include <sys/resource.h>

#include <limits>

#include "ViewerTestSupport.h"
#include "vyx/TerminationHandler.h"

namespace vyx {
namespace test {
namespace {

std::vector<std::string>* debug_lines = nullptr;
QtMessageHandler outer_handler = nullptr;

void recordDebugLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg && debug_lines != nullptr) debug_lines->push_back(message.toStdString());
  if (outer_handler != nullptr) outer_handler(type, context, message);
}

// Keeps the Qt debug lines written meanwhile.
class DebugLines {
 public:
  DebugLines() {
    debug_lines = &lines;
    outer_handler = qInstallMessageHandler(recordDebugLine);
  }
  ~DebugLines() {
    qInstallMessageHandler(outer_handler);
    debug_lines = nullptr;
  }
  std::vector<std::string> lines;
};

struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool parentless = false;
};

TEST(Termination, AnsweredBoxEndsWithStatusZero) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    DebugLines debug;
    std::vector<int> exits;
    TerminationHandler handler([&](int status) { exits.push_back(status); });
    BoxSeen seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget() == nullptr};
      box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    ::raise(signal_number);
    ASSERT_TRUE(ServeUntil([&] { return !exits.empty(); }, std::chrono::seconds(8)))
        << "ended by the answer, well before the box closes by itself";
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(seen.title, "Critical error");
    EXPECT_EQ(seen.text, "Application was terminated!");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(seen.parentless);
    EXPECT_EQ(debug.lines,
              (std::vector<std::string>{"", "Interrupt signal: " + std::to_string(signal_number), "Exit now"}));
  }
}

TEST(Termination, UnansweredBoxEndsByItself) {
  DebugLines debug;
  std::vector<int> exits;
  TerminationHandler handler([&](int status) { exits.push_back(status); }, 300);
  ::raise(SIGTERM);
  ASSERT_TRUE(ServeUntil([&] { return !exits.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(debug.lines.back(), "Exit now");
}

TEST(Termination, HandlerRestoresThePreviousActions) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    TerminationHandler handler([](int) {});
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_EQ(during.sa_handler, &signal_handler);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Each call keeps a frame of its own (no tail call), so that enough of them overflow any stack.
int Deeper(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth == std::numeric_limits<int>::max()) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

void OverflowTheStackUnderTheHandler() {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  TerminationHandler handler([](int) {});
  Deeper(0);
}

// The handler runs on a stack of its own: a stack overflow is logged too.
TEST(Termination, StackOverflowLogsTheTerminationLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OverflowTheStackUnderTheHandler(), testing::KilledBySignal(SIGSEGV), "Interrupt signal: 11\nExit now\n");
}

struct ProgramCase {
  int signal_number;
  int status;  // 128 + signal when the signal ended the program
};

// The program as a user starts it, headless: nobody can answer a box.
TEST(Termination, ProgramExitStatusPerSignal) {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const ProgramCase cases[] = {
      {SIGSEGV, 128 + SIGSEGV},
      {SIGABRT, 128 + SIGABRT},
      {SIGTERM, 0},
  };
  ProgramLogConfig log_config;
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.signal_number);
    ChildProcess viewer(ChildProcess::OutputDir() + "/vyxViewer", {}, log_config.Env());
    ASSERT_TRUE(viewer.waitForOutput("No remote server port activated.", std::chrono::seconds(60))) << viewer.output();
    viewer.signal(c.signal_number);
    EXPECT_EQ(viewer.wait(std::chrono::seconds(40)), c.status) << viewer.errors();
    const std::string errors = viewer.errors();
    const auto interrupt_line = errors.find("Interrupt signal: " + std::to_string(c.signal_number) + "\n");
    ASSERT_NE(interrupt_line, std::string::npos) << errors;
    EXPECT_NE(errors.find("Exit now\n", interrupt_line), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
