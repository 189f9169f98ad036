#ifndef QUIB_OPCUA_UTIL_HANDLED_FAILURE_H
#define QUIB_OPCUA_UTIL_HANDLED_FAILURE_H

#include <boost/exception_ptr.hpp>

#include <string>

namespace tavo {
namespace quib {
namespace util {

// A failure of kind E with the text, without error information (safe to hand to another thread).
template <class E>
boost::exception_ptr failure(const std::string& message) {
  return boost::copy_exception(E(message));
}

// The exception being handled (call it in a catch block) as a fresh exception of the same kind
// (the framework's exceptions, the OPC UA stack's UaError as QuibException, std::invalid_argument,
// other std::exceptions as std::runtime_error) and text that carries no error information. A future rethrows a copy of
// its exception on the caller's thread while a completion thread may release the original;
// copies share their error information through a count that is not atomic, so a failure that
// crosses threads must have none (boost::current_exception() and boost::throw_exception add it).
boost::exception_ptr handledFailure();

// The same, thrown: for code that runs inside a future's continuation.
[[noreturn]] void rethrowHandledFailure();

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
