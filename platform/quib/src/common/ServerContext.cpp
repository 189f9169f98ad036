/*
 * Keeps one server context per thread; setInstance takes ownership of the pointer and deletes the
 * thread's previous context, and null clears it.
 */
#include <quib/rr/ServerContext.h>

#include <memory>

namespace tavo {
namespace quib {
namespace rr {
namespace {
thread_local std::unique_ptr<ServerContext> currentContext;
}

ServerContext* ServerContextProvider::getInstance() { return currentContext.get(); }

void ServerContextProvider::setInstance(ServerContext* context) { currentContext.reset(context); }

}  // namespace rr
}  // namespace quib
}  // namespace tavo
