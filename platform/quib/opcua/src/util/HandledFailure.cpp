/*
 * Rebuilds the exception being handled as a boost::exception_ptr of a known type, keeping its text
 * but not its other members, so that futures can carry it.
 */
#include <quib/QuibException.h>
#include <quib/opcua/util/HandledFailure.h>

#include "ua/UaError.h"

#include <stdexcept>

namespace tavo {
namespace quib {
namespace util {

// Call it only from within a catch block: a bare `throw` with no exception in flight ends the
// process.
boost::exception_ptr handledFailure() {
  try {
    // Handlers are tried in order, so a specific type must stand before its bases; std::exception
    // any earlier would hide the std::invalid_argument below it.
    throw;
  } catch (const TimeoutException& e) {
    return failure<TimeoutException>(e.what());
  } catch (const IllegalStateException& e) {
    return failure<IllegalStateException>(e.what());
  } catch (const UnhandledRemoteException& e) {
    return failure<UnhandledRemoteException>(e.what());
  } catch (const RefusedException& e) {
    return failure<RefusedException>(e.what());
  } catch (const QuibException& e) {
    return failure<QuibException>(e.what());
  } catch (const opcua::ua::UaError& e) {
    return failure<QuibException>(e.what());
  } catch (const std::invalid_argument& e) {
    return failure<std::invalid_argument>(e.what());
  } catch (const std::exception& e) {
    return failure<std::runtime_error>(e.what());
  } catch (...) {
    // What is not a std::exception has no text to copy and is passed on as it is.
    return boost::current_exception();
  }
}

void rethrowHandledFailure() { boost::rethrow_exception(handledFailure()); }

}  // namespace util
}  // namespace quib
}  // namespace tavo
