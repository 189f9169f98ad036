// Texts and exceptions of error replies, shared by the server and the client core.
#include <quib/QuibException.h>
#include <quib/rux/ClientAsyncImpl.h>
#include <quib/rux/EntryPoints.h>
#include <quib/rux/RuxServiceDispatcher.h>

namespace tavo {
namespace quib {
namespace rux {

std::string entryPointName(const std::string& role, const std::string& typeName) {
  return "generated_rux_" + role + "_" + typeName;
}

}  // namespace rux

namespace rr {

namespace {
// what() of the exception that `rethrow` throws; "Unknown" for one that is no std::exception.
template <class Rethrow>
std::string describe(Rethrow rethrow) {
  try {
    rethrow();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown";
}
}  // namespace

std::string describeException(const std::exception_ptr& error) {
  return error ? describe([&] { std::rethrow_exception(error); }) : "Unknown";
}

std::string describeException(const boost::exception_ptr& error) {
  return error ? describe([&] { boost::rethrow_exception(error); }) : "Unknown";
}

boost::exception_ptr replyCodeException(int code, bool hasMessage, const std::string& message) {
  if (code == ::tavo::quib::rux::rr::COMPLETED) return boost::exception_ptr();
  const std::string text =
      "Code:" + std::to_string(code) + " Message:" + (hasMessage ? message : std::string("Unknown error message"));
  if (code == ::tavo::quib::rux::rr::UNKNOWN_EXCEPTION) {
    return boost::copy_exception(UnhandledRemoteException(text));
  }
  return boost::copy_exception(RefusedException(text));
}

}  // namespace rr
}  // namespace quib
}  // namespace tavo
