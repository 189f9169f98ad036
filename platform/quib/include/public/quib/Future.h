#ifndef QUIB_FUTURE_H
#define QUIB_FUTURE_H

// The framework's futures are boost futures with continuations. The macros below are set for
// every user by the CMake target quib-common; they are repeated here for a stray includer.
#ifndef BOOST_THREAD_PROVIDES_FUTURE
#define BOOST_THREAD_PROVIDES_FUTURE
#endif
#ifndef BOOST_THREAD_PROVIDES_FUTURE_CONTINUATION
#define BOOST_THREAD_PROVIDES_FUTURE_CONTINUATION
#endif
#ifndef BOOST_THREAD_PROVIDES_FUTURE_WHEN_ALL_WHEN_ANY
#define BOOST_THREAD_PROVIDES_FUTURE_WHEN_ALL_WHEN_ANY
#endif

#include <boost/exception_ptr.hpp>
#include <boost/thread/future.hpp>

#include <utility>

namespace tavo {
namespace quib {

template <class T>
using future = boost::future<T>;
template <class T>
using promise = boost::promise<T>;

// A future that is already ready with the value.
template <class T>
future<T> makeReadyFuture(T value) {
  promise<T> p;
  p.set_value(std::move(value));
  return p.get_future();
}
inline future<void> makeReadyFuture() {
  promise<void> p;
  p.set_value();
  return p.get_future();
}

// A future that holds the exception with its exact type.
template <class T, class E>
future<T> makeExceptionalFuture(const E& exception) {
  promise<T> p;
  p.set_exception(boost::copy_exception(exception));
  return p.get_future();
}

}  // namespace quib
}  // namespace tavo

#endif
