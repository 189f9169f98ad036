// The viewers' termination signals: SIGINT, SIGTERM and SIGHUP show the standard viewer's box and
// end with status 0 once it is answered, or by themselves when nobody answers; the test viewer ends
// at once. Either ends in order, and a second signal ends it at once. SIGSEGV and SIGABRT end with
// the crash visible in the exit status.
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

using Confirmation = TerminationHandler::Confirmation;

// The action of the signal now.
void (*ActionOf(int signal_number))(int) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

TEST(Termination, AnsweredBoxEndsWithStatusZero) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    DebugLines debug;
    std::vector<int> exits;
    TerminationHandler handler(Confirmation::BOX, [&](int status) { exits.push_back(status); });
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

// Without the box the end comes at once; from then on a stop signal takes its default action.
TEST(Termination, WithoutConfirmationTheEndComesAtOnce) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    DebugLines debug;
    std::vector<int> exits;
    TerminationHandler handler(Confirmation::NONE, [&](int status) { exits.push_back(status); }, 300);
    int boxes_seen = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { boxes_seen += QApplication::activeModalWidget() != nullptr; });
    watch.start(10);
    for (int stop_signal : {SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(ActionOf(stop_signal), &signal_handler);
    ::raise(signal_number);
    ASSERT_TRUE(ServeUntil([&] { return !exits.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(boxes_seen, 0);
    EXPECT_EQ(debug.lines,
              (std::vector<std::string>{"", "Interrupt signal: " + std::to_string(signal_number), "Exit now"}));
    for (int stop_signal : {SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(ActionOf(stop_signal), SIG_DFL);
    EXPECT_EQ(ActionOf(SIGSEGV), &signal_handler);
  }
}

TEST(Termination, UnansweredBoxEndsByItself) {
  DebugLines debug;
  std::vector<int> exits;
  TerminationHandler handler(Confirmation::BOX, [&](int status) { exits.push_back(status); }, 300);
  ::raise(SIGTERM);
  ASSERT_TRUE(ServeUntil([&] { return !exits.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(debug.lines.back(), "Exit now");
}

TEST(Termination, HandlerRestoresThePreviousActions) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV}) {
    SCOPED_TRACE(signal_number);
    const auto before = ActionOf(signal_number);
    {
      TerminationHandler handler(Confirmation::BOX, [](int) {});
      EXPECT_EQ(ActionOf(signal_number), &signal_handler);
    }
    EXPECT_EQ(ActionOf(signal_number), before);
  }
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
  TerminationHandler handler(Confirmation::BOX, [](int) {});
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
