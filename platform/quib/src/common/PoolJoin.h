#ifndef QUIB_COMMON_POOL_JOIN_H
#define QUIB_COMMON_POOL_JOIN_H

#include <boost/asio/thread_pool.hpp>

#include <memory>

namespace tavo {
namespace quib {
namespace util {

// Joins the pool's threads on a detached thread and then releases the pool: neither its own
// threads nor a caller that must not wait (nor the process exit) wait for a running task.
void joinInBackground(std::shared_ptr<boost::asio::thread_pool> pool);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
