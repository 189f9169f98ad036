#include <quib/QuibException.h>
#include <quib/opcua/util/HandledFailure.h>

#include <stdexcept>

namespace tavo {
namespace quib {
namespace util {
namespace {

template <class E>
boost::exception_ptr fresh(const char* message) {
  return boost::copy_exception(E(message));
}

}  // namespace

boost::exception_ptr handledFailure() {
  try {
    throw;
  } catch (const TimeoutException& e) {
    return fresh<TimeoutException>(e.what());
  } catch (const IllegalStateException& e) {
    return fresh<IllegalStateException>(e.what());
  } catch (const UnhandledRemoteException& e) {
    return fresh<UnhandledRemoteException>(e.what());
  } catch (const QuibException& e) {
    return fresh<QuibException>(e.what());
  } catch (const std::invalid_argument& e) {
    return fresh<std::invalid_argument>(e.what());
  } catch (const std::exception& e) {
    return fresh<std::runtime_error>(e.what());
  } catch (...) {
    return boost::current_exception();
  }
}

void rethrowHandledFailure() { boost::rethrow_exception(handledFailure()); }

}  // namespace util
}  // namespace quib
}  // namespace tavo
