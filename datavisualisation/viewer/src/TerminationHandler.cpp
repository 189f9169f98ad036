/*
 * Turns termination signals into ordinary work on the GUI thread through a self-pipe. For SIGINT,
 * SIGTERM and SIGHUP the signal handler only writes the signal number as one byte; a socket
 * notifier then wakes the event loop, and its slot reports the signal, may show a box, and exits.
 * SIGABRT and SIGSEGV cannot wait for the event loop, so the handler prints two lines itself and
 * raises the signal again with its default action. The pipe and the saved actions are shared by
 * the whole process, hence one instance at a time.
 */
#include "vyx/TerminationHandler.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace vyx {

namespace {

const int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV};
// Signals that travel through the pipe. SignalArrived resets just these, so the crash output for
// the other two stays in place.
const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
const int SIGNAL_COUNT = sizeof(HANDLED_SIGNALS) / sizeof(HANDLED_SIGNALS[0]);

// Written by the signal handler, read on the GUI thread; -1 while no handler is installed.
volatile sig_atomic_t wake_fd = -1;
// Also marks that an instance exists: the constructor throws while this is 0 or above.
int read_fd = -1;
struct sigaction previous_actions[SIGNAL_COUNT];

// The handler's own stack on the GUI thread: a SIGSEGV from a stack overflow finds no room on the
// overflowed one.
alignas(16) char handler_stack[64 * 1024];
stack_t previous_stack;

// Async-signal-safe, as it uses write alone. A short write continues with the rest; an error other
// than EINTR, such as a full pipe, drops the rest rather than block the handler.
void writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// "Interrupt signal: <n>\n" into buffer, without the C library's formatting.
size_t interruptLine(int signal_number, char* buffer) {
  static const char prefix[] = "Interrupt signal: ";
  size_t length = 0;
  for (const char* c = prefix; *c != '\0'; ++c) buffer[length++] = *c;
  char digits[12];
  int count = 0;
  unsigned value = static_cast<unsigned>(signal_number);
  // Digits come out lowest first and are copied backwards: 15 is stored as '5', '1' and printed as
  // "15".
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) buffer[length++] = digits[--count];
  buffer[length++] = '\n';
  return length;
}

}  // namespace

void signal_handler(int signal_number) {
  // The handler may interrupt code that is about to read errno after a failed call.
  const int saved_errno = errno;
  // The signal is blocked while its handler runs, so the raised one stays pending and ends the
  // process by default action after the return.
  if (signal_number == SIGABRT || signal_number == SIGSEGV) {
    char line[64];
    writeAll(STDERR_FILENO, line, interruptLine(signal_number, line));
    static const char exit_line[] = "Exit now\n";
    writeAll(STDERR_FILENO, exit_line, sizeof(exit_line) - 1);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    errno = saved_errno;
    return;
  }
  const int fd = wake_fd;
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal_number);
    writeAll(fd, reinterpret_cast<const char*>(&number), 1);
  }
  errno = saved_errno;
}

TerminationHandler::TerminationHandler(Confirmation in_confirmation, Exit exit, int in_answer_time_ms)
    : confirmation(in_confirmation), exit_program(std::move(exit)), answer_time_ms(in_answer_time_ms) {
  if (!exit_program) exit_program = [](int status) { QCoreApplication::exit(status); };
  if (read_fd >= 0) throw std::logic_error("TerminationHandler: one at a time");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("TerminationHandler: no pipe");
  read_fd = fds[0];
  wake_fd = fds[1];
  notifier = std::make_unique<QSocketNotifier>(read_fd, QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, &TerminationHandler::SignalArrived);
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof(handler_stack);
  sigaltstack(&stack, &previous_stack);
  struct sigaction action {};
  action.sa_handler = signal_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  // Installed last, so the first signal already finds pipe, notifier and stack.
  for (int i = 0; i < SIGNAL_COUNT; ++i) sigaction(HANDLED_SIGNALS[i], &action, &previous_actions[i]);
}

TerminationHandler::~TerminationHandler() {
  // Actions go back first: afterwards no signal can write to a descriptor that is being closed.
  for (int i = 0; i < SIGNAL_COUNT; ++i) sigaction(HANDLED_SIGNALS[i], &previous_actions[i], nullptr);
  sigaltstack(&previous_stack, nullptr);
  notifier.reset();
  const int fd = wake_fd;
  wake_fd = -1;
  ::close(fd);
  ::close(read_fd);
  read_fd = -1;
}

void TerminationHandler::SignalArrived() {
  unsigned char number = 0;
  if (::read(read_fd, &number, 1) != 1) return;
  // Taken once: a further signal ends the program at once.
  notifier->setEnabled(false);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (const int stop_signal : STOP_SIGNALS) sigaction(stop_signal, &default_action, nullptr);
  qDebug("%s", "");
  qDebug("Interrupt signal: %d", static_cast<int>(number));
  if (confirmation == Confirmation::BOX) {
    QMessageBox box(QMessageBox::Critical, "Critical error", "Application was terminated!", QMessageBox::Ok);
    // Unanswered, the box closes itself after answer_time_ms; with the box as context, the timer
    // cannot fire into a destroyed one.
    QTimer::singleShot(answer_time_ms, &box, &QMessageBox::reject);
    box.exec();
  }
  qDebug("Exit now");
  std::cout.flush();
  std::fflush(nullptr);
  exit_program(0);
}

}  // namespace vyx
