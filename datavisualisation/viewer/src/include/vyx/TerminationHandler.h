#ifndef VYX_TERMINATION_HANDLER_H
#define VYX_TERMINATION_HANDLER_H

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vyx {

// The viewers' handling of SIGINT, SIGTERM, SIGHUP, SIGABRT and SIGSEGV (installed in this order).
// The signal handler itself only does what is safe there:
// - SIGINT, SIGTERM and SIGHUP: it writes the signal number into a pipe that the GUI thread
//   watches. The GUI thread then writes "" and "Interrupt signal: <n>" through qDebug, asks with
//   the modal box "Application was terminated!" when the confirmation is BOX (when nobody answers
//   it, a headless machine or a service manager, it closes by itself after the answer time),
//   writes "Exit now" and ends the program with status 0: by default it leaves the event loops, so
//   that the window and the application end in order. From then on these three signals take
//   their default actions: a second one ends the program at once.
// - SIGABRT and SIGSEGV: it writes "Interrupt signal: <n>" and "Exit now" to standard error with
//   write(2), restores the default action and raises the signal again, so that the exit status
//   shows the crash. On the thread that made the handler it runs on a stack of its own, so that a
//   stack overflow is reported as well.
class TerminationHandler : public QObject {
  Q_OBJECT

 public:
  using Exit = std::function<void(int status)>;
  enum class Confirmation { BOX, NONE };

  // On the GUI thread, after the QApplication. One at a time. exit ends the program (the default
  // is QCoreApplication::exit); answer_time_ms bounds the wait for the box.
  explicit TerminationHandler(Confirmation confirmation = Confirmation::BOX, Exit exit = Exit(),
                              int answer_time_ms = 10000);
  // Restores the previous actions of the five signals and the previous signal stack.
  ~TerminationHandler() override;
  TerminationHandler(const TerminationHandler&) = delete;
  TerminationHandler& operator=(const TerminationHandler&) = delete;

 private slots:
  void SignalArrived();

 private:
  Confirmation confirmation;
  Exit exit_program;
  int answer_time_ms;
  std::unique_ptr<QSocketNotifier> notifier;
};

// The free handler function installed for the five signals.
void signal_handler(int signal_number);

}  // namespace vyx

#endif
