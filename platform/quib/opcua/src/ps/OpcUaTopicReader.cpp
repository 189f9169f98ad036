/*
 * Turns changes of a topic's nodes into samples for a handler. A trigger, from the poll thread or
 * from the subscription's change callback, starts one read of all nodes; its answer is checked and
 * handed to a serial executor, which calls the handler only for data newer than the last sample
 * formed. startReading() sets this up and waits a limited time for the server's verdict, and
 * close() takes it down.
 */
#include <quib/opcua/ps/OpcUaTopicReader.h>

#include <quib/QuibException.h>
#include <quib/opcua/util/CallSubmitTimeout.h>
#include <quib/opcua/util/OpcUaSubscription.h>
#include <quib/opcua/util/SaturatingDeadline.h>
#include <quib/opcua/util/SourceTime.h>
#include <quib/util/RateLimitedLog.h>
#include <quib/util/SerialExecutor.h>

#include <boost/throw_exception.hpp>

#include "ua/Services.h"
#include "util/NoDataReason.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavo {
namespace quib {
namespace ps {

namespace ua = opcua::ua;

namespace {

constexpr std::int64_t READ_REPLY_TIME_MS = 10000;
constexpr std::int64_t CREATION_ANSWER_MS = 10000;

bool later(const util::SourceTime& a, const util::SourceTime& b) {
  // Picoseconds decide only between equal ticks: {100, 5} is later than {100, 4}, and {101, 0} is
  // later than both. Equal times are not later.
  return a.ticks != b.ticks ? a.ticks > b.ticks : a.picoseconds > b.picoseconds;
}

// The newest data time of a read: the latest source time, else the latest server time.
util::SourceTime newestTime(const std::vector<ua::DataValue>& values) {
  util::SourceTime source;
  util::SourceTime server;
  bool anySource = false;
  for (const ua::DataValue& v : values) {
    if (v.hasSourceTimestamp) {
      const util::SourceTime t{v.sourceTimestamp, v.hasSourcePicoseconds ? v.sourcePicoseconds : std::uint16_t(0)};
      if (!anySource || later(t, source)) {
        source = t;
      }
      anySource = true;
    } else if (v.hasServerTimestamp) {
      const util::SourceTime t{v.serverTimestamp, v.hasServerPicoseconds ? v.serverPicoseconds : std::uint16_t(0)};
      if (later(t, server)) {
        server = t;
      }
    }
  }
  // One source time outweighs the server times: with source 50 on one value and server 90 on
  // another the result is 50. With no times at all it is zero.
  return anySource ? source : server;
}

// Logs why a subscriber is not created and throws it as Failure.
template <class Failure>
[[noreturn]] void failCreation(const std::string& why) {
  util::writeLog(log::Severity::Error, "OPC UA " + why);
  boost::throw_exception(Failure(why));
}

}  // namespace

struct OpcUaTopicReader::Reader : std::enable_shared_from_this<Reader> {
  std::shared_ptr<util::OpcUaClient> client;
  std::vector<ua::ReadValueId> nodes;
  std::string topic;
  SampleHandler handler;
  std::int64_t periodMs = 1000;
  util::RateLimitedLog log;

  std::mutex mutex;
  // True from the start of a read until onRead() finds no further one due; it keeps reads from
  // overlapping.
  bool inFlight = false;
  bool waiting = false;
  bool stopped = false;
  std::condition_variable wake;

  // The delivery thread only.
  bool formedAny = false;
  util::SourceTime last;
  util::SerialExecutor delivery;

  std::unique_ptr<util::OpcUaSubscription> subscription;
  std::thread poller;

  // Reads now, or once the read in flight is done.
  void trigger() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopped) {
        return;
      }
      if (inFlight) {
        // Triggers during a read merge: three of them lead to one more read, which starts after
        // the changes they announced.
        waiting = true;
        return;
      }
      inFlight = true;
    }
    // Called without the mutex: the continuation may run in this thread if the answer is already
    // there, and onRead() locks the mutex itself.
    read();
  }

  void read() {
    std::weak_ptr<Reader> weak = shared_from_this();
    // Submitting may take one period but at least 1000 ms: a period of 200 gives 1000, one of 5000
    // gives 5000.
    client
        ->readAsync(nodes.data(), nodes.size(), util::deadlineAfter(std::max<std::int64_t>(periodMs, 1000)),
                    READ_REPLY_TIME_MS)
        .then(boost::launch::sync, [weak](future<ua::ReadResponse> f) {
          if (auto self = weak.lock()) {
            self->onRead(std::move(f));
          }
        });
  }

  void onRead(future<ua::ReadResponse> f) {
    try {
      ua::ReadResponse response = f.get();
      if (response.results.size() != nodes.size()) {
        throw QuibException("read of " + topic + ": " + std::to_string(response.results.size()) + " values for " +
                            std::to_string(nodes.size()) + " nodes");
      }
      const std::string noSample = util::noSampleReason(nodes, response.results);
      if (!noSample.empty()) {
        log.write(log::Severity::Debug, "read of " + topic + ": " + noSample);
      } else {
        std::weak_ptr<Reader> weak = shared_from_this();
        delivery.post([weak, values = std::move(response.results)] {
          if (auto self = weak.lock()) {
            self->deliver(values);
          }
        });
      }
    } catch (const std::exception& e) {
      log.write(log::Severity::Warn, "read of " + topic + " failed: " + e.what());
    }
    // Runs after a failed read too; otherwise inFlight would stay set and trigger() would start no
    // more reads.
    bool again = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      again = waiting && !stopped;
      waiting = false;
      // Stays true when another read follows, so no trigger can slip in between the unlock and
      // read().
      inFlight = again;
    }
    if (again) {
      read();
    }
  }

  void deliver(const std::vector<ua::DataValue>& values) {
    const util::SourceTime newest = newestTime(values);
    // Once a sample was formed, data with the same or an older time is dropped, as when a poll
    // reads unchanged nodes.
    if (formedAny && !later(newest, last)) {
      return;
    }
    bool formed = false;
    try {
      formed = handler(values, util::toEpochSeconds(newest));
    } catch (...) {
      log.writeCurrentException("sample of " + topic);
    }
    // A handler that throws or returns false leaves `last` alone, so a later read with the same
    // time is offered again.
    if (formed) {
      formedAny = true;
      last = newest;
    }
  }

  void poll() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopped) {
      if (client->isConnected()) {
        // trigger() locks the same mutex, which is not recursive.
        lock.unlock();
        trigger();
        lock.lock();
      }
      wake.wait_for(lock, std::chrono::milliseconds(periodMs), [this] { return stopped; });
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    wake.notify_all();
    // The lock is released before the join, as the poll thread needs it to see `stopped` and
    // leave.
    if (poller.joinable()) {
      poller.join();
    }
    subscription.reset();
    delivery.close();
  }
};

OpcUaTopicReader::OpcUaTopicReader(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                                   const std::shared_ptr<OpcUaQuib>& quib, std::size_t dataValueCount)
    : OpcUaPubSubBase(uri, qos, properties, quib, dataValueCount) {
  m_polling = getQuibProperty<bool>(properties, "opc.ps.usePollSubscriber", false);
  m_pollingPeriodMs = getQuibProperty<int>(properties, "opc.ps.pollingPeriodMs", 1000);
}

OpcUaTopicReader::~OpcUaTopicReader() { close(); }

void OpcUaTopicReader::startReading(SampleHandler handler) {
  auto reader = std::make_shared<Reader>();
  reader->client = m_client;
  reader->topic = m_topic;
  reader->handler = std::move(handler);
  // At least 1 ms, since a period of 0 or less would make poll() spin.
  reader->periodMs = std::max<std::int64_t>(m_pollingPeriodMs, 1);
  for (const ua::NodeId& id : m_nodeIds) {
    ua::ReadValueId node;
    node.nodeId = id;
    reader->nodes.push_back(node);
  }
  // Stored before the steps that can throw, so close() still finds the reader and stops its
  // thread.
  m_reader = reader;
  std::weak_ptr<Reader> weak = reader;
  if (m_polling) {
    reader->poller = std::thread([r = reader.get()] { r->poll(); });  // joined by stop()
  } else {
    // The callback holds the reader weakly: the reader owns the subscription, and a shared pointer
    // would form a cycle.
    reader->subscription =
        std::make_unique<util::OpcUaSubscription>(m_client, m_nodeIds, static_cast<double>(reader->periodMs), [weak] {
          if (auto self = weak.lock()) {
            self->trigger();
          }
        });
  }
  // The server's refusal of the session, or with the session there of the subscription, fails
  // the creation; so does a connection that failed otherwise (closed).
  auto session = m_client->asyncConnect();
  session.wait_for(boost::chrono::milliseconds(util::callSubmitTimeoutMs(m_properties)));
  // A session still pending after the wait is no failure: the reader stays and gets its data once
  // the connection is up.
  if (session.has_exception()) {
    try {
      session.get();
    } catch (const RefusedException& e) {
      failCreation<RefusedException>("subscriber of " + m_topic + " refused: " + e.what());
    } catch (const std::exception& e) {
      failCreation<QuibException>("subscriber of " + m_topic + " failed: " + e.what());
    }
  }
  if (reader->subscription && m_client->isConnected()) {
    reader->subscription->awaitCreation(util::deadlineAfter(CREATION_ANSWER_MS));
  }
}

void OpcUaTopicReader::close() {
  OpcUaPubSubBase::close();
  if (m_reader) {
    m_reader->stop();
    m_reader.reset();
  }
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo
