#ifndef QUIB_QUIB_EXCEPTION_H
#define QUIB_QUIB_EXCEPTION_H

#include <stdexcept>
#include <string>

namespace tavo {
namespace quib {

// Failure reported by the framework (error reply, bad URI, missing binding, bind error...).
// Throw with boost::throw_exception (or set on a promise with boost::copy_exception) so the
// exact type survives boost futures and continuations.
class QuibException : public std::runtime_error {
 public:
  explicit QuibException(const std::string& message) : std::runtime_error(message) {}
};

// No reply (or no connection) within the reply time.
class TimeoutException : public QuibException {
 public:
  explicit TimeoutException(const std::string& message) : QuibException(message) {}
};

// An operation called in a state that does not allow it (a publisher not initialised, or
// handed a value of another middleware's implementation).
class IllegalStateException : public QuibException {
 public:
  explicit IllegalStateException(const std::string& message) : QuibException(message) {}
};

// The server refused (an error reply, a bad status of the call, its refusal of the session the
// request needs) or answered over the client's limits. It got the request; waiting changes nothing.
class RefusedException : public QuibException {
 public:
  explicit RefusedException(const std::string& message) : QuibException(message) {}
};

// The remote service raised an exception (reply code UNKNOWN_EXCEPTION, 7).
class UnhandledRemoteException : public RefusedException {
 public:
  explicit UnhandledRemoteException(const std::string& message) : RefusedException(message) {}
};

}  // namespace quib
}  // namespace tavo

#endif
