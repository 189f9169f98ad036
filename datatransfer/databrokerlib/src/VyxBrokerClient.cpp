/*
 * Builds a middleware client for a broker's URI and, as a separate step, waits a bounded time for
 * its connection.
 */
#include "vyx/VyxBrokerClient.h"

#include <boost/chrono.hpp>

#include "quib/LoadQuib.h"

namespace vyx {

namespace {
const int64_t MS_PER_SECOND = 1000;
}

std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> CreateBrokerClient(const std::string& uri,
                                                                                        int32_t reply_time_s) {
  auto factory = tavo::quib::loadQuibForUri(uri, tavo::quib::QuibProperties());
  const network::uri parsed(uri);
  // MS_PER_SECOND is 64 bits wide, so the product is as well: a reply time of 6 s becomes 6000 ms.
  return factory->getQuib(parsed)->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
      parsed, {tavo::quib::rr::qos::ReplyTime(reply_time_s * MS_PER_SECOND)}, tavo::quib::QuibProperties());
}

bool WaitForConnection(tavo::vyx::datatransfer::DataBrokerRegistrationSync& client, int seconds) {
  auto connected = client.asyncConnect();
  // A time-out gives false and leaves the client in place.
  return connected.wait_for(boost::chrono::seconds(seconds)) == boost::future_status::ready;
}

}  // namespace vyx
