#ifndef QUIB_OPCUA_TESTS_REFUSAL_H
#define QUIB_OPCUA_TESTS_REFUSAL_H

#include <quib/QuibException.h>
#include <quib/Future.h>

#include <string>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

// The text of the RefusedException that the future holds once ready (within a minute); else
// "still waiting", "not refused: <text>" or "no failure".
template <class T>
std::string refusalOf(future<T>& f) {
  if (f.wait_for(boost::chrono::seconds(60)) != boost::future_status::ready) {
    return "still waiting";
  }
  try {
    f.get();
  } catch (const RefusedException& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("not refused: ") + e.what();
  }
  return "no failure";
}

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
