#ifndef VYX_ICD_RUX_SERVICE_CALL_H
#define VYX_ICD_RUX_SERVICE_CALL_H

#include <quib/Future.h>
#include <quib/QuibException.h>

#include <exception>
#include <type_traits>
#include <utility>

namespace tavo {
namespace vyx {
namespace icd {

// Runs one operation of a synchronous service on the calling thread and returns its result as
// a ready future. Exceptions become the future's exception: a QuibException (or one derived
// from it) as a plain QuibException with the same message, another std::exception as a
// default std::exception, anything else as it is.
template <class R, class Operation>
::tavo::quib::future<R> callAsFuture(Operation&& operation) {
  ::tavo::quib::promise<R> promise;
  try {
    if constexpr (std::is_void<R>::value) {
      std::forward<Operation>(operation)();
      promise.set_value();
    } else {
      promise.set_value(std::forward<Operation>(operation)());
    }
  } catch (const ::tavo::quib::QuibException& e) {
    promise.set_exception(::tavo::quib::QuibException(e.what()));
  } catch (const std::exception&) {
    promise.set_exception(std::exception());
  } catch (...) {
    promise.set_exception(boost::current_exception());
  }
  return promise.get_future();
}

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

// Member maker (pass it to the interface's operation list) for an adapter that serves a
// synchronous service `m_entity` through the asynchronous form: future<result>
// name(parameters) override, running the operation through callAsFuture.
#define VYX_ICD_OPERATION_AS_FUTURE(RESULT, NAME, PARAMETERS, ARGUMENTS)                     \
  ::tavo::quib::future<RESULT> NAME PARAMETERS override {                                    \
    return ::tavo::vyx::icd::callAsFuture<RESULT>([&] { return m_entity->NAME ARGUMENTS; }); \
  }

#endif
