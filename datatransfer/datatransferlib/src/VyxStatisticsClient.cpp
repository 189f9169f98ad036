/*
 * Asks a broker for the statistics of a stream and for its lists of streams and connected brokers.
 * The constructor completes the URI and connects once, and each query then uses that client.
 * Failed queries are logged and not thrown, so callers get partly filled statistics or an empty
 * list.
 */
#include "vyx/VyxStatisticsClient.h"

#include <boost/chrono.hpp>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <quib/Quib.hpp>

#include "vyx/VyxConstants.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {
const int64_t STATISTICS_REPLY_TIME_MS = 3000;

// The ctime text (with its newline) of whole seconds since the epoch, in local time.
std::string CTimeText(uint64_t milliseconds) {
  // Whole seconds only: 1999 ms counts as 1 s. ctime_r returns null for a time it cannot express,
  // which gives an empty text.
  const time_t seconds = static_cast<time_t>(milliseconds / 1000);
  char text[64] = {0};
  if (ctime_r(&seconds, text) == nullptr) return "";
  return text;
}

// Turns an answer that is too short into an exception, which GetStatistics catches and logs.
const std::string& Element(const std::vector<std::string>& answer, size_t index) {
  if (index >= answer.size()) {
    throw std::out_of_range("statistics answer holds " + std::to_string(answer.size()) + " of " +
                            std::to_string(STATISTICS_TEXT_COUNT) + " texts");
  }
  return answer[index];
}
}  // namespace

VyxStatisticsClient::VyxStatisticsClient(VyxLogger* vyx_logger, std::string broker_uri)
    : VyxDataTransferLib(vyx_logger) {
  Init(std::move(broker_uri));
}

VyxStatisticsClient::~VyxStatisticsClient() = default;

void VyxStatisticsClient::Init(std::string broker_uri) {
  const std::string completed = VerifyPathInBrokerUri(broker_uri);
  // Outside the try, so a URI that cannot be loaded makes the constructor throw.
  auto factory = tavo::quib::loadQuibForUri(completed, {});
  const network::uri uri(completed);
  try {
    client = factory->getQuib(uri)->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
        uri, {tavo::quib::rr::qos::ReplyTime(STATISTICS_REPLY_TIME_MS)}, {});
    auto connected = client->asyncConnect();
    // When the wait runs out the client is kept, so later queries still try to reach the broker
    // through it.
    if (connected.wait_for(boost::chrono::seconds(WAIT_FOR_CONNECTION)) == boost::future_status::ready) {
      Log(VyxLogger::VYX_DEBUG, "VyxStatisticsClient: Broker connection established");
    } else {
      Log(VyxLogger::VYX_ERROR, "VyxStatisticsClient: Broker connection failed");
    }
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxStatisticsClient: Init()");
  }
}

// The answer is a list of texts whose meaning depends on their position. Fields are filled in
// order, so with 3 texts the first three values are set, the fourth access throws, and the
// remaining fields stay as constructed. A text that is no number is read as 0.
VyxStatistics VyxStatisticsClient::GetStatistics(std::string data_stream_identifier) {
  VyxStatistics statistics;
  if (!client) return statistics;
  try {
    const std::vector<std::string> answer = client->get_statistics(data_stream_identifier);
    const uint64_t last_ms = std::strtoull(Element(answer, 0).c_str(), nullptr, NUMERICAL_BASE);
    statistics.last_received = VyxStatistics::TimePoint(std::chrono::milliseconds(last_ms));
    statistics.last_received_str = CTimeText(last_ms);
    statistics.num_subscribers = static_cast<int32_t>(std::strtol(Element(answer, 1).c_str(), nullptr, NUMERICAL_BASE));
    statistics.total_samples = std::strtoull(Element(answer, 2).c_str(), nullptr, NUMERICAL_BASE);
    statistics.total_bytes = std::strtoull(Element(answer, 3).c_str(), nullptr, NUMERICAL_BASE);
    statistics.total_latency = std::strtoull(Element(answer, 4).c_str(), nullptr, NUMERICAL_BASE);
    statistics.queue_capacity = static_cast<int32_t>(std::strtol(Element(answer, 5).c_str(), nullptr, NUMERICAL_BASE));
    statistics.originating_broker = Element(answer, 6);
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxStatisticsClient: get_statistics()");
  }
  return statistics;
}

std::vector<std::string> VyxStatisticsClient::GetRegisteredStreams() {
  return AskList("GetRegisteredStreams()", [this] { return client->GetRegisteredStreams(); });
}

std::vector<std::string> VyxStatisticsClient::GetConnectedBrokers() {
  return AskList("GetConnectedBrokers()", [this] { return client->GetConnectedBrokers(); });
}

// The null check comes before ask, whose lambdas use the client unchecked. An empty result can
// mean an empty list or a failure; only the log tells them apart.
std::vector<std::string> VyxStatisticsClient::AskList(const std::string& operation,
                                                      const std::function<std::vector<std::string>()>& ask) {
  if (!client) return {};
  try {
    return ask();
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxStatisticsClient: " + operation);
  }
  return {};
}

}  // namespace vyx
