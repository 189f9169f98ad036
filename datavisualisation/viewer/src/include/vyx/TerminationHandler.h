#ifndef VYX_TERMINATION_HANDLER_H
#define VYX_TERMINATION_HANDLER_H

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vyx {

// The standard viewer's handling of SIGINT, SIGTERM, SIGABRT and SIGSEGV (installed in this
// order). The signal handler itself only does what is safe there:
// - SIGINT and SIGTERM: it writes the signal number into a pipe that the GUI thread watches. The
//   GUI thread then writes "" and "Interrupt signal: <n>" through qDebug, shows the modal box
//   "Application was terminated!", writes "Exit now" and ends the process with status 0 without
//   running destructors. When nobody answers the box (a headless machine, a service manager) it
//   closes by itself after the answer time.
// - SIGABRT and SIGSEGV: it writes "Interrupt signal: <n>" and "Exit now" to standard error with
//   write(2), restores the default action and raises the signal again, so that the exit status
//   shows the crash. On the thread that made the handler it runs on a stack of its own, so that a
//   stack overflow is reported as well.
class TerminationHandler : public QObject {
  Q_OBJECT

 public:
  using Exit = std::function<void(int status)>;

  // On the GUI thread, after the QApplication. One at a time. exit ends the process (the default
  // is _exit); answer_time_ms bounds the wait for the box.
  explicit TerminationHandler(Exit exit = Exit(), int answer_time_ms = 10000);
  // Restores the previous actions of the four signals and the previous signal stack.
  ~TerminationHandler() override;
  TerminationHandler(const TerminationHandler&) = delete;
  TerminationHandler& operator=(const TerminationHandler&) = delete;

 private slots:
  void SignalArrived();

 private:
  Exit exit_process;
  int answer_time_ms;
  std::unique_ptr<QSocketNotifier> notifier;
};

// The free handler function installed for the four signals.
void signal_handler(int signal_number);

}  // namespace vyx

#endif
